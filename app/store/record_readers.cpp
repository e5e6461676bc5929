/*
 * Reads notebook records stored as JSON text and turns them into typed values or plain JSON, one
 * by id, a page of history or a full table at a time. Memoized reads try the value kept on the
 * connection first, then fetch the row's text, parse it through a memo shared by every connection,
 * and keep the result. Functions that keep a freshly inserted record fill that same per-connection
 * store, so they must build exactly the key the reader will look up. Histories and row lists go
 * straight to SQL and parse each text, and one unreadable row fails the whole call.
 */
#include "app/store/record_readers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/store/source_revisions.h"
#include "core/json/member.h"
#include "core/text/text_memo.h"
#include "core/wire/logic_json.h"
#include "core/wire/proof_json.h"
#include "core/json/parse.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// One extra row beyond a page tells whether older records exist, without a
// separate count query.
constexpr std::size_t kHistoryPageProbe = kHistoryPageSize + 1;

// Parsing is a pure function of the stored text; the texts read most keep
// what they parse to. The current draft, ink, question and page records are
// read afresh by every notebook command, before and after its change, and
// the versioned math records by every marker run on a new connection.
template <typename T>
Result<T> parse_memoized_record(std::string_view text) {
  // A function-local static in a template exists once per T, so each record type has its own memo
  // and equal texts of two types never meet. It lives until the process ends, unlike the values
  // kept on a connection.
  static core::TextMemo<T> memo;
  return memo.parse(text, [](std::string_view stored) { return parse_stored_record<T>(stored); });
}

// The records every command of a math document reads again. Their rows are
// written once, so a record read on a connection is kept with it; the texts
// parse through the memo, which serves every connection (each marker run
// opens a new one). The kept record itself is answered: a caller that only
// looks at it copies nothing.
std::string memoized_record_key(std::string_view kind, std::string_view table, std::string_view notebook_id,
                                std::string_view record_id) {
  std::string key;
  key.reserve(kind.size() + table.size() + notebook_id.size() + record_id.size() + 3);
  // The separator byte keeps neighbouring parts apart: without it, table "ab" with notebook "c"
  // would give the same key as "a" with "bc". Kind "item", table "math_items", notebook "n1" and
  // id "v7" take 18 characters plus 3 separators, the 21 bytes reserved above.
  key.append(kind).append(1, '\x1f').append(table).append(1, '\x1f').append(notebook_id).append(1, '\x1f').append(record_id);
  return key;
}

// Answers a pointer to a const record, because the same object is handed to later callers on this
// connection and a change by one would show up for the others. Use read_memoized_copy when the
// caller needs to alter it.
template <typename T>
Result<std::shared_ptr<const T>> read_memoized_record(StoreConnection& connection, std::string_view kind,
                                                      std::string_view table, std::string_view notebook_id,
                                                      std::string_view record_id) {
  std::string key = memoized_record_key(kind, table, notebook_id, record_id);
  // The kind inside the key has to determine T: the lookup asks for a value of type T under this
  // key, so two types sharing one kind and table would compete for one entry.
  if (auto kept = store_find_derived_as<T>(connection, key)) return kept;
  auto text = store_read_record_text(connection, table, notebook_id, record_id);
  if (!text) return std::unexpected(std::move(text.error()));
  // A connection that has not read this row still runs the query above, but text already parsed
  // elsewhere in the process can be answered by the memo here.
  auto parsed = parse_memoized_record<T>(*text);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  auto shared = std::make_shared<const T>(std::move(*parsed));
  // Reached only after both the read and the parse succeeded, so errors are not kept and a record
  // that was missing a moment ago is looked up again on the next call. The key is moved here
  // because nothing below uses it; the table is named as the one the value came from.
  store_keep_derived(connection, {table}, std::move(key), shared);
  return shared;
}

// Saves the first read after an insert from going to the database. The id comes from the record
// itself, so it must be the id the row was stored under, and the record must equal what parsing
// the stored text would give, since no read-back takes place here.
template <typename T>
void keep_inserted_record(StoreConnection& connection, std::string_view kind, std::string_view table,
                          std::string_view notebook_id, const T& record) {
  store_keep_derived(connection, {table}, memoized_record_key(kind, table, notebook_id, record.id),
                     std::make_shared<const T>(record));
}

