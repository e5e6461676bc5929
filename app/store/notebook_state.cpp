/*
 * Reads a notebook's current state from SQLite and answers it as typed values, looking first at
 * what the connection already keeps. Most readers build a key from the notebook id, look for a
 * kept value, and otherwise query, decode and keep the result together with the names of the
 * tables it came from. The two writers, which raise the revision and save a source, keep the new
 * state again after their write so that the next read finds it. The selection reader sits on top
 * and gathers the ids of the current records through the other readers. A failed statement becomes
 * a storage error, while stored text or numbers that do not decode become invalid data.
 */
#include "app/store/notebook_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "app/document/ids.h"
#include "app/json/stored_readers.h"
#include "app/store/guide_store.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/source_revisions.h"
#include "app/store/view_common.h"
#include "app/store/view_states.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// Rows are decoded by position, so the columns must stay in the order of NotebookRow and of the
// type lists given to the query functions. kSelectAllNotebooks repeats the same list for the same
// reason.
constexpr std::string_view kSelectNotebook =
    "SELECT id,title,revision,current_math_id,updated_at,notation FROM notebooks WHERE id=?1";
// The stamp is UTC text of the form YYYY-MM-DDTHH:MM:SS.SSSZ. Its fields have fixed widths and run
// from largest to smallest, so sorting these stamps as text, as kSelectAllNotebooks does, also
// sorts them by time.
constexpr std::string_view kRaiseRevision =
    "UPDATE notebooks SET revision=?1,updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?2";
// Without the second sort key, notebooks stamped within the same millisecond could change places
// from one call to the next.
constexpr std::string_view kSelectAllNotebooks =
    "SELECT id,title,revision,current_math_id,updated_at,notation FROM notebooks ORDER BY updated_at DESC,id";
// A notebook that does not exist, one with no current source, and one naming a source that is not
// stored all give no row here, so the caller cannot tell them apart.
constexpr std::string_view kSelectCurrentSource =
    "SELECT s.id FROM sources s JOIN notebooks n ON n.current_source_id=s.id WHERE n.id=?1";
constexpr std::string_view kSelectPaperExtent = "SELECT width,height FROM paper_extents WHERE notebook_id=?1";
// The head table holds just the id of the current version and the text lives in draft_versions, so
// a change to either table can change the answer.
constexpr std::string_view kSelectCurrentDraft =
    "SELECT d.data FROM draft_versions d JOIN current_drafts h ON h.draft_id=d.id WHERE h.notebook_id=?1";
constexpr std::string_view kSelectCurrentQuestion =
    "SELECT d.data FROM question_draft_versions d JOIN current_questions h ON h.draft_id=d.id WHERE "
    "h.notebook_id=?1";
constexpr std::string_view kSelectEditingHead = "SELECT head_id,redo FROM editing_heads WHERE notebook_id=?1";
constexpr std::string_view kSelectMathResult = "SELECT result_json,evaluation_json FROM math_results WHERE math_id=?1";
constexpr std::string_view kSelectMathInputOrigin = "SELECT data FROM math_input_origins WHERE math_id=?1";
// Takes the source's latest request by rowid, which SQLite by default sets above the largest one
// in the table, so no time stamps are compared. The status is left out of the condition: a failed
// request inserted after a pending one is the one answered.
constexpr std::string_view kSelectAttemptOfSource =
    "SELECT id,source_id,status,metadata FROM requests\n"
    "WHERE notebook_id=?1 AND kind='recognition' AND source_id=?2\n"
    "ORDER BY rowid DESC LIMIT 1";
// No source is named in the condition, so the pending request found may belong to a source that is
// no longer the current one.
constexpr std::string_view kSelectPendingAttempt =
    "SELECT id,source_id,status,metadata FROM requests\n"
    "WHERE notebook_id=?1 AND kind='recognition' AND status=?2\n"
    "ORDER BY rowid DESC LIMIT 1";

