/*
 * Receives page images in pieces and keeps them in SQL tables until a finish command turns them
 * into a page. A begin inserts a row with the declared size, digest and a publication token; chunk
 * writes then append bytes, and stop, resume and discard move the row between statuses. Commands
 * after begin share one path that finds the row by import and notebook, makes the change and
 * commits once, while begin commits for itself. Finishing takes two calls: one reassembles and
 * verifies the bytes against the declaration, the other passes the prepared image to the notebook
 * command machinery. The token ties these together: stop and discard clear it, resume replaces it,
 * and a finish must present the current one.
 */
#include "app/store/page_imports.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/store/command_applier.h"
#include "app/store/notebook_creation.h"
#include "app/store/notebook_state.h"
#include "app/store/page_commands.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/text/sha256.h"

namespace kelvra::app {

namespace {

// Matched exactly, so a type with different letter case or an added parameter is refused.
constexpr std::array<std::string_view, 5> kImportMimes = {"image/jpeg", "image/png", "image/webp", "image/heic",
                                                          "image/heif"};
constexpr std::array<std::string_view, 2> kImportOrigins = {"camera", "upload"};
// A SHA-256 digest is 32 bytes, written as two hexadecimal digits each.
constexpr std::size_t kSha256TextLength = 64;

// Has no notebook filter, unlike the two queries below, so begin can notice an id already used in
// another notebook.
constexpr std::string_view kSelectAnyImport = "SELECT data,publication_token,status FROM page_imports WHERE id=?1";
constexpr std::string_view kSelectImportState =
    "SELECT data,status FROM page_imports WHERE id=?1 AND notebook_id=?2";
constexpr std::string_view kSelectNotebookImport =
    "SELECT data,publication_token,status FROM page_imports WHERE id=?1 AND notebook_id=?2";
// Adds up declared lengths, not bytes received, so an import reserves its full size from begin
// until it is complete or discarded. COALESCE turns the NULL that SUM gives for no rows into 0.
constexpr std::string_view kSumStagedBytes =
    "SELECT COALESCE(SUM(CAST(json_extract(data,'$.byteLength') AS INTEGER)),0) FROM page_imports "
    "WHERE status NOT IN ('complete','discarded')";
// There is no column list, so the values depend on the table's column order: import id, notebook
// id, data, token, status, and a last column that starts as NULL.
constexpr std::string_view kInsertImport = "INSERT INTO page_imports VALUES(?1,?2,?3,?4,'receiving',NULL)";
constexpr std::string_view kSelectChunkAt = R"(SELECT bytes FROM page_import_chunks WHERE import_id=?1 AND "offset"=?2)";
// Because chunks are accepted without gaps or overlaps, this sum is also the offset at which the
// next chunk must start.
constexpr std::string_view kSumChunkBytes =
    "SELECT COALESCE(SUM(length(bytes)),0) FROM page_import_chunks WHERE import_id=?1";
// Also positional: import id, offset, digest of the chunk, then its bytes.
constexpr std::string_view kInsertChunk = "INSERT INTO page_import_chunks VALUES(?1,?2,?3,?4)";
// The order matters, since the rows are joined end to end to rebuild the original.
constexpr std::string_view kSelectChunks =
    R"(SELECT bytes FROM page_import_chunks WHERE import_id=?1 ORDER BY "offset")";
// The status test sits in the statement itself, so stopping a finished or discarded import matches
// no row and still succeeds. Clearing the token makes a finish that holds it fail.
constexpr std::string_view kStopImport =
    "UPDATE page_imports SET status='interrupted',publication_token=NULL WHERE id=?1 "
    "AND status NOT IN ('complete','discarded')";
constexpr std::string_view kResumeImport = "UPDATE page_imports SET status='receiving',publication_token=?1 WHERE id=?2";
constexpr std::string_view kDeleteChunks = "DELETE FROM page_import_chunks WHERE import_id=?1";
constexpr std::string_view kDiscardImport =
    "UPDATE page_imports SET status='discarded',publication_token=NULL WHERE id=?1";
// The inner query counts the bytes saved so far for each import, which tells a client where to
// continue.
constexpr std::string_view kListImports =
    "SELECT data,publication_token,status,(SELECT COALESCE(SUM(length(bytes)),0) FROM page_import_chunks "
    "WHERE import_id=p.id) FROM page_imports p WHERE notebook_id=?1 AND status NOT IN ('complete','discarded') "
    "ORDER BY rowid LIMIT 100";  // kPageImportListLimit

bool is_one_of(std::string_view text, std::span<const std::string_view> allowed) {
  return std::find(allowed.begin(), allowed.end(), text) != allowed.end();
}

// Only lower-case digits: the whole original's digest is compared with the
// digest of the assembled bytes exactly, so an upper-case declaration could
// never finish.
bool is_sha256_text(std::string_view text) {
  return text.size() == kSha256TextLength && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

nlohmann::json saved_answer(std::string_view import_id) {
  return nlohmann::json{{"importId", import_id}, {"saved", true}};
}

// Empty when the stored object lacks the length or holds something that is not an unsigned number;
// callers treat that as damaged data.
std::optional<std::uint64_t> declared_length(const nlohmann::json& data) {
  return core::json_as_unsigned(core::json_member_or_null(data, "byteLength"));
}

// Owns the transaction and commits it only after inserting a new row; each earlier return lets it
// roll back. The arguments are checked before the first query, and a repeated begin is answered
// from the stored row.
Result<nlohmann::json> begin_import(StoreConnection& connection, StoreTransaction transaction,
                                    const std::string& notebook_id, const std::string& import_id,
                                    const BeginPageImportArguments& args) {
  // Each argument carries either a value or its own reading error, so every one is tested before
  // it is dereferenced. The order of these checks decides which error is reported when several
  // arguments are bad.
  const auto& byte_length = args.byte_length;
  if (!byte_length) return std::unexpected(byte_length.error());
  if (*byte_length == 0 || *byte_length > kPageImportMaxBytes) {
    return std::unexpected(new_app_error("image_limit", "Use an image of at most 20 MiB."));
  }
  if (!args.name) return std::unexpected(args.name.error());
  // An image's name is held to a notebook title's length and trimming, but
  // a refusal names what was sent.
  auto name = validate_notebook_title(*args.name);
  if (!name) return std::unexpected(invalid_request_error("Use an image name between 1 and 200 characters."));
  const auto& mime = args.mime;
  if (!mime) return std::unexpected(mime.error());
  if (!is_one_of(*mime, kImportMimes)) {
    return std::unexpected(invalid_request_error("Choose a JPEG, PNG, WebP or HEIC file."));
  }
  const auto& origin = args.origin;
  if (!origin) return std::unexpected(origin.error());
  if (!is_one_of(*origin, kImportOrigins)) {
    return std::unexpected(invalid_request_error("Choose a camera or uploaded original."));
  }
  const auto& sha256 = args.sha256;
  if (!sha256) return std::unexpected(sha256.error());
  if (!is_sha256_text(*sha256)) return std::unexpected(invalid_request_error("Supply the image SHA-256."));

  // This object is both what is stored and what a repeated begin is compared with, so every field
  // in it is part of the import's identity. It includes the notebook id, so reusing an import id
  // from another notebook is a conflict.
  nlohmann::json data = {{"byteLength", *byte_length}, {"importId", import_id}, {"mime", *mime},
                         {"name", *name},              {"notebookId", notebook_id}, {"origin", *origin},
                         {"sha256", *sha256}};
  if (!args.retake) return std::unexpected(args.retake.error());
  const std::optional<PageImportRetake>& retake = *args.retake;
  // The keys are added only for a retake, so an ordinary import and a retake under the same id
  // compare as different.
  if (retake) {
    data["retakePageId"] = retake->page_id;
    data["basePageVersionId"] = retake->base_version_id;
  }

  // The id is looked up in every notebook: an id is one import of one
  // original, wherever it was begun.
  auto existing = map_store_result(store_query_row_if_any<std::string, std::optional<std::string>, std::string>(
      connection, kSelectAnyImport, {import_id}));
  if (!existing) return std::unexpected(std::move(existing.error()));
  // Handled before the staging limit and the page check, so a begin resent after a lost answer
  // still succeeds if space has since run out or the page has moved on. The answer gives the row's
  // present state: after a stop, the token is null and the status is interrupted.
  if (existing->has_value()) {
    auto& [stored_text, token, status] = **existing;
    auto stored = parse_stored_json(stored_text);
    if (!stored) return std::unexpected(std::move(stored.error()));
    // Compares parsed values rather than text, so key order and spacing do not matter.
    if (*stored != data) {
      return std::unexpected(new_app_error("command_conflict", "This import identity belongs to different content."));
    }
    // A repeated begin: the guard rolls the untouched transaction back.
    return nlohmann::json{{"importId", import_id}, {"publicationToken", core::json_text_or_null(token)},
                          {"status", status}};
  }

  // The new image's full declared length must fit beside what is already reserved. With a limit of
  // 100 and a new image of 30, a staged sum of 70 passes and 71 is refused.
  auto staged = map_store_result(store_query_value<std::int64_t>(connection, kSumStagedBytes));
  if (!staged) return std::unexpected(std::move(staged.error()));
  // Compared without forming the sum, which a damaged row could overflow.
  if (*staged > static_cast<std::int64_t>(kPageImportStagingMaxBytes - *byte_length)) {
    return std::unexpected(
        new_app_error("staging_limit", "Finish or discard interrupted imports before adding more images."));
  }

  // Both ids must match in the same entry: a page that is still present but has a newer version is
  // refused. Reading inside the transaction ties the check to the insert that follows.
  if (retake) {
    auto collection = store_read_page_collection(connection, notebook_id);
    if (!collection) return std::unexpected(std::move(collection.error()));
    const bool current = std::any_of(collection->entries.begin(), collection->entries.end(),
                                     [&](const PageEntry& entry) {
                                       return entry.page_id == retake->page_id &&
                                              entry.page_version_id == retake->base_version_id;
                                     });
    if (!current) {
      return std::unexpected(
          new_app_error("page_conflict", "The page being replaced has changed. Select its current version."));
    }
  }

  // A finish has to present this token, so it is handed out only after the commit has succeeded.
  std::string token = new_uuid_text();
  if (auto inserted =
          store_execute_mapped(connection, kInsertImport, {import_id, notebook_id, core::print_json_value(data), token});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  if (auto committed = map_store_result(store_commit(std::move(transaction))); !committed) {
    return std::unexpected(std::move(committed.error()));
  }
  return nlohmann::json{{"importId", import_id}, {"publicationToken", std::move(token)}, {"status", "receiving"}};
}

// Writes nothing when the same bytes already sit at the offset, so a chunk
// resent after a lost answer is saved once.
Result<void> write_chunk(StoreConnection& connection, const std::string& import_id, const nlohmann::json& data,
                         std::string_view status, const WritePageImportChunkArguments& args) {
  // An interrupted import still accepts bytes, but writing them does not change its status; it
  // must be resumed before it can be finished.
  if (status != "receiving" && status != "interrupted") {
    return std::unexpected(invalid_request_error("This import is no longer receiving bytes."));
  }
  const auto& text = args.bytes;
  if (!text) return std::unexpected(text.error());
  // The encoded text is measured before decoding, so an oversized chunk costs no decoding work.
  if (text->size() > kPageImportChunkMaxText) {
    return std::unexpected(invalid_request_error("The image chunk is too large."));
  }
  auto bytes = base64_bytes(*text);
  if (!bytes) return std::unexpected(invalid_request_error("Invalid image chunk."));
  const auto& offset = args.offset;
  if (!offset) return std::unexpected(offset.error());

  const auto byte_length = declared_length(data);
  if (!byte_length) return std::unexpected(invalid_data_error());
  // Compared without forming offset + length, which a huge offset overflows.
  const std::uint64_t length = bytes->size();
  // The comparison of length with the declared size must come before the subtraction, which would
  // otherwise wrap around. For a declared size of 10 and a chunk of 4, offset 6 is accepted
  // because 10 - 4 is 6, and offset 7 is refused. Empty chunks are refused as well.
  if (length == 0 || length > kPageImportChunkMaxBytes || length > *byte_length || *offset > *byte_length - length) {
    return std::unexpected(invalid_request_error("The chunk exceeds the declared image."));
  }
  // Within the declared image, so the offset fits a signed column.
  const auto stored_offset = static_cast<std::int64_t>(*offset);

  const auto& sha256 = args.sha256;
  if (!sha256) return std::unexpected(sha256.error());
  // The digest covers the decoded bytes, not the base64 text, and is stored with the chunk.
  const std::string digest = core::sha256_hex(std::span<const std::uint8_t>(*bytes));
  if (*sha256 != digest) return std::unexpected(invalid_request_error("Image chunk checksum mismatch."));

  // This lookup has to precede the append check below: a resent chunk starts before the saved end,
  // so that check would refuse it.
  auto present = map_store_result(store_query_row_if_any<SqlBytes>(connection, kSelectChunkAt, {import_id, stored_offset}));
  if (!present) return std::unexpected(std::move(present.error()));
  // A chunk of another length at the same offset also counts as different bytes, even if one
  // begins with the other.
  if (present->has_value()) {
    if (std::get<0>(**present) == *bytes) return {};
    return std::unexpected(new_app_error("command_conflict", "Different bytes already occupy this image offset."));
  }
  // Chunks must arrive in order. After two chunks of 4 bytes the sum is 8, so a new chunk is taken
  // at offset 8 and at no other, which leaves no gaps or overlaps for the finish to sort out.
  auto saved = map_store_result(store_query_value<std::int64_t>(connection, kSumChunkBytes, {import_id}));
  if (!saved) return std::unexpected(std::move(saved.error()));
  if (*saved != stored_offset) {
    return std::unexpected(invalid_request_error("Resume this image from its last saved byte."));
  }
  return store_execute_mapped(connection, kInsertChunk, {import_id, stored_offset, digest, std::move(*bytes)});
}

// The commands after begin, on an import of this notebook; answers the
// command's object once its writes are made, before the commit.
Result<nlohmann::json> change_import(StoreConnection& connection, const PageImportArguments& args,
                                     const std::string& import_id, const nlohmann::json& data,
                                     std::string_view status) {
  // The stored data is needed only here, for the declared length; the other commands work from the
  // status alone.
  if (const auto* chunk = std::get_if<WritePageImportChunkArguments>(&args)) {
    if (auto written = write_chunk(connection, import_id, data, status, *chunk); !written) {
      return std::unexpected(std::move(written.error()));
    }
    return saved_answer(import_id);
  }
  if (std::holds_alternative<StopPageImportArguments>(args)) {
    // A finished or discarded import is left as it is, with the same answer.
    if (auto stopped = store_execute_mapped(connection, kStopImport, {import_id}); !stopped) {
      return std::unexpected(std::move(stopped.error()));
    }
    return saved_answer(import_id);
  }
  // Resuming a receiving import is allowed, which lets a client that lost its token obtain a
  // usable one. Saved chunks are kept, so the transfer continues from its last byte.
  if (std::holds_alternative<ResumePageImportArguments>(args)) {
    if (status != "interrupted" && status != "receiving") {
      return std::unexpected(invalid_request_error("This import cannot be resumed."));
    }
    // A fresh token even for a receiving import: a finish still holding the
    // old one belongs to a transfer the front end has given up on.
    std::string token = new_uuid_text();
    if (auto resumed = store_execute_mapped(connection, kResumeImport, {token, import_id}); !resumed) {
      return std::unexpected(std::move(resumed.error()));
    }
    return nlohmann::json{{"publicationToken", std::move(token)}};
  }
  // Begin is dispatched by the caller before this function, so what remains here is a discard or
  // something unsupported.
  if (!std::holds_alternative<DiscardPageImportArguments>(args)) {
    return std::unexpected(invalid_request_error("Unknown import action."));
  }
  // A complete import is refused before anything is deleted.
  if (status == "complete") {
    return std::unexpected(invalid_request_error("Remove the saved page using its page action."));
  }
  // The chunks go but the row stays, marked as discarded. The id therefore remains taken: a later
  // begin with the same content gets the discarded status back instead of starting again.
  // Repeating a discard deletes nothing more and gives the same answer.
  if (auto deleted = store_execute_mapped(connection, kDeleteChunks, {import_id}); !deleted) {
    return std::unexpected(std::move(deleted.error()));
  }
  if (auto discarded = store_execute_mapped(connection, kDiscardImport, {import_id}); !discarded) {
    return std::unexpected(std::move(discarded.error()));
  }
  return saved_answer(import_id);
}

// Every record names its notebook and import first.
const PageImportTarget& import_target(const PageImportArguments& args) {
  // The explicit return type keeps this a reference into the caller's arguments. Without it the
  // lambda would return a copy, and the function would hand out a dangling reference.
  return std::visit([](const auto& record) -> const PageImportTarget& { return record.target; }, args);
}

}  // namespace

// Runs each command in one transaction, so its checks and writes stand or fall together. The two
// ids are references into the arguments, which must outlive the call.
Result<nlohmann::json> store_run_page_import_command(StoreConnection& connection, const PageImportArguments& args) {
  const auto& [notebook_id, import_id] = import_target(args);
  if (!notebook_id) return std::unexpected(notebook_id.error());
  if (!import_id) return std::unexpected(import_id.error());
  if (auto valid = validate_record_id(*import_id); !valid) return std::unexpected(std::move(valid.error()));

  // Every failure from here on drops the guard, which rolls back.
  auto transaction = map_store_result(store_begin(connection));
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  // Only the outcome matters: an unreadable notebook ends the command before the import is looked
  // up.
  if (auto notebook = store_read_notebook(connection, *notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  // Begin has no row to load yet, so it branches off before the lookup and takes over the
  // transaction, including its commit.
  if (const auto* begin = std::get_if<BeginPageImportArguments>(&args)) {
    return begin_import(connection, std::move(*transaction), *notebook_id, *import_id, *begin);
  }

  // Filtering on the notebook means an unknown id and an import of another notebook get the same
  // refusal.
  auto row = map_store_result(
      store_query_row_if_any<std::string, std::string>(connection, kSelectImportState, {*import_id, *notebook_id}));
  if (!row) return std::unexpected(std::move(row.error()));
  if (!row->has_value()) {
    return std::unexpected(invalid_request_error("This import does not belong to the notebook."));
  }
  const auto& [data_text, status] = **row;
  auto data = parse_stored_json(data_text);
  if (!data) return std::unexpected(std::move(data.error()));

  // The writes made here are still uncommitted. An error returns without a commit, so a discard
  // that fails between its two statements leaves the chunks in place.
  auto answer = change_import(connection, args, *import_id, *data, status);
  if (!answer) return answer;
  if (auto committed = map_store_result(store_commit(std::move(*transaction))); !committed) {
    return std::unexpected(std::move(committed.error()));
  }
  return answer;
}

// Only reads: it neither marks the import complete nor removes its chunks. It returns the original
// only when status, token, length and digest all agree with the stored row.
Result<std::vector<std::uint8_t>> store_load_finished_import(StoreConnection& connection,
                                                             const FinishPageImportArguments& args) {
  const auto& notebook_id = args.notebook_id;
  if (!notebook_id) return std::unexpected(notebook_id.error());
  const auto& import_id = args.import_id;
  if (!import_id) return std::unexpected(import_id.error());

  auto row = map_store_result(store_query_row_if_any<std::string, std::optional<std::string>, std::string>(
      connection, kSelectNotebookImport, {*import_id, *notebook_id}));
  if (!row) return std::unexpected(std::move(row.error()));
  if (!row->has_value()) {
    return std::unexpected(invalid_request_error("This import does not belong to the notebook."));
  }
  const auto& [data_text, stored_token, status] = **row;
  // Built once because a wrong status and a stale token get the same answer; both are cured by
  // resuming.
  const AppError stopped =
      new_app_error("import_stopped", "Resume this saved import explicitly before adding its page.");
  if (status != "receiving") return std::unexpected(stopped);
  const auto& token = args.publication_token;
  if (!token) return std::unexpected(token.error());
  // A null stored token matches nothing, so it is tested before the comparison.
  if (!stored_token || *stored_token != *token) return std::unexpected(stopped);

  auto data = parse_stored_json(data_text);
  if (!data) return std::unexpected(std::move(data.error()));
  // The stored length is checked again because it sizes the allocation below; a damaged row must
  // not be able to request an arbitrary amount of memory.
  const auto byte_length = declared_length(*data);
  const std::string* declared_sha256 = core::json_text_member(*data, "sha256");
  if (!byte_length || *byte_length > kPageImportMaxBytes || declared_sha256 == nullptr) {
    return std::unexpected(invalid_data_error());
  }

  auto query = map_store_result(store_prepare(connection, kSelectChunks));
  if (!query) return std::unexpected(std::move(query.error()));
  // Loads all the chunk rows at once, so their bytes and the assembled copy share memory until the
  // loop releases them.
  auto chunks = map_store_result(store_query_rows(*query, {*import_id}));
  if (!chunks) return std::unexpected(std::move(chunks.error()));
  const AppError incomplete =
      new_app_error("import_incomplete", "The original is incomplete. Resume its upload or discard it.");
  std::vector<std::uint8_t> original;
  original.reserve(*byte_length);
  for (auto& values : chunks->rows) {
    // The kind is tested first because std::get throws when the value holds another type.
    if (values.empty() || values[0].kind() != SqlKind::Blob) return std::unexpected(invalid_data_error());
    const auto& chunk = std::get<SqlBytes>(values[0].storage());
    // The assembled size cannot exceed the declared length, so this subtraction does not wrap.
    // With 10 declared and 6 assembled, a chunk of 5 is refused because only 4 remain.
    if (chunk.size() > *byte_length - original.size()) return std::unexpected(incomplete);
    // The chunk is a reference into the row's value, so it must be copied before that value is
    // overwritten below.
    original.insert(original.end(), chunk.begin(), chunk.end());
    values[0] = SqlNull{};  // let each chunk go as soon as it is copied
  }
  // Too few bytes are caught by the length, and altered content by the digest of the whole. The
  // digests checked on each write cover single chunks and cannot show that together they form the
  // declared image.
  if (original.size() != *byte_length || core::sha256_hex(std::span<const std::uint8_t>(original)) != *declared_sha256) {
    return std::unexpected(incomplete);
  }
  return original;
}

// Expects an image that has already been prepared, and attaches it to the mutation as an extra
// input so that the finish goes through the same path as other notebook commands.
Result<nlohmann::json> apply_finish_page_import(NotebookStore& store, std::string_view command,
                                                const ReceivedMutation& received, PreparedPageImage image) {
  PreparedInputs prepared;
  // The image is moved into a shared constant object, so holders of the prepared inputs can share
  // it without copying or changing it.
  prepared.page_import = std::make_shared<const PageImportExtra>(PageImportExtra{.image = std::move(image)});
  return apply_notebook_command(store, command, received, std::move(prepared));
}

Result<nlohmann::json> store_list_page_imports(StoreConnection& connection, std::string_view notebook_id) {
  // Makes an unknown notebook an error rather than an empty list.
  if (auto notebook = store_read_notebook(connection, notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  auto query = map_store_result(store_prepare(connection, kListImports));
  if (!query) return std::unexpected(std::move(query.error()));
  auto rows = map_store_result(store_query_all<std::string, std::optional<std::string>, std::string, std::int64_t>(
      *query, {notebook_id}));
  if (!rows) return std::unexpected(std::move(rows.error()));
  // Created explicitly as an array, so a notebook without open imports yields [] and not null.
  nlohmann::json list = nlohmann::json::array();
  for (const auto& [data, token, status, received] : *rows) {
    list.push_back(build_page_import_summary(data, token, status, received));
  }
  return list;
}

// Unreadable or non-object data is replaced by an empty object, so one damaged row still appears
// in the list with its token, status and byte count instead of failing the whole listing.
nlohmann::json build_page_import_summary(std::string_view data, const std::optional<std::string>& publication_token,
                                         std::string_view status, std::int64_t received_bytes) {
  auto parsed = parse_stored_json(data);
  nlohmann::json summary = parsed && parsed->is_object() ? std::move(*parsed) : nlohmann::json::object();
  // Set after the stored data is taken over, so the column values win over any keys of the same
  // name in it.
  summary["publicationToken"] = core::json_text_or_null(publication_token);
  summary["status"] = status;
  summary["receivedBytes"] = received_bytes;
  return summary;
}

}  // namespace kelvra::app