// The value the stored text of `value` reads back as, when that is certain
// without writing and reading it: whole numbers become what the reader makes
// of them, and a fractional number or a text that is not UTF-8 gives none.
std::optional<nlohmann::json> json_as_read_back(const nlohmann::json& value) {
  // Works through the value recursively and gives up as a whole at the first part it cannot vouch
  // for. An object holding 5 and -2 comes back with 5 as an unsigned number and -2 unchanged; add
  // a 0.5 anywhere inside and the result is empty.
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::boolean:
    case nlohmann::json::value_t::number_unsigned:
      return value;
    // The JSON parser stores non-negative whole numbers as unsigned, while a value built in code
    // from a signed int is tagged signed. Retagging makes type checks such as is_number_unsigned
    // answer the same for a kept record as for one read from its text.
    case nlohmann::json::value_t::number_integer: {
      const std::int64_t integer = value.get<std::int64_t>();
      if (integer >= 0) return nlohmann::json(static_cast<std::uint64_t>(integer));
      return value;
    }
    case nlohmann::json::value_t::string:
      // Strings must be valid UTF-8 to be certain of surviving the trip through text; object keys
      // get the same check below.
      if (!core::is_valid_utf8(value.get_ref<const std::string&>())) return std::nullopt;
      return value;
    case nlohmann::json::value_t::array: {
      nlohmann::json array = nlohmann::json::array();
      for (const nlohmann::json& item : value) {
        // One uncertain element discards the copied array too, since a partly converted record
        // must not pass for the stored one.
        auto read = json_as_read_back(item);
        if (!read) return std::nullopt;
        array.push_back(std::move(*read));
      }
      return array;
    }
    case nlohmann::json::value_t::object: {
      nlohmann::json object = nlohmann::json::object();
      for (auto member = value.begin(); member != value.end(); ++member) {
        if (!core::is_valid_utf8(member.key())) return std::nullopt;
        auto read = json_as_read_back(member.value());
        if (!read) return std::nullopt;
        object.emplace(member.key(), std::move(*read));
      }
      return object;
    }
    // Floating-point numbers land here, as do binary and discarded values, which have no JSON text
    // form that reads back as the same value.
    default:
      return std::nullopt;
  }
}

// The same record as a value of the caller's.
template <typename T>
Result<T> read_memoized_copy(StoreConnection& connection, std::string_view kind, std::string_view table,
                             std::string_view notebook_id, std::string_view record_id) {
  auto shared = read_memoized_record<T>(connection, kind, table, notebook_id, record_id);
  if (!shared) return std::unexpected(std::move(shared.error()));
  // The first star opens the Result and the second the shared pointer; the return then copies the
  // record, so the caller may change it without touching the kept one.
  return **shared;
}

// Pages backwards through a table by ordinal. With a page size of 100 and ordinals 1 to 250, no
// cursor fetches 250 down to 150, drops 150 and answers 151 to 250 with has_more set. Passing the
// id of record 151 as the next cursor then answers 51 to 150.
template <typename T, typename Parse>
Result<HistoryPage<T>> read_history_page(StoreConnection& connection, std::string_view table,
                                         std::string_view notebook_id, const std::optional<std::string>& cursor,
                                         Parse parse) {
  SqlValue bound;  // NULL: no bound, the newest records
  if (cursor) {
    // The cursor is a record id, not a position, so its ordinal has to be found first. The
    // notebook is part of the condition, which means an id from another notebook finds no row. The
    // table name is spliced into the SQL because an identifier cannot be a bound parameter; it has
    // to be a name fixed in code.
    auto ordinal = store_query_value<std::int64_t>(
        connection, "SELECT ordinal FROM " + std::string(table) + " WHERE notebook_id=?1 AND id=?2",
        {notebook_id, *cursor});
    if (!ordinal) {
      // An unknown cursor is a fault in the request and gets its own error; any other failure of
      // the lookup is reported as a storage error.
      if (ordinal.error().kind == StoreError::Kind::NoRows) return std::unexpected(history_page_unavailable_error());
      return std::unexpected(storage_error_to_app_error(std::move(ordinal.error())));
    }
    bound = *ordinal;
  }
  // A NULL bound switches the ordinal condition off, so one statement serves the first page and
  // the later ones. The comparison is strict, which keeps the cursor record itself off the next
  // page. The literal limit has to equal kHistoryPageProbe, or has_more below stops being true
  // when it should.
  auto query = store_prepare(connection, "SELECT data FROM " + std::string(table) +
                                             " WHERE notebook_id=?1 AND (?2 IS NULL OR ordinal<?2) ORDER BY ordinal "
                                             "DESC LIMIT 101");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto texts = store_query_column<std::string>(*query, {notebook_id, std::move(bound)});
  if (!texts) return std::unexpected(storage_error_to_app_error(std::move(texts.error())));

  HistoryPage<T> page;
  // Has to be taken before the resize, which removes the extra row that proves older records
  // exist. Exactly 100 rows with a page size of 100 means nothing is left.
  page.has_more = texts->size() == kHistoryPageProbe;
  // Rows are still newest first here, so cutting the tail drops the oldest one. That row is never
  // parsed, and a damaged text in it does not fail this page.
  if (texts->size() > kHistoryPageSize) texts->resize(kHistoryPageSize);
  page.records.reserve(texts->size());
  // Newest first from SQL; the page is answered oldest first.
  for (auto it = texts->rbegin(); it != texts->rend(); ++it) {
    auto record = parse(*it);
    if (!record) return std::unexpected(std::move(record.error()));
    page.records.push_back(std::move(*record));
  }
  return page;
}