// Used both when the select finds no row and when the update changes none, so a caller sees the
// same error for a missing notebook on either path.
AppError notebook_unavailable_error() { return new_app_error("not_found", "This notebook is unavailable."); }

// The `data` text a head row names; a missing head is a storage failure.
Result<std::string> read_required_text(StoreConnection& connection, std::string_view sql,
                                       std::string_view notebook_id) {
  // The notebook id is the one parameter bound, so a statement passed here must use ?1 for it and
  // nothing else.
  auto text = store_query_value<std::string>(connection, sql, {notebook_id});
  if (!text) return std::unexpected(storage_error_to_app_error(std::move(text.error())));
  return std::move(*text);
}

}  // namespace

namespace {

using NotebookRow = std::tuple<std::string, std::string, std::int64_t, std::optional<std::string>, std::string,
                               std::string>;

// Takes the row by value and moves its strings into the summary, so callers hand over a row they
// no longer need. Fields that no column covers, such as the schema version, keep the value
// NotebookSummary gives them.
Result<NotebookSummary> summary_of_row(NotebookRow row) {
  auto& [id, title, revision, current_math_id, updated_at, notation] = row;
  // Revisions only ever count up from 1; a negative one was written by
  // something other than this store.
  if (revision < 0) return std::unexpected(invalid_data_error());
  NotebookSummary summary;
  summary.id = std::move(id);
  summary.title = std::move(title);
  // The check above is what makes this cast keep the value: -1 would otherwise turn into
  // 18446744073709551615. Zero passes.
  summary.revision = static_cast<std::uint64_t>(revision);
  summary.current_math_revision_id = std::move(current_math_id);
  summary.updated_at = std::move(updated_at);
  summary.notation = std::move(notation);
  return summary;
}

}  // namespace

namespace {

// The reader and the keeper both go through this function, because a value kept under a
// differently built key would not be found again.
std::string notebook_key(std::string_view notebook_id) { return store_kept_key("notebook", notebook_id); }
std::string current_source_key(std::string_view notebook_id) {
  return store_kept_key("current source", notebook_id);
}

// Keeps a copy of its own, so the caller may go on to change or move from its summary.
void keep_notebook(StoreConnection& connection, const NotebookSummary& notebook) {
  store_keep_read(connection, {"notebooks"}, notebook_key(notebook.id),
                  std::make_shared<const NotebookSummary>(notebook));
}

// The current source is found through its notebook's row.
void keep_current_source(StoreConnection& connection, std::string_view notebook_id,
                         std::shared_ptr<const ResolvedSource> source) {
  // Both tables are named because either can change the answer: the notebooks row says which
  // source is current, and the sources row holds what it contains.
  store_keep_read(connection, {"sources", "notebooks"}, current_source_key(notebook_id), std::move(source));
}

// The one notebook row that `sql` answers.
Result<NotebookSummary> notebook_by(StoreConnection& connection, std::string_view sql, const SqlParams& params) {
  auto row = store_query_row_if_any<std::string, std::string, std::int64_t, std::optional<std::string>, std::string,
                                    std::string>(connection, sql, params);
  // Two kinds of miss are told apart here. An outer failure means the statement did not run
  // properly, while an empty inner value means it ran and no notebook has this id.
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::unexpected(notebook_unavailable_error());
  return summary_of_row(std::move(**row));
}

}  // namespace

Result<NotebookSummary> store_read_notebook(StoreConnection& connection, std::string_view notebook_id) {
  if (auto kept = store_find_unchanged_as<NotebookSummary>(connection, notebook_key(notebook_id))) return *kept;
  auto notebook = notebook_by(connection, kSelectNotebook, {notebook_id});
  // Only a notebook that was found is kept. A miss leaves nothing behind, so a notebook created
  // later under this id is found by the next read.
  if (notebook) keep_notebook(connection, *notebook);
  return notebook;
}

