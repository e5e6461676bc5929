#include "app/store/notebook_opening.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "app/store/guide_store.h"
#include "app/store/ink.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/view_investigation.h"
#include "app/store/view_math.h"
#include "app/store/view_states.h"
#include "core/json/member.h"
#include "core/probability/names.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app {

namespace {

// A current_math_id whose row is missing reads as no current mathematics,
// not as a failure: the view still opens.
Result<std::optional<MathRevision>> read_current_math(StoreConnection& connection, std::string_view notebook_id,
                                                      const std::optional<std::string>& math_id) {
  auto row = store_query_row_if_any<std::string>(connection, "SELECT data FROM mathematics WHERE notebook_id=?1 AND id=?2",
                                                 {notebook_id, math_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::optional<MathRevision>();
  auto revision = parse_math_revision(std::get<0>(**row));
  if (!revision) return std::unexpected(std::move(revision.error()));
  return std::optional<MathRevision>(std::move(*revision));
}

Result<std::optional<Candidate>> read_latest_candidate(StoreConnection& connection, std::string_view notebook_id,
                                                       std::string_view source_id) {
  auto row = store_query_row_if_any<std::string>(
      connection, "SELECT data FROM candidates WHERE notebook_id=?1 AND source_id=?2 ORDER BY ordinal DESC LIMIT 1",
      {notebook_id, source_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::optional<Candidate>();
  auto candidate = parse_candidate(std::get<0>(**row));
  if (!candidate) return std::unexpected(std::move(candidate.error()));
  return std::optional<Candidate>(std::move(*candidate));
}

Result<std::optional<std::string>> read_optional_text(StoreConnection& connection, std::string_view sql,
                                                      std::string_view notebook_id) {
  auto row = store_query_row_if_any<std::optional<std::string>>(connection, sql, {notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::optional<std::string>();
  return std::get<0>(**row);
}

Result<std::vector<std::string>> read_ids(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  auto query = store_prepare(connection, sql);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto ids = store_query_column<std::string>(*query, params);
  if (!ids) return std::unexpected(storage_error_to_app_error(std::move(ids.error())));
  return std::move(*ids);
}

// A data item: its meaning's payload is a data investigation.
bool is_data_item(const Item& item) {
  if (!item.meaning) return false;
  const std::string* kind = core::json_text_member(core::json_member_or_null(*item.meaning, "payload"), "kind");
  return kind != nullptr && *kind == "dataInvestigation";
}

// The list shows what the notebook is about: the selected item of its math
// document when it has one, else nothing more than its item's own text.
Result<nlohmann::json> selected_item_expression(StoreConnection& connection, std::string_view notebook_id,
                                                const nlohmann::json& view) {
  auto document = view.find("document");
  if (document == view.end() || !document->is_object()) return nlohmann::json(nullptr);
  auto items = document->find("items");
  if (items == document->end() || !items->is_array()) return nlohmann::json(nullptr);
  auto selected_id = view.find("selectedItemId");
  const nlohmann::json selected = selected_id == view.end() ? nlohmann::json(nullptr) : *selected_id;
  for (const auto& entry : *items) {
    auto item_id = entry.is_object() ? entry.find("itemId") : entry.end();
    const nlohmann::json entry_id = entry.is_object() && item_id != entry.end() ? *item_id : nlohmann::json(nullptr);
    if (entry_id != selected) continue;
    auto version_id = entry.is_object() ? entry.find("versionId") : entry.end();
    if (!entry.is_object() || version_id == entry.end() || !version_id->is_string()) return nlohmann::json(nullptr);
    auto item = store_read_math_item(connection, "math_items", notebook_id, version_id->get<std::string>());
    if (!item) return std::unexpected(std::move(item.error()));
    // A data item's authored text is its dataset's name: it is listed as a
    // name, as the probability and counting models show theirs, not set as
    // letters of a formula. A counting item is listed by its specification's
    // name once the counting reader exists; until then (and whenever that
    // read fails) by its authored text.
    if (is_data_item(*item)) return nlohmann::json(core::latex_text_of_name(item->authored_text));
    return nlohmann::json(item->authored_text);
  }
  return nlohmann::json(nullptr);
}

}  // namespace

Result<OpenNotebookView> store_open_notebook(StoreConnection& connection, std::string_view notebook_id,
                                             const std::optional<std::string>& before_message_id,
                                             const std::optional<std::string>& before_revision_id) {
  if (auto valid = validate_record_id(notebook_id); !valid) return std::unexpected(std::move(valid.error()));
  return store_read_open_view(connection, notebook_id, before_message_id, before_revision_id);
}

namespace {

// The math view as `read_math` assembles it and the latest review batch's
// id, into `view`.
Result<void> read_math_parts(StoreConnection& connection, std::string_view notebook_id,
                             Result<std::optional<nlohmann::json>> (*read_math)(StoreConnection&, std::string_view),
                             OpenNotebookView& view) {
  auto math_document = read_math(connection, notebook_id);
  if (!math_document) return std::unexpected(std::move(math_document.error()));
  view.math_document = math_document->value_or(nullptr);
  auto batch = read_optional_text(
      connection, "SELECT id FROM math_review_batches WHERE notebook_id=?1 ORDER BY rowid DESC LIMIT 1", notebook_id);
  if (!batch) return std::unexpected(std::move(batch.error()));
  view.math_review_batch_id = std::move(*batch);
  return {};
}

}  // namespace

Result<OpenNotebookView> store_read_open_view(StoreConnection& connection, std::string_view notebook_id,
                                              const std::optional<std::string>& before_message_id,
                                              const std::optional<std::string>& before_revision_id) {
  OpenNotebookView view;
  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  view.notebook = std::move(*notebook);

  auto source = store_read_current_source(connection, notebook_id);
  if (!source) return std::unexpected(std::move(source.error()));
  view.source_revision = std::move(*source);

  auto math = read_current_math(connection, notebook_id, view.notebook.current_math_revision_id);
  if (!math) return std::unexpected(std::move(math.error()));
  view.math_revision = std::move(*math);
  std::optional<std::string> math_id;
  if (view.math_revision) math_id = view.math_revision->id;

  auto stored = store_load_math_result(connection, math_id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  if (*stored) {
    view.result = std::move((*stored)->result);
    view.evaluation = std::move((*stored)->evaluation);
  }

  auto candidate = read_latest_candidate(connection, notebook_id, view.source_revision.id);
  if (!candidate) return std::unexpected(std::move(candidate.error()));
  view.candidate = std::move(*candidate);

  auto current_attempt = store_read_recognition_attempt(connection, notebook_id, view.source_revision.id);
  if (!current_attempt) return std::unexpected(std::move(current_attempt.error()));
  view.recognition.current_source_attempt = std::move(*current_attempt);
  auto active_attempt = store_read_recognition_attempt(connection, notebook_id, std::nullopt);
  if (!active_attempt) return std::unexpected(std::move(active_attempt.error()));
  view.recognition.active_attempt = std::move(*active_attempt);

  auto messages = store_read_message_history_page(connection, notebook_id, before_message_id);
  if (!messages) return std::unexpected(std::move(messages.error()));
  view.messages = std::move(messages->records);
  view.messages_has_more = messages->has_more;
  auto history = store_read_math_history_page(connection, notebook_id, before_revision_id);
  if (!history) return std::unexpected(std::move(history.error()));
  view.history = std::move(history->records);
  view.history_has_more = history->has_more;

  auto draft_expression =
      read_optional_text(connection, "SELECT expression FROM drafts WHERE notebook_id=?1", notebook_id);
  if (!draft_expression) return std::unexpected(std::move(draft_expression.error()));
  view.draft_expression = draft_expression->value_or("");

  auto strokes = store_read_strokes_by_id(connection, notebook_id, view.source_revision.active_stroke_ids);
  if (!strokes) return std::unexpected(std::move(strokes.error()));
  view.strokes = std::move(*strokes);

  std::vector<std::string> message_ids;
  message_ids.reserve(view.messages.size());
  for (const auto& message : view.messages) message_ids.push_back(message.id);
  auto guides = store_list_guide_summaries(connection, notebook_id, message_ids);
  if (!guides) return std::unexpected(std::move(guides.error()));
  view.guides = std::move(*guides);
  auto guide_view = store_read_guide_position(connection, notebook_id);
  if (!guide_view) return std::unexpected(std::move(guide_view.error()));
  view.guide_view = std::move(*guide_view);

  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  view.draft = std::move(*draft);
  auto question = store_read_current_question(connection, notebook_id);
  if (!question) return std::unexpected(std::move(question.error()));
  view.question_draft = std::move(*question);
  auto editing = store_read_editing_view(connection, notebook_id);
  if (!editing) return std::unexpected(std::move(editing.error()));
  view.editing = std::move(*editing);
  auto origin = store_read_math_input_origin(connection, math_id);
  if (!origin) return std::unexpected(std::move(origin.error()));
  view.math_origin = std::move(*origin);
  auto extent = store_read_paper_extent(connection, notebook_id);
  if (!extent) return std::unexpected(std::move(extent.error()));
  view.paper_extent = *extent;

  auto pages = store_read_pages_state(connection, notebook_id);
  if (!pages) return std::unexpected(std::move(pages.error()));
  view.pages = std::move(*pages);
  if (auto math = read_math_parts(connection, notebook_id, &store_read_math_view, view); !math) {
    return std::unexpected(std::move(math.error()));
  }
  return view;
}

Result<std::vector<NotebookSummary>> store_list_notebooks(StoreConnection& connection) {
  return store_read_all_notebooks(connection);
}

Result<bool> store_has_notebooks(StoreConnection& connection) {
  auto found = store_query_value<bool>(connection, "SELECT EXISTS(SELECT 1 FROM notebooks)");
  if (!found) return std::unexpected(storage_error_to_app_error(std::move(found.error())));
  return *found;
}

Result<bool> store_holds_notebook(StoreConnection& connection, std::string_view notebook_id) {
  auto found =
      store_query_value<bool>(connection, "SELECT EXISTS(SELECT 1 FROM notebooks WHERE id=?1)", {std::string(notebook_id)});
  if (!found) return std::unexpected(storage_error_to_app_error(std::move(found.error())));
  return *found;
}

Result<nlohmann::json> store_list_notebook_summaries(StoreConnection& connection, std::uint64_t limit,
                                                     const std::optional<std::string>& before_updated_at) {
  const std::int64_t page_size = static_cast<std::int64_t>(std::clamp<std::uint64_t>(limit, 1, kNotebookSummaryPageMax));
  auto ids = read_ids(connection,
                      "SELECT id FROM notebooks WHERE (?1 IS NULL OR updated_at<?1) ORDER BY updated_at DESC,id "
                      "LIMIT ?2",
                      {before_updated_at, page_size});
  if (!ids) return std::unexpected(std::move(ids.error()));
  nlohmann::json summaries = nlohmann::json::array();
  for (const auto& id : *ids) {
    auto summary = build_notebook_summary(connection, id);
    if (!summary) return std::unexpected(std::move(summary.error()));
    summaries.push_back(std::move(*summary));
  }
  return summaries;
}

Result<nlohmann::json> build_notebook_summary(StoreConnection& connection, std::string_view notebook_id) {
  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  auto view = store_read_math_view(connection, notebook_id);
  if (!view) return std::unexpected(std::move(view.error()));
  std::optional<MathRevision> revision;
  if (notebook->current_math_revision_id) {
    auto read = store_read_math_revision(connection, "mathematics", notebook_id, *notebook->current_math_revision_id);
    if (!read) return std::unexpected(std::move(read.error()));
    revision = std::move(*read);
  }
  auto excerpt = read_optional_text(
      connection,
      "SELECT substr(json_extract(data,'$.text'),1,180) FROM messages WHERE notebook_id=?1 AND "
      "json_extract(data,'$.role')='user' AND length(trim(json_extract(data,'$.text')))>0 ORDER BY ordinal DESC "
      "LIMIT 1",
      notebook_id);
  if (!excerpt) return std::unexpected(std::move(excerpt.error()));

  nlohmann::json summary = nlohmann::json::object();
  summary["notebook"] = wire_write_notebook_value(*notebook);
  summary["expression"] = nullptr;
  summary["parameter"] = nullptr;
  summary["evaluationArgument"] = nullptr;
  if (*view) {
    auto expression = selected_item_expression(connection, notebook_id, **view);
    if (!expression) return std::unexpected(std::move(expression.error()));
    summary["expression"] = std::move(*expression);
  } else if (revision) {
    summary["expression"] = revision->expression;
    summary["parameter"] = core::wire_write_rational_value(revision->parameter);
    if (revision->evaluation_argument) {
      summary["evaluationArgument"] = core::wire_write_rational_value(*revision->evaluation_argument);
    }
  }
  summary["questionExcerpt"] = excerpt->value_or("");
  return summary;
}

}  // namespace kelvra::app