// Loads every row of the notebook without a limit, already oldest first, so no reversal is needed.
// Memory grows with the table; use read_history_page where a bounded answer will do.
template <typename T, typename Parse>
Result<std::vector<T>> read_full_history(StoreConnection& connection, std::string_view table,
                                         std::string_view notebook_id, Parse parse) {
  // The rowid settles the order of rows that share an ordinal, so repeated reads give the same
  // sequence.
  auto query = store_prepare(connection,
                             "SELECT data FROM " + std::string(table) + " WHERE notebook_id=?1 ORDER BY ordinal,rowid");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto texts = store_query_column<std::string>(*query, {notebook_id});
  if (!texts) return std::unexpected(storage_error_to_app_error(std::move(texts.error())));
  std::vector<T> records;
  records.reserve(texts->size());
  for (const auto& text : *texts) {
    auto record = parse(text);
    if (!record) return std::unexpected(std::move(record.error()));
    records.push_back(std::move(*record));
  }
  return records;
}

}  // namespace

// Answers a cursor that names no record of the notebook in the table being paged.
AppError history_page_unavailable_error() {
  return new_app_error("invalid_request", "The history page is unavailable.");
}

// Used alike for an id that does not exist and for one that belongs to another notebook, because
// the query filters on both and cannot tell the two apart.
AppError record_not_in_notebook_error() {
  return new_app_error("not_found", "This record does not belong to the notebook.");
}

// ---------------------------------------------------------------------------
// Parsers.

Result<nlohmann::json> parse_stored_json(std::string_view text) {
  // The parser's own error is dropped: callers see the general invalid-data error, whatever was
  // wrong with the stored text.
  auto value = core::parse_json_value(text);
  if (!value) return std::unexpected(invalid_data_error());
  return std::move(*value);
}

Result<std::vector<core::logic::Subproof>> wire_read_subproof_list_value(const nlohmann::json& value) {
  return parse_record_value<std::vector<core::logic::Subproof>>(value);
}

Result<std::vector<core::logic::Symbol>> read_signature_symbols(const nlohmann::json& value) {
  return parse_record_value<std::vector<core::logic::Symbol>>(value);
}

// The parsers for drafts, question drafts, page collections and page review states go through the
// memo; the rest of this group parse the text on each call. Draft texts share one memo with
// store_read_draft_version, as both use the DraftVersion instance. Since parsing depends on the
// text alone, moving a type between the two ways changes cost, not results.
Result<DraftVersion> parse_draft_version(std::string_view text) { return parse_memoized_record<DraftVersion>(text); }
Result<MathRevision> parse_math_revision(std::string_view text) { return parse_stored_record<MathRevision>(text); }
Result<TutorMessage> parse_tutor_message(std::string_view text) { return parse_stored_record<TutorMessage>(text); }
Result<QuestionDraftVersion> parse_question_draft_version(std::string_view text) {
  return parse_memoized_record<QuestionDraftVersion>(text);
}
Result<Stroke> parse_stroke(std::string_view text) { return parse_stored_record<Stroke>(text); }
Result<Candidate> parse_candidate(std::string_view text) { return parse_stored_record<Candidate>(text); }
Result<ImageAsset> parse_image_asset(std::string_view text) { return parse_stored_record<ImageAsset>(text); }
Result<PageVersion> parse_page_version(std::string_view text) { return parse_stored_record<PageVersion>(text); }
Result<PageCollection> parse_page_collection(std::string_view text) {
  return parse_memoized_record<PageCollection>(text);
}
Result<PageReviewState> parse_page_review_state(std::string_view text) {
  return parse_memoized_record<PageReviewState>(text);
}