// The order of steps matters. The kept source is looked up first, because it is tied to the
// notebooks table that the update writes. The row is then read back, since the database computes
// updated_at itself, and both values are kept again. The revision is written as given, without
// comparing it to the stored one, so the caller has to work out the new number.
Result<NotebookSummary> store_raise_notebook_revision(StoreConnection& connection, std::string_view notebook_id,
                                                      std::int64_t revision) {
  // The raise changes no column the current source is found by: a current
  // source kept before it is still the current source after it.
  auto source = store_find_unchanged_as<ResolvedSource>(connection, current_source_key(notebook_id));
  auto changed = store_execute(connection, kRaiseRevision, {revision, notebook_id});
  if (!changed) return std::unexpected(storage_error_to_app_error(std::move(changed.error())));
  // An update that matches no row still succeeds in SQL, so the count of changed rows is what
  // reveals a missing notebook.
  if (*changed == 0) return std::unexpected(notebook_unavailable_error());
  // Queries directly instead of going through store_read_notebook, so that the answer comes from
  // the row just written and not from a kept summary.
  auto raised = notebook_by(connection, kSelectNotebook, {notebook_id});
  if (!raised) return raised;
  keep_notebook(connection, *raised);
  // The pointer is null when no source was kept before the raise. Nothing is lost then: the next
  // reader resolves the source from the tables.
  if (source) keep_current_source(connection, notebook_id, std::move(source));
  return raised;
}

// Neither looks for kept notebooks nor keeps the ones it reads. A table without rows gives an
// empty list, not an error.
Result<std::vector<NotebookSummary>> store_read_all_notebooks(StoreConnection& connection) {
  // One statement for the whole list: a statement per notebook would take
  // and release the database's read lock once per notebook.
  auto rows = store_query_rows(connection, kSelectAllNotebooks);
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  std::vector<NotebookSummary> notebooks;
  notebooks.reserve(rows->size());
  for (std::size_t i = 0; i < rows->size(); ++i) {
    auto row = decode_row<std::string, std::string, std::int64_t, std::optional<std::string>, std::string,
                          std::string>(rows->row(i));
    if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
    auto summary = summary_of_row(std::move(*row));
    // One bad row fails the whole call. With ten notebooks of which one has revision -1, the
    // caller gets invalid data and not a list of nine.
    if (!summary) return std::unexpected(std::move(summary.error()));
    notebooks.push_back(std::move(*summary));
  }
  return notebooks;
}

// On a miss this takes two steps: the head query gives the source's id, then store_resolve_source
// turns that id into the full source. The answer shares ownership of a constant object, so a
// caller can hold it after the connection has moved on to a newer source.
Result<std::shared_ptr<const ResolvedSource>> store_read_current_resolved_source(StoreConnection& connection,
                                                                                std::string_view notebook_id) {
  if (auto kept = store_find_unchanged_as<ResolvedSource>(connection, current_source_key(notebook_id))) return kept;
  // This query never looks at the notebook row on its own, so an unknown notebook is reported as a
  // storage failure here and not as not_found.
  auto id = read_required_text(connection, kSelectCurrentSource, notebook_id);
  if (!id) return std::unexpected(std::move(id.error()));
  auto source = store_resolve_source(connection, notebook_id, *id);
  if (source) keep_current_source(connection, notebook_id, *source);
  return source;
}

Result<SourceRevision> store_read_current_source(StoreConnection& connection, std::string_view notebook_id) {
  auto source = store_read_current_resolved_source(connection, notebook_id);
  if (!source) return std::unexpected(std::move(source.error()));
  // Copies the revision with its whole stroke list out of the shared object, so the caller gets a
  // value it may change.
  return (*source)->revision;
}

