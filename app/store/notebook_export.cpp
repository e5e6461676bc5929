/*
 * Builds one JSON document of a notebook's records in memory, and refuses a notebook too large for
 * that before building any of it. store_read_notebook_export is the entry: it estimates the size
 * from the stored text plus the id lists that stored sources leave out, then passes one document
 * through a chain of helpers that each add their own keys. Stored records are decoded on the way,
 * so a damaged one ends the export. The helpers shown here return at their first error and may
 * leave the document half filled, so a caller has to drop it.
 */
#include "app/store/notebook_export.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/tutor_json.h"
#include "app/store/domain_export.h"
#include "app/store/guide_store.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/source_revisions.h"
#include "app/store/store_error.h"

namespace kelvra::app {

namespace {

// The records of a query's rows, each decoded by `parse`: a row that no
// longer reads as its record fails the export rather than travel as
// unchecked text.
template <typename Record>
Result<std::vector<Record>> read_records(StoreConnection& connection, std::string_view sql,
                                         std::string_view notebook_id, Result<Record> (*parse)(std::string_view)) {
  // `sql` must select one text column and take the notebook id as ?1. The first row that fails to
  // parse ends the read, and its error is passed on.
  auto query = store_prepare(connection, sql);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto texts = store_query_column<std::string>(*query, {notebook_id});
  if (!texts) return std::unexpected(storage_error_to_app_error(std::move(texts.error())));
  std::vector<Record> records;
  records.reserve(texts->size());
  for (const auto& text : *texts) {
    auto record = parse(text);
    if (!record) return std::unexpected(std::move(record.error()));
    records.push_back(std::move(*record));
  }
  return records;
}

// The export answers what the store holds, decoded and written again by the
// record's own writer.
template <typename Record>
Result<nlohmann::json> read_rewritten_records(StoreConnection& connection, std::string_view sql,
                                              std::string_view notebook_id, Result<Record> (*parse)(std::string_view),
                                              nlohmann::json (*write)(const Record&)) {
  auto records = read_records<Record>(connection, sql, notebook_id, parse);
  if (!records) return std::unexpected(std::move(records.error()));
  // Starts as an array so that a notebook without rows gives [] and not null.
  nlohmann::json written = nlohmann::json::array();
  for (const Record& record : *records) written.push_back(write(record));
  return written;
}

// For rows of several columns. They are read only as their column types; JSON inside the text is
// left for the caller to parse.
template <typename... Columns>
Result<std::vector<std::tuple<Columns...>>> read_rows(StoreConnection& connection, std::string_view sql,
                                                      std::string_view notebook_id) {
  auto query = store_prepare(connection, sql);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto rows = store_query_all<Columns...>(*query, {notebook_id});
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  return std::move(*rows);
}

// The notebook's `sources` rows as stored, in the order they were made.
Result<std::vector<StoredSource>> read_source_rows(StoreConnection& connection, std::string_view notebook_id) {
  // Rows with equal ordinals fall back to rowid. A parent normally comes before its child in this
  // order, which lets measure_whole_source_lists find the parent's length already noted.
  return read_records<StoredSource>(connection, "SELECT data FROM sources WHERE notebook_id=?1 ORDER BY ordinal,rowid",
                                    notebook_id, store_parse_stored_source);
}

// The bytes of every id list, written whole, that the stored rows leave out:
// each revision's list is its parent's with the change applied, so the
// lengths follow from the rows alone, without a list in memory.
Result<std::uint64_t> measure_whole_source_lists(StoreConnection& connection, std::string_view notebook_id) {
  auto rows = read_source_rows(connection, notebook_id);
  if (!rows) return std::unexpected(std::move(rows.error()));
  const auto written = [](const std::vector<std::string>& ids) {
    std::uint64_t bytes = 0;
    // An id of two characters gives 2 + 3 = 5 bytes, so a list of s1, s2 and s3 counts 15.
    for (const std::string& id : ids) bytes += id.size() + 3;  // quotes and a comma
    return bytes;
  };
  // Written list length by source id, kept for the children that come later.
  std::unordered_map<std::string, std::uint64_t> list_bytes;
  std::uint64_t left_out = 0;
  for (const StoredSource& row : *rows) {
    if (row.active_stroke_ids) {
      // A list stored whole is already in the text that store_measure_notebook_records counts, so
      // it serves only as a base for its children and is not added to left_out.
      list_bytes[row.id] = written(*row.active_stroke_ids);
      continue;
    }
    std::uint64_t bytes = 0;
    if (auto parent = list_bytes.find(row.parent_id.value_or(std::string())); parent != list_bytes.end()) {
      bytes = parent->second;
    } else {
      // A parent made after its child: read its list once.
      auto resolved = store_resolve_source(connection, notebook_id, *row.parent_id);
      if (!resolved) return std::unexpected(std::move(resolved.error()));
      bytes = written((*resolved)->revision.active_stroke_ids);
    }
    const std::uint64_t removed = written(row.removed_stroke_ids.value_or(std::vector<std::string>{}));
    // A parent of 15 bytes that loses s1 and gains nothing gives 15 - 5 + 0 = 10. The comparison
    // keeps the unsigned subtraction from wrapping to a huge number when more is removed than the
    // parent is counted to hold.
    bytes = (bytes > removed ? bytes - removed : 0) + written(row.added_stroke_ids.value_or(std::vector<std::string>{}));
    list_bytes[row.id] = bytes;
    // The change itself is also counted elsewhere as stored text, so a revision kept as a change
    // weighs its whole list and its change together.
    left_out += bytes;
  }
  return left_out;
}

Result<void> add_core_records(StoreConnection& connection, std::string_view notebook_id, nlohmann::json& document) {
  auto strokes =
      read_rewritten_records<Stroke>(connection, "SELECT data FROM strokes WHERE notebook_id=?1 ORDER BY rowid",
                                     notebook_id, parse_stroke, wire_write_stroke_value);
  if (!strokes) return std::unexpected(std::move(strokes.error()));
  // The order of these steps does not show in the result: nlohmann::json keeps an object's keys
  // sorted.
  document["strokes"] = std::move(*strokes);
  // Every revision travels whole, as a reader of an export expects it,
  // though the store keeps most of them as a change of their parent.
  auto sources = read_source_rows(connection, notebook_id);
  if (!sources) return std::unexpected(std::move(sources.error()));
  nlohmann::json whole_sources = nlohmann::json::array();
  // One reader serves the whole loop and takes the rows in stored order; each row is moved into it
  // and must not be used afterwards.
  WholeSourceReader whole_reader(connection, notebook_id);
  for (StoredSource& stored : *sources) {
    auto whole = whole_reader.next(std::move(stored));
    if (!whole) return std::unexpected(std::move(whole.error()));
    whole_sources.push_back(wire_write_source_revision_value(*whole));
  }
  document["sourceRevisions"] = std::move(whole_sources);
  auto candidates = read_rewritten_records<Candidate>(
      connection, "SELECT data FROM candidates WHERE notebook_id=?1 ORDER BY ordinal,rowid", notebook_id,
      parse_candidate, wire_write_candidate_value);
  if (!candidates) return std::unexpected(std::move(candidates.error()));
  document["candidates"] = std::move(*candidates);
  auto revisions = read_rewritten_records<MathRevision>(
      connection, "SELECT data FROM mathematics WHERE notebook_id=?1 ORDER BY ordinal,rowid", notebook_id,
      parse_math_revision, wire_write_math_revision_value);
  if (!revisions) return std::unexpected(std::move(revisions.error()));
  document["mathRevisions"] = std::move(*revisions);
  auto messages = store_read_notebook_messages(connection, notebook_id);
  if (!messages) return std::unexpected(std::move(messages.error()));
  nlohmann::json written = nlohmann::json::array();
  for (const auto& message : *messages) written.push_back(wire_write_tutor_message_value(message));
  document["messages"] = std::move(written);
  return {};
}

// The text columns of the tables that keep rows by notebook, table by table.
constexpr std::string_view kNotebookTextColumnsSql =
    "SELECT m.name,p.name FROM sqlite_schema m JOIN pragma_table_info(m.name) p WHERE m.type='table' AND "
    "m.name<>'commands' AND upper(p.type)='TEXT' AND EXISTS(SELECT 1 FROM pragma_table_info(m.name) k WHERE "
    "k.name='notebook_id') ORDER BY m.name,p.cid";

}  // namespace

// Sums the bytes of the TEXT columns of each table that has a notebook_id column, except
// `commands`. The tables are found in the schema at run time, so a new one is counted without a
// change here, while columns declared with another type are not counted.
Result<std::uint64_t> store_measure_notebook_records(StoreConnection& connection, std::string_view notebook_id) {
  auto query = store_prepare(connection, kNotebookTextColumnsSql);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto columns = store_query_all<std::string, std::string>(*query);
  if (!columns) return std::unexpected(storage_error_to_app_error(std::move(columns.error())));
  std::uint64_t bytes = 0;
  // The loop header has no step: the inner loop advances `at`, by at least one, since the first
  // column matches its own table. It relies on the query's ORDER BY m.name to keep a table's
  // columns together.
  for (std::size_t at = 0; at < columns->size();) {
    const std::string& table = std::get<0>((*columns)[at]);
    // Names come from the store's own schema, quoted all the same.
    std::string sum;
    for (; at < columns->size() && std::get<0>((*columns)[at]) == table; ++at) {
      if (!sum.empty()) sum += '+';
      // The cast makes length count bytes, where text would be counted in characters: "é" is 2,
      // not 1. A null column counts 0; without IFNULL it would make the row's whole sum null, and
      // SUM would skip the row.
      sum += "IFNULL(length(CAST(" + sql_quote_identifier(std::get<1>((*columns)[at])) + " AS BLOB)),0)";
    }
    // SUM over no rows is null, so COALESCE turns a table without rows of this notebook into 0.
    // Identifiers cannot be bound as parameters, which is why they are quoted into the text.
    auto total = store_query_value<std::int64_t>(
        connection, "SELECT COALESCE(SUM(" + sum + "),0) FROM " + sql_quote_identifier(table) + " WHERE notebook_id=?1",
        {notebook_id});
    if (!total) return std::unexpected(storage_error_to_app_error(std::move(total.error())));
    bytes += static_cast<std::uint64_t>(*total);
  }
  return bytes;
}

Result<nlohmann::json> build_math_input_origin_entry(std::string math_id, std::string_view data) {
  // The stored text goes in as a JSON value, not as a string holding JSON, so text that does not
  // parse fails the entry.
  auto origin = parse_stored_json(data);
  if (!origin) return std::unexpected(std::move(origin.error()));
  return nlohmann::json{{"mathRevisionId", std::move(math_id)}, {"origin", std::move(*origin)}};
}

Result<nlohmann::json> build_math_result_entry(std::string math_id, std::string_view result_json,
                                               const std::optional<std::string>& evaluation_json) {
  auto result = parse_stored_json(result_json);
  if (!result) return std::unexpected(std::move(result.error()));
  nlohmann::json evaluation;  // null: the revision has no evaluation
  // An absent evaluation is still written, as null, so each entry has the same three keys.
  if (evaluation_json) {
    auto parsed = parse_stored_json(*evaluation_json);
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    evaluation = std::move(*parsed);
  }
  return nlohmann::json{
      {"evaluation", std::move(evaluation)}, {"mathRevisionId", std::move(math_id)}, {"result", std::move(*result)}};
}

Result<void> store_read_editing_export(StoreConnection& connection, std::string_view notebook_id,
                                       nlohmann::json& document) {
  constexpr JsonRowsKey kVersionRecords[] = {
      {"draftVersions", "SELECT data FROM draft_versions WHERE notebook_id=?1 ORDER BY rowid"},
      {"questionDraftVersions", "SELECT data FROM question_draft_versions WHERE notebook_id=?1 ORDER BY rowid"},
      {"actions", "SELECT data FROM notebook_actions WHERE notebook_id=?1 ORDER BY rowid"},
  };
  if (auto added = store_add_json_rows(connection, notebook_id, kVersionRecords, document); !added) return added;

  auto origins = read_rows<std::string, std::string>(
      connection, "SELECT math_id,data FROM math_input_origins WHERE notebook_id=?1 ORDER BY rowid", notebook_id);
  if (!origins) return std::unexpected(std::move(origins.error()));
  nlohmann::json origin_entries = nlohmann::json::array();
  // Not const, so that math_id can be moved out; `data` is only read.
  for (auto& [math_id, data] : *origins) {
    auto entry = build_math_input_origin_entry(std::move(math_id), data);
    if (!entry) return std::unexpected(std::move(entry.error()));
    origin_entries.push_back(std::move(*entry));
  }
  document["mathInputOrigins"] = std::move(origin_entries);

  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  document["currentDraft"] = wire_write_draft_version_value(*draft);
  auto question = store_read_current_question(connection, notebook_id);
  if (!question) return std::unexpected(std::move(question.error()));
  document["currentQuestionDraft"] = wire_write_question_draft_version_value(*question);
  auto editing = store_read_editing_view(connection, notebook_id);
  if (!editing) return std::unexpected(std::move(editing.error()));
  document["editing"] = wire_write_editing_head_value(*editing);

  auto position = store_read_editing_head(connection, notebook_id);
  if (!position) return std::unexpected(std::move(position.error()));
  // Null rather than a missing key when the notebook has no head action.
  document["actionHead"] = position->head_action_id ? nlohmann::json(*position->head_action_id) : nlohmann::json();
  document["redoFrames"] = wire_write_redo_frame_list_value(position->redo);

  auto extent = store_read_paper_extent(connection, notebook_id);
  if (!extent) return std::unexpected(std::move(extent.error()));
  document["paperExtent"] = wire_write_surface_value(*extent);

  // The rows are tied to the notebook through mathematics, and evaluation_json is read as optional
  // so that a null column is not an error.
  auto results = read_rows<std::string, std::string, std::optional<std::string>>(
      connection,
      "SELECT r.math_id,r.result_json,r.evaluation_json FROM math_results r JOIN mathematics m ON m.id=r.math_id "
      "WHERE m.notebook_id=?1",
      notebook_id);
  if (!results) return std::unexpected(std::move(results.error()));
  nlohmann::json result_entries = nlohmann::json::array();
  for (auto& [math_id, result_json, evaluation_json] : *results) {
    auto entry = build_math_result_entry(std::move(math_id), result_json, evaluation_json);
    if (!entry) return std::unexpected(std::move(entry.error()));
    result_entries.push_back(std::move(*entry));
  }
  document["mathResults"] = std::move(result_entries);

  // json(...) embeds the stored text as a JSON value; without it json_object would write a quoted
  // string. Text that is not valid JSON makes SQLite fail the query. tutor_contexts and
  // message_metadata are reached through the request or message that belongs to the notebook.
  constexpr JsonRowsKey kRowObjects[] = {
      {"requests",
       "SELECT json_object('id',id,'kind',kind,'sourceRevisionId',source_id,'mathRevisionId',math_id,'status',status,"
       "'metadata',json(metadata)) FROM requests WHERE notebook_id=?1 ORDER BY rowid"},
      {"tutorContexts",
       "SELECT json_object('requestId',c.request_id,'context',json(c.data)) FROM tutor_contexts c JOIN requests r ON "
       "r.id=c.request_id WHERE r.notebook_id=?1"},
      {"messageMetadata",
       "SELECT json_object('messageId',m.message_id,'metadata',json(m.data)) FROM message_metadata m JOIN messages t "
       "ON t.id=m.message_id WHERE t.notebook_id=?1"},
  };
  return store_add_json_rows(connection, notebook_id, kRowObjects, document);
}

Result<nlohmann::json> store_read_notebook_export(StoreConnection& connection, std::string_view notebook_id) {
  // Read first, so a notebook that cannot be read is reported before any measuring. This function
  // opens no transaction of its own: the reads that follow agree with each other only if the
  // caller lets no write come between them.
  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  auto stored = store_measure_notebook_records(connection, notebook_id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  auto lists = measure_whole_source_lists(connection, notebook_id);
  if (!lists) return std::unexpected(std::move(lists.error()));
  // The limit is on memory, estimated as a fixed number of bytes for each stored byte. Dividing
  // the limit avoids a product that could overflow. With a limit of 1000 and 10 per byte, say, 100
  // bytes pass and 101 are refused.
  if (*stored + *lists > kMaxExportDocumentMemory / kExportDocumentMemoryPerStoredByte) {
    return std::unexpected(new_app_error("export_limit", "This notebook is too large to export in one piece."));
  }
  // Two optionals are nested: the outer is empty when there is no row, the inner when the column
  // is null. Both end as an empty string in draftExpression.
  auto draft = store_query_row_if_any<std::optional<std::string>>(
      connection, "SELECT expression FROM drafts WHERE notebook_id=?1", {notebook_id});
  if (!draft) return std::unexpected(storage_error_to_app_error(std::move(draft.error())));

  nlohmann::json document = nlohmann::json::object();
  document["schemaVersion"] = kNotebookSchemaVersion;
  document["notebook"] = wire_write_notebook_value(*notebook);
  // A notebook made after expression drafts became versioned has no legacy
  // draft row; its legacy draft is empty.
  std::optional<std::string> expression = *draft ? std::move(std::get<0>(**draft)) : std::nullopt;
  document["draftExpression"] = expression.value_or(std::string());

  // From here each helper adds to the same document; on an error it is dropped with this call, so
  // a half-filled one never reaches the caller.
  if (auto added = add_core_records(connection, notebook_id, document); !added) {
    return std::unexpected(std::move(added.error()));
  }
  if (auto added = store_read_editing_export(connection, notebook_id, document); !added) {
    return std::unexpected(std::move(added.error()));
  }
  if (auto added = store_collect_page_records(connection, notebook_id, document); !added) {
    return std::unexpected(std::move(added.error()));
  }
  if (auto added = store_export_guides(connection, notebook_id, document); !added) {
    return std::unexpected(std::move(added.error()));
  }
  if (auto added = store_read_domain_export(connection, notebook_id, document); !added) {
    return std::unexpected(std::move(added.error()));
  }
  return document;
}

}  // namespace kelvra::app