// ---------------------------------------------------------------------------
// One record by notebook and id.

Result<std::string> store_read_record_text(StoreConnection& connection, std::string_view table,
                                           std::string_view notebook_id, std::string_view record_id) {
  // Both the notebook and the id are bound, so a valid id alone is not enough to reach a record.
  // Memoized reads and the plain JSON read below both fetch their text here and therefore report a
  // missing record in the same way.
  auto text = store_query_value<std::string>(
      connection, "SELECT data FROM " + std::string(table) + " WHERE notebook_id=?1 AND id=?2",
      {notebook_id, record_id});
  if (!text) {
    if (text.error().kind == StoreError::Kind::NoRows) return std::unexpected(record_not_in_notebook_error());
    return std::unexpected(storage_error_to_app_error(std::move(text.error())));
  }
  return std::move(*text);
}

// Parses afresh on every call and keeps nothing; store_read_shared_record_json is the variant that
// keeps the parsed value on the connection.
Result<nlohmann::json> store_read_record_json(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id) {
  auto text = store_read_record_text(connection, table, notebook_id, record_id);
  if (!text) return std::unexpected(std::move(text.error()));
  return parse_stored_json(*text);
}

// Gives the caller its own copy of the item. The shared variant below uses the same kind, so the
// two find each other's kept entry and differ only in whether the record is copied out.
Result<Item> store_read_math_item(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                  std::string_view record_id) {
  return read_memoized_copy<Item>(connection, "item", table, notebook_id, record_id);
}
Result<std::shared_ptr<const Item>> store_read_shared_math_item(StoreConnection& connection, std::string_view table,
                                                                std::string_view notebook_id,
                                                                std::string_view record_id) {
  return read_memoized_record<Item>(connection, "item", table, notebook_id, record_id);
}
// Resolves an item from command arguments. The version id is required and decides which row is
// read; the item id is optional and only checked against the record found, never used for the
// lookup.
Result<std::shared_ptr<const Item>> store_read_named_math_item(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               const ItemVersionArguments& named) {
  auto version_id = require_text_member(named.version_id, "versionId");
  if (!version_id) return std::unexpected(std::move(version_id.error()));
  auto item = store_read_shared_math_item(connection, "math_items", notebook_id, *version_id);
  if (!item) return std::unexpected(std::move(item.error()));
  if (const auto& item_id = named.item_id; item_id) {
    // Three cases meet here: an item id left out passes, one that is present but carries no value
    // is refused, and one with a value must match. If the version's record says "i1", naming "i2"
    // fails although the version itself exists.
    if (!item_id->value || *item_id->value != (*item)->item_id) {
      return std::unexpected(invalid_request_error("The item identity differs from its version."));
    }
  }
  return item;
}
Result<Step> store_read_working_step(StoreConnection& connection, std::string_view table,
                                     std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<Step>(connection, "step", table, notebook_id, record_id);
}
Result<std::shared_ptr<const Step>> store_read_shared_working_step(StoreConnection& connection,
                                                                   std::string_view table,
                                                                   std::string_view notebook_id,
                                                                   std::string_view record_id) {
  return read_memoized_record<Step>(connection, "step", table, notebook_id, record_id);
}
Result<std::shared_ptr<const Document>> store_read_shared_math_document(StoreConnection& connection,
                                                                        std::string_view table,
                                                                        std::string_view notebook_id,
                                                                        std::string_view record_id) {
  return read_memoized_record<Document>(connection, "document", table, notebook_id, record_id);
}
Result<std::shared_ptr<const nlohmann::json>> store_read_shared_record_json(StoreConnection& connection,
                                                                           std::string_view table,
                                                                           std::string_view notebook_id,
                                                                           std::string_view record_id) {
  // Kind "json" gives the untyped form an entry separate from the typed one, so a math item read
  // both ways is kept twice on the connection under two keys.
  std::string key = memoized_record_key("json", table, notebook_id, record_id);
  if (auto kept = store_find_derived_as<nlohmann::json>(connection, key)) return kept;
  // The JSON form is parsed directly, without the text memo, so each new connection parses it once
  // more.
  auto read = store_read_record_json(connection, table, notebook_id, record_id);
  if (!read) return std::unexpected(std::move(read.error()));
  auto shared = std::make_shared<const nlohmann::json>(std::move(*read));
  store_keep_derived(connection, {table}, std::move(key), shared);
  return shared;
}