// The caller passes both the complete new list and the change that leads to it, and the two must
// describe the same step, since they are not checked against each other here. If the current list
// is a, b and the change takes b out and puts it back, the lists are equal and the current source
// is answered without writing a row.
Result<std::shared_ptr<const ResolvedSource>> store_save_source_change(StoreConnection& connection,
                                                                       std::string_view notebook_id,
                                                                       std::vector<std::string> active_stroke_ids,
                                                                       const SourceListChange& change,
                                                                       std::int64_t ordinal) {
  auto current = store_read_current_resolved_source(connection, notebook_id);
  if (!current) return current;
  // A stroke taken out and put back where it was leaves the list as it is.
  if ((change.added.empty() && change.removed.empty()) || active_stroke_ids == (*current)->revision.active_stroke_ids) {
    return current;
  }
  // The list can be moved from now that the comparison above is done with it. The current source
  // goes along as the one the new revision follows.
  auto saved = store_insert_source_revision(connection, notebook_id, **current, std::move(active_stroke_ids), change,
                                            ordinal);
  // A failed insert is returned as it is, with nothing new kept.
  if (saved) keep_current_source(connection, notebook_id, *saved);
  return saved;
}

// For callers that know the new list but not how it came about: the change is worked out here
// against the current source. As in store_save_source_change, an unchanged list writes nothing.
Result<SourceRevision> store_save_source_revision(StoreConnection& connection, std::string_view notebook_id,
                                                  const std::vector<std::string>& active_stroke_ids,
                                                  std::int64_t ordinal) {
  auto current = store_read_current_resolved_source(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  const std::vector<std::string>& listed = (*current)->revision.active_stroke_ids;
  // The order of strokes is part of the source: a reordering is a change,
  // and one that no removal and appending can say is stored whole.
  if (listed == active_stroke_ids) return (*current)->revision;
  // When source_list_change finds no way to say the step as a change, the fallback pairs the whole
  // new list with the whole old one. For a current list a, b and a wanted list c, a, b it would
  // hold c, a, b and a, b.
  SourceListChange change = source_list_change(listed, active_stroke_ids)
                                .value_or(SourceListChange{active_stroke_ids, listed});
  auto saved = store_insert_source_revision(connection, notebook_id, **current, active_stroke_ids, change, ordinal);
  if (!saved) return std::unexpected(std::move(saved.error()));
  keep_current_source(connection, notebook_id, *saved);
  return (*saved)->revision;
}

// Read from the table on each call, with nothing kept. The selected columns and the Surface fields
// must both stay in the order width, height, because two doubles swapped by mistake would still
// compile.
Result<Surface> store_read_paper_extent(StoreConnection& connection, std::string_view notebook_id) {
  auto row = store_query_row<double, double>(connection, kSelectPaperExtent, {notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  return Surface{std::get<0>(*row), std::get<1>(*row)};
}

namespace {

std::string current_draft_key(std::string_view notebook_id) { return store_kept_key("current draft", notebook_id); }

void keep_current_draft(StoreConnection& connection, std::string_view notebook_id,
                        std::shared_ptr<const DraftVersion> draft) {
  // A new version row and a moved head can each change which draft is current, so the kept draft
  // is tied to both tables.
  store_keep_read(connection, {"draft_versions", "current_drafts"}, current_draft_key(notebook_id), std::move(draft));
}

}  // namespace

Result<DraftVersion> store_read_current_draft(StoreConnection& connection, std::string_view notebook_id) {
  if (auto kept = store_find_unchanged_as<DraftVersion>(connection, current_draft_key(notebook_id))) return *kept;
  auto text = read_required_text(connection, kSelectCurrentDraft, notebook_id);
  if (!text) return std::unexpected(std::move(text.error()));
  // A text that does not parse is answered as an error and not kept, so the next call reads the
  // table again.
  auto draft = parse_draft_version(*text);
  if (draft) keep_current_draft(connection, notebook_id, std::make_shared<const DraftVersion>(*draft));
  return draft;
}

// Uses the same key and tables as the read, so store_read_current_draft can answer from it. Call
// it after both the version and the head are written. The draft is not compared with the tables,
// so passing one that is not the stored head would make later reads answer the wrong draft.
void store_keep_current_draft(StoreConnection& connection, std::string_view notebook_id, const DraftVersion& draft) {
  keep_current_draft(connection, notebook_id, std::make_shared<const DraftVersion>(draft));
}

// The context row is found by the question's id, which is known only once the version text has
// been parsed, so the two queries cannot change places.
Result<QuestionDraftVersion> store_read_current_question(StoreConnection& connection, std::string_view notebook_id) {
  auto read = [&]() -> Result<QuestionDraftVersion> {
    auto text = read_required_text(connection, kSelectCurrentQuestion, notebook_id);
    if (!text) return std::unexpected(std::move(text.error()));
    auto question = parse_question_draft_version(*text);
    if (!question) return question;
    // The question_contexts row is the authority; the copy inside the version
    // text only says what the version was written with.
    auto context = store_read_question_context(connection, notebook_id, question->id);
    if (!context) return std::unexpected(std::move(context.error()));
    question->context = std::move(*context);
    return question;
  };
  // The context table is listed with the other two because a context can be stored or changed
  // while the draft text and its head stay as they are. Without it, a question kept earlier would
  // go on showing the old context.
  return store_read_kept<QuestionDraftVersion>(
      connection, {"question_draft_versions", "current_questions", "question_contexts"},
      store_kept_key("current question", notebook_id), read);
}

Result<EditingPosition> store_read_editing_head(StoreConnection& connection, std::string_view notebook_id) {
  auto read = [&]() -> Result<EditingPosition> {
    auto row =
        store_query_row<std::optional<std::string>, std::string>(connection, kSelectEditingHead, {notebook_id});
    if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
    auto& [head_id, redo_text] = *row;
    // The column is read as a plain string, so an empty stack is stored as the text [] and not as
    // NULL. The head id beside it may be NULL, which means there is nothing to undo.
    auto redo = wire_parse_redo_frame_list(redo_text);
    if (!redo) return std::unexpected(invalid_data_error());
    return EditingPosition{std::move(head_id), std::move(*redo)};
  };
  return store_read_kept<EditingPosition>(connection, {"editing_heads"}, store_kept_key("editing head", notebook_id),
                                          read);
}

namespace {

// Every answer names the actions at the undo and redo heads. An action's row
// is written once, so its summary is kept with the connection rather than
// read and parsed whole, with its frames, for every command.
std::string action_summary_key(std::string_view notebook_id, std::string_view action_id) {
  // The separator character keeps the parts from running together. Without it, notebook ab with
  // action c and notebook a with action bc would share the key ending in abc. Having the notebook
  // id in the key also keeps an action remembered for one notebook from being answered for
  // another.
  std::string key = "action summary\x1f";
  key.append(notebook_id).append(1, '\x1f').append(action_id);
  return key;
}

}  // namespace

// Reads the full action once, through the function that also refuses an action of another
// notebook, and keeps only its id and kind. The frames are dropped with the local value.
Result<ActionRef> store_read_action_summary(StoreConnection& connection, std::string_view notebook_id,
                                            std::string_view action_id) {
  std::string key = action_summary_key(notebook_id, action_id);
  if (auto kept = store_find_derived_as<ActionRef>(connection, key)) return *kept;
  auto action = store_read_notebook_action(connection, notebook_id, action_id);
  if (!action) return std::unexpected(std::move(action.error()));
  ActionRef summary{std::move(action->id), std::move(action->kind)};
  // The key is moved here because this is its last use; the lookup above needed it intact.
  store_keep_derived(connection, {"notebook_actions"}, std::move(key), std::make_shared<const ActionRef>(summary));
  return summary;
}

void store_keep_recorded_action_summary(StoreConnection& connection, std::string_view notebook_id,
                                        const ActionRef& summary) {
  // The key and the table are those used by store_read_action_summary, so the first view after a
  // new action finds its summary without parsing the stored record.
  store_keep_derived(connection, {"notebook_actions"}, action_summary_key(notebook_id, summary.id),
                     std::make_shared<const ActionRef>(summary));
}

// Combines the stored position with the two action summaries a user could undo or redo next. A
// side with no action stays empty, but an id whose action cannot be read fails the whole view.
Result<EditingHead> store_read_editing_view(StoreConnection& connection, std::string_view notebook_id) {
  auto position = store_read_editing_head(connection, notebook_id);
  if (!position) return std::unexpected(std::move(position.error()));
  EditingHead view;
  if (position->head_action_id) {
    auto undo = store_read_action_summary(connection, notebook_id, *position->head_action_id);
    if (!undo) return std::unexpected(std::move(undo.error()));
    view.undo = std::move(*undo);
  }
  if (!position->redo.empty()) {
    // Frames are stored oldest first, so the next one to redo is at the back: for a stack of a2,
    // a3 the view names a3.
    auto redo = store_read_action_summary(connection, notebook_id, position->redo.back().action_id);
    if (!redo) return std::unexpected(std::move(redo.error()));
    view.redo = std::move(*redo);
  }
  // Moved only now, because the undo branch above still reads it.
  view.head_action_id = std::move(position->head_action_id);
  return view;
}

Result<std::optional<StoredMathResult>> store_load_math_result(StoreConnection& connection,
                                                               const std::optional<std::string>& math_id) {
  // A notebook without mathematics has no id to ask for, so this answers none without running a
  // query.
  if (!math_id) return std::nullopt;
  auto row = store_query_row_if_any<std::string, std::optional<std::string>>(connection, kSelectMathResult, {*math_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::nullopt;
  const auto& [result_text, evaluation_text] = **row;
  auto result = core::wire_parse_math_result(result_text);
  if (!result) return std::unexpected(invalid_data_error());
  StoredMathResult stored{std::move(*result), std::nullopt};
  // NULL means the result was stored without an evaluation, which is a normal state. Text that is
  // present but does not parse fails the whole read, even though the result itself was good.
  if (evaluation_text) {
    auto evaluation = wire_parse_evaluation(*evaluation_text);
    if (!evaluation) return std::unexpected(invalid_data_error());
    stored.evaluation = std::move(*evaluation);
  }
  return stored;
}

Result<std::optional<InputOrigin>> store_read_math_input_origin(StoreConnection& connection,
                                                                const std::optional<std::string>& math_id) {
  if (!math_id) return std::nullopt;
  auto row = store_query_row_if_any<std::string>(connection, kSelectMathInputOrigin, {*math_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  // No row means no origin was recorded for this mathematics, which is an answer and not a
  // failure.
  if (!*row) return std::nullopt;
  auto origin = parse_stored_record<InputOrigin>(std::get<0>(**row));
  if (!origin) return std::unexpected(std::move(origin.error()));
  return std::optional<InputOrigin>(std::move(*origin));
}

Result<std::optional<RecognitionAttempt>> store_read_recognition_attempt(
    StoreConnection& connection, std::string_view notebook_id, const std::optional<std::string>& source_revision_id) {
  // Both statements select the same four columns, so the two branches give the same row type and
  // share all the decoding below.
  auto row = source_revision_id
                 ? store_query_row_if_any<std::string, std::optional<std::string>, std::string,
                                          std::optional<std::string>>(connection, kSelectAttemptOfSource,
                                                                      {notebook_id, *source_revision_id})
                 : store_query_row_if_any<std::string, std::optional<std::string>, std::string,
                                          std::optional<std::string>>(connection, kSelectPendingAttempt,
                                                                      {notebook_id, "pending"});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  if (!*row) return std::nullopt;
  auto& [request_id, source_id, status_text, metadata_text] = **row;

  // Only names the reader knows are accepted, so an unknown status in the newest row fails the
  // read and does not fall back to an older request.
  auto status = wire_read_recognition_status_name(status_text);
  if (!status) return std::unexpected(invalid_data_error());
  RecognitionAttempt attempt;
  attempt.request_id = std::move(request_id);
  // Recognition requests are always made for a source; the column is only
  // nullable because other kinds of request share the table.
  attempt.source_revision_id = std::move(source_id).value_or(std::string());
  attempt.status = *status;
  // Metadata may be absent, or present without an error in it, as for a completed request; both
  // leave the attempt's error empty. Metadata that cannot be read is invalid data.
  if (metadata_text) {
    auto error = wire_read_recognition_metadata_error(*metadata_text);
    if (!error) return std::unexpected(invalid_data_error());
    attempt.error = std::move(*error);
  }
  return std::optional<RecognitionAttempt>(std::move(attempt));
}

namespace {

std::string selection_key(std::string_view notebook_id) { return store_kept_key("notebook selection", notebook_id); }

// Runs its readers in turn and stops at the first failure. They are separate statements, so the
// ids belong to one moment only if the caller holds a transaction around them.
Result<Selection> read_notebook_selection(StoreConnection& connection, std::string_view notebook_id) {
  // The notebook row comes first so that an unknown notebook is reported as not_found. Starting
  // with a head would report the same case as a storage failure.
  auto notebook = store_read_notebook(connection, notebook_id);
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  auto geometry = store_read_geometry_view_selection(connection, notebook_id);
  if (!geometry) return std::unexpected(std::move(geometry.error()));
  auto algebra = store_read_connected_view_selection(connection, notebook_id);
  if (!algebra) return std::unexpected(std::move(algebra.error()));
  auto document = store_read_document_head(connection, notebook_id);
  if (!document) return std::unexpected(std::move(document.error()));
  auto source = store_read_current_resolved_source(connection, notebook_id);
  if (!source) return std::unexpected(std::move(source.error()));
  auto draft = store_read_current_draft(connection, notebook_id);
  if (!draft) return std::unexpected(std::move(draft.error()));
  auto collection = store_read_page_collection(connection, notebook_id);
  if (!collection) return std::unexpected(std::move(collection.error()));
  auto review = store_read_page_review_state(connection, notebook_id);
  if (!review) return std::unexpected(std::move(review.error()));

  // Filled in only after the last read has succeeded, so a selection with some heads missing is
  // never answered.
  Selection selection;
  selection.geometry_selection = std::move(*geometry);
  selection.connected_selection = std::move(*algebra);
  selection.document_revision_id = std::move(*document);
  // Copied, not moved, because the source is shared with the connection and is constant.
  selection.source_revision_id = (*source)->revision.id;
  selection.math_revision_id = std::move(notebook->current_math_revision_id);
  selection.draft_version_id = std::move(draft->id);
  selection.page_collection_revision_id = std::move(collection->id);
  selection.page_review_state_id = std::move(review->id);
  return selection;
}

}  // namespace

Result<Selection> store_read_notebook_selection(StoreConnection& connection, std::string_view notebook_id) {
  if (auto kept = store_find_unchanged_as<Selection>(connection, selection_key(notebook_id))) return *kept;
  auto selection = read_notebook_selection(connection, notebook_id);
  if (!selection) return selection;
  store_keep_notebook_selection(connection, notebook_id, *selection);
  return selection;
}

void store_keep_notebook_selection(StoreConnection& connection, std::string_view notebook_id,
                                   const Selection& selection) {
  // Unlike the other keepers here, this names no tables. The selection draws on many of them, so
  // it counts only while nothing in the store has changed. A caller that writes afterwards has to
  // keep it again.
  store_keep_unchanged(connection, selection_key(notebook_id), std::make_shared<const Selection>(selection));
}

}  // namespace kelvra::app
