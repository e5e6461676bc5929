/*
 * Splits each upload request between appending a piece and finishing, and keeps one open file and
 * one running digest per upload id from request to request. Pieces have to follow on from offset 0
 * without gaps. Finishing takes the account's upload out of the map whatever the outcome, so a
 * later piece under that id starts a new upload. Nothing here locks the map or the notes of pieces
 * and finishes, so calls must not overlap.
 */
#include "app/testing/fake_carry.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/testing/fake_json_reply.h"
#include "core/json/parse.h"
#include "core/text/decimal_integer.h"
#include "core/text/sha256.h"

namespace kelvra::app::testing {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr std::string_view kEndSuffix = "/end";
constexpr std::string_view kOffsetQuery = "?offset=";
constexpr std::size_t kUploadIdLength = 36;

// Finishing refusals wrap their code in "ok" and "error" objects, unlike those of pieces, whose
// "error" is a bare word.
FakeResponse finish_refusal(unsigned status, std::string_view code) {
  return fake_json_reply(status,
                         {{"ok", false}, {"error", {{"code", code}, {"message", "The upload was not taken."}}}});
}

// An upload id as the program makes them: 36 characters of lower-case
// hexadecimal digits and hyphens.
bool is_upload_id(std::string_view id) {
  // The id becomes a file name in piece(), so '/' and '.' must not pass here: the file then lies
  // directly in the folder.
  if (id.size() != kUploadIdLength) return false;
  for (const char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-')) return false;
  }
  return true;
}

// One number of the assembled store; none when it cannot be read.
std::optional<std::int64_t> count_rows(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  // A missing table already fails here, and SQLite leaves the statement null then, so there is
  // nothing to finalize.
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return std::nullopt;
  std::optional<std::int64_t> count;
  if (sqlite3_step(statement) == SQLITE_ROW) count = sqlite3_column_int64(statement, 0);
  sqlite3_finalize(statement);
  return count;
}

struct StoreCounts {
  std::int64_t notebooks = 0;
  std::int64_t photographs = 0;
};

// What the assembled file holds, when it opens as a store. The digest has
// already shown that its bytes are the ones sent; a full check of hundreds
// of megabytes here would only slow every carry-up the tests make.
std::optional<StoreCounts> read_store_counts(const fs::path& path) {
  sqlite3* db = nullptr;
  // Read-only without the create flag, a missing path fails instead of becoming an empty store.
  // SQLite may hand out a handle even when opening fails, hence the close in that branch.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return std::nullopt;
  }
  std::optional<StoreCounts> counts;
  // SQLite reads the file only when it is first queried, so a file that is no database passes the
  // opening and is turned down by these counts.
  const auto notebooks = count_rows(db, "SELECT count(*) FROM notebooks");
  const auto photographs = count_rows(db, "SELECT count(*) FROM image_assets");
  if (notebooks && photographs) counts = StoreCounts{*notebooks, *photographs};
  sqlite3_close(db);
  return counts;
}

}  // namespace

// One upload between its first piece and its finish. `size` and `digest` advance together, after a
// whole piece is written, so finishing need not read the file again to check it.
struct FakeCarry::Upload {
  std::string account;
  fs::path file;
  int fd = -1;
  std::uint64_t size = 0;
  core::Sha256Stream digest;

  // finish() closes the descriptor early and leaves -1 here, so it is not closed twice.
  ~Upload() {
    if (fd >= 0) ::close(fd);
  }
};

FakeCarry::FakeCarry(fs::path folder) : folder_(std::move(folder)) {}

// Defined here because the map's unique_ptr needs the complete Upload to destroy it.
FakeCarry::~FakeCarry() = default;

FakeResponse FakeCarry::answer(std::string_view account, std::string_view target, const std::string& body,
                               const FakeStoreHandler& on_store) {
  // The target must begin with kFakeUploadPath; only its length is used here.
  std::string_view rest = target.substr(kFakeUploadPath.size());
  const std::size_t query = rest.find('?');
  std::string_view id = rest.substr(0, query);
  // With a query, "<id>/end?x=1" is taken for a piece, and its id then fails the length check.
  if (query == std::string_view::npos && id.ends_with(kEndSuffix)) {
    id.remove_suffix(kEndSuffix.size());
    if (!is_upload_id(id)) return finish_refusal(404, "carry");
    return finish(account, std::string(id), body, on_store);
  }
  if (!is_upload_id(id)) return fake_json_reply(404, {{"error", "upload"}});
  return piece(account, std::string(id), rest.substr(id.size()), body);
}

