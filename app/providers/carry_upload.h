#pragma once

// Carrying the device's store up to the account: a complete copy of the
// store is made beside it ("carry.sqlite3"), digested, sent to the product's
// service in pieces of 4 MiB read from the file under a fresh upload id,
// and finished with its digest and size; the service's receipt must find
// every notebook. The copy goes again however it ends. The device store is
// never changed, and a refusal never signs the device out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/thread_pool.hpp>
#include <nlohmann/json_fwd.hpp>

#include "app/account/account_state.h"
#include "app/errors.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// The account's requests (app/providers/account_requests.h).
struct AccountClient;
struct ServiceReply;

// Pieces are this long; only the last is shorter.
inline constexpr std::uint64_t kCarryPieceBytes = 4'194'304;
// A piece is tried again this many times, after waits of 1, 2 and 3 steps.
inline constexpr int kCarryPieceRetries = 3;
inline constexpr std::chrono::milliseconds kCarryPieceRetryStep{2'000};
inline constexpr std::chrono::milliseconds kCarryPieceTimeout{60'000};
inline constexpr std::chrono::milliseconds kCarryFinishTimeout{600'000};
// How long the device store's reader waits for the service's writes.
inline constexpr std::chrono::milliseconds kCarryStoreBusyTimeout{5'000};
inline constexpr std::string_view kCarryUploadPath = "/v1/notebook/upload/";

// After a failed carry-up, how long the carrying flag stays up before the
// next command may start another.
inline constexpr std::chrono::milliseconds kCarryFailureHold{60'000};

// The waits of a carry-up; tests shorten them.
struct CarryPace {
  std::chrono::milliseconds retry_step = kCarryPieceRetryStep;
  std::chrono::milliseconds failure_hold = kCarryFailureHold;
};

struct CarryPiece {
  std::uint64_t offset = 0;
  std::uint64_t end = 0;
  bool operator==(const CarryPiece&) const = default;
};

// The notebooks of the store at `store_path`, counted on a read-only
// connection of its own; none when it cannot be opened or counted.
std::optional<std::int64_t> count_store_notebooks(const std::filesystem::path& store_path);

// The pieces of a file of `size` bytes, in order; none for 0 bytes.
std::vector<CarryPiece> carry_pieces(std::uint64_t size);

// The service's earlier names of its refusals, in today's names.
std::string normalize_carry_refusal_code(std::string_view code);

struct FileDigest {
  std::string sha256;  // 64 lower-case hexadecimal digits
  std::uint64_t size = 0;
  bool operator==(const FileDigest&) const = default;
};

// The file read once to its end: "carry_error" "The store to carry up
// cannot be read." when it cannot be opened or read.
Result<FileDigest> sha256_file_digest(const std::filesystem::path& path);

// The refusal code of a piece reply that was not taken: the body's
// "error" text, mapped, else "carry_error".
std::string carry_piece_refusal_code(const ServiceReply& reply);
// The receipt (the reply's "value", null when absent) of a finishing reply
// with status 200 and "ok" true; otherwise the refusal "error"."code"
// (mapped, else "carry_error") with "The service did not take the store.".
Result<nlohmann::json> accept_carry_finish(const ServiceReply& reply);
// "verified" must be true and "notebooks" the integer `local_notebooks`;
// else "carry_check" "The service did not find every page and photograph as
// they are here.".
Result<void> check_carry_receipt(const nlohmann::json& receipt, std::int64_t local_notebooks);
// {"at", "entered", "kept", "notebooks", "photographs"}: the receipt's
// values (null when absent) and the local count.
nlohmann::json carry_summary(std::int64_t at, std::int64_t local_notebooks, const nlohmann::json& receipt);

// Carries `store_path` (in `folder`) up on the account's client, reading
// the account's session afresh before every request; answers the carry
// summary ({"at", "notebooks": 0, "photographs": 0} for a store without
// notebooks, when nothing is sent) or the first failure.
Task<Result<nlohmann::json>> carry_up_store(std::filesystem::path folder, std::filesystem::path store_path,
                                            AccountState account, std::shared_ptr<const AccountClient> client,
                                            boost::asio::thread_pool& blocking, CarryPace pace = {});

}  // namespace kelvra::app