// Answers one pointer per reference in the order given, duplicates included: references a, b, a
// give three entries, the third served from what the first read kept. The first missing or
// unreadable item ends the call with its error, and no partial list is returned.
Result<std::vector<std::shared_ptr<const Item>>> store_read_items_by_ref(StoreConnection& connection,
                                                                         std::string_view notebook_id,
                                                                         const std::vector<ItemRef>& refs) {
  std::vector<std::shared_ptr<const Item>> items;
  items.reserve(refs.size());
  for (const ItemRef& ref : refs) {
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, ref.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    items.push_back(std::move(*item));
  }
  return items;
}

Result<std::vector<nlohmann::json>> store_read_evidence_list(StoreConnection& connection,
                                                             std::string_view notebook_id,
                                                             const std::vector<std::string>& evidence_ids) {
  std::vector<nlohmann::json> evidence;
  evidence.reserve(evidence_ids.size());
  for (const std::string& id : evidence_ids) {
    auto record = store_read_shared_record_json(connection, "math_evidence", notebook_id, id);
    if (!record) return std::unexpected(std::move(record.error()));
    // The list holds JSON values rather than pointers, so each record is copied out of its kept
    // form and the caller may edit it freely.
    evidence.push_back(**record);
  }
  return evidence;
}

// Call this only for a record stored under this same table, notebook and id, since later shared
// JSON reads on the connection will answer it without looking at the row.
void store_keep_inserted_json(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                              std::string_view record_id, const nlohmann::json& record) {
  auto read_back = json_as_read_back(record);
  // Not keeping the record is no failure: a record with a fractional number, for instance, is
  // simply read from its row the first time it is asked for.
  if (!read_back) return;
  store_keep_derived(connection, {table}, memoized_record_key("json", table, notebook_id, record_id),
                     std::make_shared<const nlohmann::json>(std::move(*read_back)));
}