FakeResponse FakeCarry::piece(std::string_view account, const std::string& id, std::string_view query,
                              const std::string& body) {
  if (!query.starts_with(kOffsetQuery)) return fake_json_reply(400, {{"error", "offset"}});
  const auto offset = core::read_signed_decimal_int64(query.substr(kOffsetQuery.size()));
  if (!offset || *offset < 0) return fake_json_reply(400, {{"error", "offset"}});
  auto found = uploads_.find(id);
  // An unknown id opens an upload at any offset: a first piece at 100 creates an empty file and is
  // then refused with 409, as 100 is not 0.
  if (found == uploads_.end()) {
    auto upload = std::make_unique<Upload>();
    upload->account = std::string(account);
    upload->file = folder_ / (id + ".sqlite3");
    upload->fd = ::open(upload->file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (upload->fd < 0) return fake_json_reply(500, {{"error", "space"}});
    found = uploads_.emplace(id, std::move(upload)).first;
  }
  Upload& upload = *found->second;
  if (upload.account != account) return fake_json_reply(404, {{"error", "upload"}});
  const auto at = static_cast<std::uint64_t>(*offset);
  // Noted before it is judged, so repeated and misplaced pieces show up in pieces() too.
  pieces_.push_back(FakeCarryPiece{id, at, body.size()});
  // With 100 bytes taken, offset 60 with 40 bytes ends at 100 and is accepted without comparing
  // its content; offset 60 with 50 bytes ends at 110 and gets 409.
  if (at + body.size() <= upload.size) return FakeResponse{};  // taken already
  if (at != upload.size) return fake_json_reply(409, {{"error", "offset"}});
  std::size_t written = 0;
  // A write may take fewer bytes than asked, so the rest is offered again.
  while (written < body.size()) {
    const ssize_t step = ::write(upload.fd, body.data() + written, body.size() - written);
    if (step <= 0) return fake_json_reply(507, {{"error", "space"}});
    written += static_cast<std::size_t>(step);
  }
  upload.digest.add(std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()));
  upload.size += body.size();
  return FakeResponse{};
}

FakeResponse FakeCarry::finish(std::string_view account, const std::string& id, const std::string& body,
                               const FakeStoreHandler& on_store) {
  Json asked = nullptr;
  if (auto parsed = core::parse_json_value(body)) asked = std::move(*parsed);
  FakeCarryFinish noted{id, "", 0, false};
  if (asked.is_object()) {
    noted.sha256 = asked.value("sha256", "");
    if (asked.contains("size") && asked["size"].is_number_unsigned()) noted.size = asked["size"].get<std::uint64_t>();
  }
  const auto found = uploads_.find(id);
  // Another account's upload answers like an unknown one and stays in the map untouched.
  if (found == uploads_.end() || found->second->account != account) {
    finishes_.push_back(noted);
    return finish_refusal(404, "carry");
  }
  std::unique_ptr<Upload> upload = std::move(found->second);
  // The file is closed before SQLite opens it to count.
  uploads_.erase(found);
  ::close(std::exchange(upload->fd, -1));
  const std::string digest = upload->digest.finish();
  std::optional<StoreCounts> counts;
  // A differing size, a differing digest and an unreadable store all leave `counts` empty and so
  // share one refusal.
  if (noted.size == upload->size && noted.sha256 == digest) counts = read_store_counts(upload->file);
  noted.accepted = counts.has_value();
  finishes_.push_back(noted);
  if (!counts) {
    ::unlink(upload->file.c_str());
    return finish_refusal(422, "carry_whole");
  }
  // Runs before the answer is returned, so the store has been handed on by the time the client
  // reads the receipt.
  if (on_store) on_store(account, upload->file);
  return fake_json_reply(200, {{"ok", true},
                               {"value",
                                {{"verified", true},
                                 {"notebooks", counts->notebooks},
                                 {"photographs", counts->photographs},
                                 {"entered", counts->notebooks},
                                 {"kept", 0}}}});
}

}  // namespace kelvra::app::testing
