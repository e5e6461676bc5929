/*
 * Copies the local notebook store, sends the copy to the account's service and reports what the
 * service confirmed. The entry coroutine clears old snapshots, counts the notebooks and makes the
 * copy; a second one digests it, posts it piece by piece under one upload id and posts the finish.
 * The digest has to come before the first piece, because its size decides the pieces and is stated
 * again at the finish. Copying, digesting and reading run on the blocking pool while the
 * coroutines wait. The functions that judge replies and receipts take plain values and need no
 * service.
 */
#include "app/providers/carry_upload.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <limits>
#include <optional>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/carry_marks.h"
#include "app/providers/account_requests.h"
#include "app/document/ids.h"
#include "app/file_descriptor.h"
#include "app/store/sql.h"
#include "app/store/store_copy.h"
#include "core/text/sha256.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

// A piece counts as taken on whatever is_success_status accepts, but the finish needs exactly this
// status: a 201 is refused even when its body says ok.
constexpr std::uint16_t kFinishAcceptedStatus = 200;
// The digest reads the file in blocks of this size.
constexpr std::size_t kDigestBlockBytes = 1 << 20;

struct EarlierRefusal {
  std::string_view received, reported;
};
constexpr EarlierRefusal kEarlierRefusals[] = {
    {"levar", "carry"}, {"levar_inteiro", "carry_whole"}, {"espaco", "space"}};

AppError carry_error(std::string_view message) { return new_app_error(kCarryErrorCode, message); }

AppError offline_error() { return new_app_error("offline", "The service cannot be reached."); }