// The kind literals in these overloads must stay equal to the ones in the matching readers:
// "item", "step", "context" and "document". If one side is renamed, the kept record is never found
// and reads silently fall back to the database.
void store_keep_inserted_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                const Item& record) {
  keep_inserted_record(connection, "item", table, notebook_id, record);
}
void store_keep_inserted_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                const Step& record) {
  keep_inserted_record(connection, "step", table, notebook_id, record);
}
void store_keep_inserted_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                const Context& record) {
  keep_inserted_record(connection, "context", table, notebook_id, record);
}
void store_keep_inserted_record(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                const Document& record) {
  keep_inserted_record(connection, "document", table, notebook_id, record);
}
Result<Batch> store_read_review_batch(StoreConnection& connection, std::string_view notebook_id,
                                      std::string_view record_id) {
  return store_read_typed_record<Batch>(connection, "math_review_batches", notebook_id, record_id);
}
// Looks under the kind "context" that the Context overload above writes, so a context inserted on
// this connection can be read back without a query.
Result<Context> store_read_math_context(StoreConnection& connection, std::string_view table,
                                        std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<Context>(connection, "context", table, notebook_id, record_id);
}
Result<Document> store_read_math_document(StoreConnection& connection, std::string_view table,
                                          std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<Document>(connection, "document", table, notebook_id, record_id);
}
// Keeps the record by its id on the connection, which rests on a draft version's row not changing
// once written; a new state of the draft needs a new id.
Result<DraftVersion> store_read_draft_version(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<DraftVersion>(connection, "draft", table, notebook_id, record_id);
}
Result<MathRevision> store_read_math_revision(StoreConnection& connection, std::string_view table,
                                              std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<MathRevision>(connection, table, notebook_id, record_id);
}
Result<TutorMessage> store_read_tutor_message(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view record_id) {
  return store_read_typed_record<TutorMessage>(connection, "messages", notebook_id, record_id);
}
Result<NotebookAction> store_read_notebook_action(StoreConnection& connection, std::string_view notebook_id,
                                                  std::string_view record_id) {
  return store_read_typed_record<NotebookAction>(connection, "notebook_actions", notebook_id, record_id);
}
Result<SourceRevision> store_read_source_revision(StoreConnection& connection, std::string_view table,
                                                  std::string_view notebook_id, std::string_view record_id) {
  // Only the store's own table holds change rows, whose list is rebuilt from
  // their parents.
  if (table != "sources") return store_read_typed_record<SourceRevision>(connection, table, notebook_id, record_id);
  // Resolving may combine several rows into one revision, so the record text of a "sources" row
  // must not be parsed on its own and taken for the full source.
  auto resolved = store_resolve_source(connection, notebook_id, record_id);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  return (*resolved)->revision;
}
Result<QuestionDraftVersion> store_read_question_draft_version(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               std::string_view record_id) {
  return store_read_typed_record<QuestionDraftVersion>(connection, "question_draft_versions", notebook_id,
                                                       record_id);
}
Result<Stroke> store_read_stroke(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                                 std::string_view record_id) {
  return store_read_typed_record<Stroke>(connection, table, notebook_id, record_id);
}
Result<Candidate> store_read_candidate(StoreConnection& connection, std::string_view notebook_id,
                                       std::string_view record_id) {
  return store_read_typed_record<Candidate>(connection, "candidates", notebook_id, record_id);
}
Result<ImageAsset> store_read_image_asset(StoreConnection& connection, std::string_view table,
                                          std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<ImageAsset>(connection, table, notebook_id, record_id);
}
Result<PageReading> store_read_page_reading(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<PageReading>(connection, table, notebook_id, record_id);
}
Result<PageVersion> store_read_page_version(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<PageVersion>(connection, table, notebook_id, record_id);
}
Result<PageCollection> store_read_page_collection_version(StoreConnection& connection, std::string_view table,
                                                          std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<PageCollection>(connection, table, notebook_id, record_id);
}
Result<PageReviewState> store_read_page_review_state(StoreConnection& connection, std::string_view table,
                                                     std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<PageReviewState>(connection, table, notebook_id, record_id);
}
Result<LogicContext> store_read_logic_context(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view record_id) {
  return store_read_typed_record<LogicContext>(connection, "math_contexts", notebook_id, record_id);
}
Result<Proof> store_read_logic_proof(StoreConnection& connection, std::string_view notebook_id,
                                     std::string_view record_id) {
  return store_read_typed_record<Proof>(connection, "logic_proof_versions", notebook_id, record_id);
}
Result<Construction> store_read_geometry_construction(StoreConnection& connection, std::string_view table,
                                                      std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<Construction>(connection, table, notebook_id, record_id);
}
// This and the four readers after it each pass a kind of their own. The function called decides
// the type; nothing here inspects the row to choose it, so the caller has to know what the record
// holds.
Result<IntegerContext> store_read_integer_context(StoreConnection& connection, std::string_view table,
                                                  std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<IntegerContext>(connection, "integer_context", table, notebook_id, record_id);
}
Result<CountingContext> store_read_counting_context(StoreConnection& connection, std::string_view table,
                                                    std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<CountingContext>(connection, "counting_context", table, notebook_id, record_id);
}
Result<DataContext> store_read_data_context(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<DataContext>(connection, "data_context", table, notebook_id, record_id);
}
Result<DataVersion> store_read_data_version(StoreConnection& connection, std::string_view table,
                                            std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<DataVersion>(connection, "data_version", table, notebook_id, record_id);
}
Result<Scope> store_read_connected_scope(StoreConnection& connection, std::string_view table,
                                       std::string_view notebook_id, std::string_view record_id) {
  return read_memoized_copy<Scope>(connection, "scope", table, notebook_id, record_id);
}
Result<System> store_read_connected_system(StoreConnection& connection, std::string_view table,
                                         std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<System>(connection, table, notebook_id, record_id);
}
Result<SequenceContext> store_read_sequence_context(StoreConnection& connection, std::string_view table,
                                                    std::string_view notebook_id, std::string_view record_id) {
  return store_read_typed_record<SequenceContext>(connection, table, notebook_id, record_id);
}

// ---------------------------------------------------------------------------
// Histories.

Result<HistoryPage<MathRevision>> store_read_math_history_page(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               const std::optional<std::string>& cursor) {
  return read_history_page<MathRevision>(connection, "mathematics", notebook_id, cursor, parse_math_revision);
}

// The cursor is looked up in the table being paged, so it has to be a message id here, just as the
// page above needs the id of a record in "mathematics". To go further back, pass the id of the
// first record on the current page, which is its oldest.
Result<HistoryPage<TutorMessage>> store_read_message_history_page(StoreConnection& connection,
                                                                  std::string_view notebook_id,
                                                                  const std::optional<std::string>& cursor) {
  return read_history_page<TutorMessage>(connection, "messages", notebook_id, cursor, parse_tutor_message);
}

// Reads the whole conversation at once, in the same oldest-first direction as the pages, for
// callers that need more than a page.
Result<std::vector<TutorMessage>> store_read_notebook_messages(StoreConnection& connection,
                                                               std::string_view notebook_id) {
  return read_full_history<TutorMessage>(connection, "messages", notebook_id, parse_tutor_message);
}

// Gives the rows of a table as plain JSON in ordinal order, for use without a record type. Nothing
// is kept, so each call reads and parses the table again.
Result<std::vector<nlohmann::json>> store_read_table_records(StoreConnection& connection, std::string_view table,
                                                             std::string_view notebook_id) {
  return read_full_history<nlohmann::json>(connection, table, notebook_id, parse_stored_json);
}

Result<void> store_insert_capped_record(StoreConnection& connection, std::string_view table,
                                        std::string_view notebook_id, std::string_view record_id,
                                        const nlohmann::json& record) {
  // The text is produced before the insert is attempted, so a record that cannot be written as
  // JSON text leaves the table untouched and is reported as invalid data.
  auto text = core::write_json_text(record);
  if (!text) return std::unexpected(invalid_data_error());
  return store_insert_logic_record_text(connection, table, notebook_id, record_id, *text);
}

// ---------------------------------------------------------------------------
// Shared rules.

std::string request_terminal_reason(const std::optional<std::string>& reason, std::string_view final_status) {
  // A recorded reason wins over the status, even when it is an empty string. Only without one is a
  // reason derived: "canceled" gives "user_canceled", and a status not listed here, such as
  // "failed", ends up as "network_error".
  if (reason) return *reason;
  if (final_status == "interrupted") return "app_stopped";
  if (final_status == "canceled") return "user_canceled";
  if (final_status == "complete") return "stop";
  return "network_error";
}

// An explicit candidate id takes precedence; the origin is consulted only without one, and an
// origin other than ink yields nothing.
std::optional<std::string> candidate_id_or_ink_origin(const std::optional<std::string>& candidate_id,
                                                      const InputOrigin& origin) {
  if (candidate_id) return candidate_id;
  if (const auto* ink = std::get_if<input_origin::Ink>(&origin)) return ink->candidate_id;
  return std::nullopt;
}

// A payload that is not plain answers empty even if its replace_item is filled in, so callers need
// not test the flag themselves.
std::optional<nlohmann::json> replace_item_when_plain(const ReviewLoadPayload& payload) {
  if (!payload.plain) return std::nullopt;
  return payload.replace_item;
}

// The statement must take the notebook id as its one parameter and select a text column holding
// JSON. Rows appear in the order the statement gives, so any ordering has to be written into the
// SQL.
Result<nlohmann::json> store_read_json_rows(StoreConnection& connection, std::string_view sql,
                                            std::string_view notebook_id) {
  auto query = store_prepare(connection, sql);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto texts = store_query_column<std::string>(*query, {notebook_id});
  if (!texts) return std::unexpected(storage_error_to_app_error(std::move(texts.error())));
  // Started as an explicit array because a default-constructed JSON value is null; with no rows
  // the answer is therefore an empty array, which readers can loop over.
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& text : *texts) {
    auto value = parse_stored_json(text);
    if (!value) return std::unexpected(std::move(value.error()));
    rows.push_back(std::move(*value));
  }
  return rows;
}

// Runs one query per key and stores each list under its name. The state must be a JSON object or
// null, since indexing any other kind by a string throws.
Result<void> store_add_json_rows(StoreConnection& connection, std::string_view notebook_id,
                                 std::span<const JsonRowsKey> keys, nlohmann::json& state) {
  for (const auto& [key, sql] : keys) {
    auto rows = store_read_json_rows(connection, sql, notebook_id);
    if (!rows) return std::unexpected(std::move(rows.error()));
    // Replaces a value already present under that key. Keys are filled as the loop goes: if the
    // third query fails, the first two lists are already in the state, so the caller should
    // discard it on error.
    state[std::string(key)] = std::move(*rows);
  }
  return {};
}

}  // namespace kelvra::app