// Reads bytes [offset, end) of the file into `bytes` (as long as the
// piece); false when they cannot all be read.
bool read_piece(int fd, CarryPiece piece, char* bytes) {
  const auto length = static_cast<std::size_t>(piece.end - piece.offset);
  std::size_t done = 0;
  while (done < length) {
    // pread takes its own position and leaves the descriptor's alone, so a piece sent again reads
    // the same bytes. It may return fewer than asked: after 1000 of 4096 bytes the loop goes on at
    // offset + 1000 for the other 3096.
    const ssize_t got = ::pread(fd, bytes + done, length - done, static_cast<off_t>(piece.offset + done));
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ends before the piece does; without this case the loop would never end.
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

// The session of the account when it can send at all.
std::optional<std::string> sending_session(const AccountState& account,
                                           const std::shared_ptr<const AccountClient>& client) {
  // An empty token counts as signed out, like a missing one. The state is read at each call, so a
  // session changed during a long upload takes effect with the next request.
  if (client == nullptr || client->http == nullptr) return std::nullopt;
  auto token = account_snapshot_state(account).session_token;
  if (!token || token->empty()) return std::nullopt;
  return token;
}

// One attempt of one piece.
Task<Result<void>> send_carry_piece(const AccountState& account, const std::shared_ptr<const AccountClient>& client,
                                    const std::string& upload_id, CarryPiece piece, std::string bytes) {
  auto session = sending_session(account, client);
  if (!session) co_return std::unexpected(signed_out_error());
  ServiceRequest request{.method = HttpMethod::Post,
                         .path = std::string(kCarryUploadPath) + upload_id + "?offset=" + std::to_string(piece.offset),
                         .body = std::nullopt,
                         .timeout = kCarryPieceTimeout,
                         .with_session = true};
  const ServiceOutcome outcome =
      co_await send_service_bytes(client, std::move(request), std::move(bytes), std::move(session));
  if (!outcome) co_return std::unexpected(offline_error());
  if (is_success_status(outcome->status)) co_return Result<void>{};
  co_return std::unexpected(new_app_error(carry_piece_refusal_code(*outcome), "A piece of the store was not taken."));
}

// Sends the digest and size of the whole snapshot, measured before the first piece went out.
// Unlike a piece it is tried only once, with ten minutes to answer instead of one.
Task<Result<nlohmann::json>> finish_carry_upload(const AccountState& account,
                                                 const std::shared_ptr<const AccountClient>& client,
                                                 const std::string& upload_id, const FileDigest& digest) {
  auto session = sending_session(account, client);
  if (!session) co_return std::unexpected(signed_out_error());
  // Written with sorted keys, which puts "sha256" before "size".
  ServiceRequest request{.method = HttpMethod::Post,
                         .path = std::string(kCarryUploadPath) + upload_id + "/end",
                         .body = nlohmann::json{{"sha256", digest.sha256}, {"size", digest.size}},
                         .timeout = kCarryFinishTimeout,
                         .with_session = true};
  const ServiceOutcome outcome = co_await send_service_request(client, std::move(request), std::move(session));
  if (!outcome) co_return std::unexpected(offline_error());
  co_return accept_carry_finish(*outcome);
}

// Steps from the snapshot to the checked receipt; the caller removes the
// snapshot however they end.
Task<Result<nlohmann::json>> send_snapshot(const fs::path& snapshot, const AccountState& account,
                                           const std::shared_ptr<const AccountClient>& client,
                                           boost::asio::thread_pool& blocking, CarryPace pace) {
  // Each job is named before it is awaited: GCC 12 destroys a temporary
  // closure in an await twice.
  auto digesting = [snapshot] { return sha256_file_digest(snapshot); };
  // Two layers can fail: the outer result is the pool's, the inner one the digest's own. Both must
  // hold before the digest is read below.
  auto digest = co_await run_on_blocking_pool(blocking, std::move(digesting));
  if (!digest || !*digest) co_return std::unexpected(carry_error("The store to carry up cannot be read."));
  // Made once, outside the loops: retries and later pieces must all name the same upload.
  const std::string upload_id = new_uuid_text();
  const FileDescriptor file(::open(snapshot.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) co_return std::unexpected(carry_error("The snapshot cannot be read."));

  for (const CarryPiece piece : carry_pieces((*digest)->size)) {
    // Attempts 0 to 3 allow four sends, with waits of 2, 4 and 6 seconds between them at the
    // default pace. Any failed send is retried alike, but a failed read ends the upload at once.
    for (int attempts = 0;; ++attempts) {
      const int fd = file.get();
      // The buffer is the task's own: a piece's bytes are taken and given
      // back on the same few threads, so the memory they need is reused
      // from piece to piece.
      std::string bytes(static_cast<std::size_t>(piece.end - piece.offset), '\0');
      // The job writes through a bare pointer into `bytes`. That works because the buffer lives in
      // this coroutine's frame and is not moved until the read has been awaited.
      auto reading = [fd, piece, into = bytes.data()] { return read_piece(fd, piece, into); };
      auto read = co_await run_on_blocking_pool(blocking, std::move(reading));
      if (!read || !*read) co_return std::unexpected(carry_error("The snapshot cannot be read."));
      // The move gives the buffer away, which is why each try builds and reads it anew.
      auto sent = co_await send_carry_piece(account, client, upload_id, piece, std::move(bytes));
      if (sent) break;
      if (attempts == kCarryPieceRetries) co_return std::unexpected(std::move(sent.error()));
      co_await sleep_for(pace.retry_step * (attempts + 1));
    }
  }
  auto receipt = co_await finish_carry_upload(account, client, upload_id, **digest);
  if (!receipt) co_return std::unexpected(std::move(receipt.error()));
  co_return std::move(*receipt);
}

}  // namespace

std::optional<std::int64_t> count_store_notebooks(const fs::path& store_path) {
  return store_count_notebooks_at(store_path.string(), kCarryStoreBusyTimeout);
}

std::vector<CarryPiece> carry_pieces(std::uint64_t size) {
  std::vector<CarryPiece> pieces;
  // Rounded up so that one allocation is enough: 4194305 bytes give (4194305 + 4194303) / 4194304
  // = 2.
  pieces.reserve(static_cast<std::size_t>((size + kCarryPieceBytes - 1) / kCarryPieceBytes));
  for (std::uint64_t offset = 0; offset < size; offset += kCarryPieceBytes) {
    // The last piece stops at the file's end: at offset 4194304 of 4194305 bytes the smaller value
    // is 1, so the piece is {4194304, 4194305}.
    pieces.push_back({offset, offset + std::min(kCarryPieceBytes, size - offset)});
  }
  return pieces;
}

// The match is exact, case included. A code that is not in the table passes through unchanged, so
// callers must be ready for names they do not know.
std::string normalize_carry_refusal_code(std::string_view code) {
  for (const EarlierRefusal& earlier : kEarlierRefusals) {
    if (code == earlier.received) return std::string(earlier.reported);
  }
  return std::string(code);
}

Result<FileDigest> sha256_file_digest(const fs::path& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::unexpected(carry_error("The store to carry up cannot be read."));
  core::Sha256Stream stream;
  std::vector<std::uint8_t> block(kDigestBlockBytes);
  std::uint64_t size = 0;
  for (;;) {
    const ssize_t got = ::read(fd.get(), block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(carry_error("The store to carry up cannot be read."));
    if (got == 0) break;
    stream.add(std::span(block).first(static_cast<std::size_t>(got)));
    // Summed from the bytes hashed rather than asked of the file system, so digest and size
    // describe the same bytes.
    size += static_cast<std::uint64_t>(got);
  }
  return FileDigest{stream.finish(), size};
}

// A piece's refusal has its code as text directly under "error", while a finish nests it in an
// object. Here {"error":"espaco"} gives "space", and an object in that place falls back to the
// general code.
std::string carry_piece_refusal_code(const ServiceReply& reply) {
  if (reply.body->is_object()) {
    const auto error = reply.body->find("error");
    if (error != reply.body->end() && error->is_string()) return normalize_carry_refusal_code(error->get<std::string>());
  }
  return std::string(kCarryErrorCode);
}

Result<nlohmann::json> accept_carry_finish(const ServiceReply& reply) {
  const nlohmann::json& body = reply.body;
  if (reply.status == kFinishAcceptedStatus && body.is_object()) {
    const auto ok = body.find("ok");
    // The type is tested first because get would throw on another one; the text "true" is thus a
    // refusal, not an exception.
    if (ok != body.end() && ok->is_boolean() && ok->get<bool>()) {
      const auto value = body.find("value");
      // A success without a value still passes here as null; check_carry_receipt is what refuses
      // it.
      return value == body.end() ? nlohmann::json(nullptr) : *value;
    }
  }
  std::string code(kCarryErrorCode);
  if (body.is_object()) {
    const auto error = body.find("error");
    if (error != body.end() && error->is_object()) {
      const auto named = error->find("code");
      if (named != error->end() && named->is_string()) code = normalize_carry_refusal_code(named->get<std::string>());
    }
  }
  return std::unexpected(new_app_error(code, "The service did not take the store."));
}

Result<void> check_carry_receipt(const nlohmann::json& receipt, std::int64_t local_notebooks) {
  const AppError unchecked =
      new_app_error("carry_check", "The service did not find every page and photograph as they are here.");
  if (!receipt.is_object()) return std::unexpected(unchecked);
  const auto verified = receipt.find("verified");
  if (verified == receipt.end() || !verified->is_boolean() || !verified->get<bool>()) {
    return std::unexpected(unchecked);
  }
  const auto notebooks = receipt.find("notebooks");
  if (notebooks == receipt.end()) return std::unexpected(unchecked);
  // The JSON library keeps a parsed whole number without a minus sign as unsigned, so an ordinary
  // count such as 3 comes this way. The bound keeps 18446744073709551615 from being cast to -1
  // before it is compared.
  if (notebooks->is_number_unsigned()) {
    const auto count = notebooks->get<std::uint64_t>();
    if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
        static_cast<std::int64_t>(count) != local_notebooks) {
      return std::unexpected(unchecked);
    }
    return {};
  }
  // Negative numbers and signed values built in code end up here. A fraction such as 3.0 is no
  // integer to the library and is refused.
  if (!notebooks->is_number_integer() || notebooks->get<std::int64_t>() != local_notebooks) {
    return std::unexpected(unchecked);
  }
  return {};
}

nlohmann::json carry_summary(std::int64_t at, std::int64_t local_notebooks, const nlohmann::json& receipt) {
  // Copies a value as it came, whatever its type, and gives null for a missing one, so the summary
  // has the same five keys for every receipt.
  const auto passed_on = [&receipt](const char* key) {
    if (!receipt.is_object()) return nlohmann::json(nullptr);
    const auto found = receipt.find(key);
    return found == receipt.end() ? nlohmann::json(nullptr) : *found;
  };
  return nlohmann::json{{"at", at},
                        {"entered", passed_on("entered")},
                        {"kept", passed_on("kept")},
                        {"notebooks", local_notebooks},
                        {"photographs", passed_on("photographs")}};
}

// Paths, account and client are taken by value because the coroutine can outlive the call that
// starts it; the pool is only referred to and must last until the task ends.
Task<Result<nlohmann::json>> carry_up_store(fs::path folder, fs::path store_path, AccountState account,
                                            std::shared_ptr<const AccountClient> client,
                                            boost::asio::thread_pool& blocking, CarryPace pace) {
  remove_carry_snapshots(folder);
  const std::optional<std::int64_t> local = count_store_notebooks(store_path);
  if (!local) co_return std::unexpected(carry_error("The store cannot be read."));
  const std::int64_t at = unix_time_now();
  // An empty store ends here, before any copy or request. This answer lacks "entered" and "kept",
  // which the full summary would hold as null.
  if (*local == 0) co_return nlohmann::json{{"at", at}, {"notebooks", 0}, {"photographs", 0}};

  const fs::path snapshot = folder / kCarrySnapshotFile;
  // Never raised: a snapshot once started runs to its end.
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  auto copying = [store_path, snapshot, cancel, &blocking] {
    return store_make_copy_database(store_path.string(), snapshot.string(), true, *cancel, &blocking);
  };
  auto copied = co_await run_on_blocking_pool(blocking, std::move(copying));
  // As with the digest, the outer failure is the pool's; the copy's own error is passed on
  // unchanged.
  if (!copied) co_return std::unexpected(carry_error("The snapshot was interrupted."));
  if (!*copied) co_return std::unexpected(std::move(copied->error()));

  auto receipt = co_await send_snapshot(snapshot, account, client, blocking, pace);
  // Placed before the result is looked at, so the copy goes after success and failure alike.
  remove_carry_snapshots(folder);
  if (!receipt) co_return std::unexpected(std::move(receipt.error()));
  // Taking all the pieces is not enough: with 3 notebooks here, a receipt that counts 2 ends in
  // "carry_check".
  if (auto checked = check_carry_receipt(*receipt, *local); !checked) co_return std::unexpected(checked.error());
  co_return carry_summary(at, *local, *receipt);
}

}  // namespace kelvra::app
