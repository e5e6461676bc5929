/*
 * Handles the four draft commands and, beneath them, the store operations that append versions,
 * move a notebook's head rows and read history back. A command handler checks the base draft,
 * works out the text with its origin or context, and passes them to a save operation with the
 * command's new revision as the ordinal. The save compares them with the current version and
 * returns that one when nothing differs, so handlers learn whether anything changed by comparing
 * ids. Expression drafts are also mirrored into the `drafts` table whenever their head moves. The
 * history page and the search for a math revision's draft read the same version rows, ordered by
 * ordinal and then by row.
 */
#include "app/store/drafts.h"

#include <array>
#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/document/draft_text.h"
#include "app/document/ids.h"
#include "app/json/draft_edit_request.h"
#include "app/store/guide_store.h"
#include "app/store/math_document_store.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/undo_redo.h"
#include "core/json/parse.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

// The values are bound by position: id, notebook id, parent id, JSON record, ordinal. No column is
// named, so the table's column order and the parameter lists at the calls have to change together.
constexpr std::string_view kInsertDraftVersion = "INSERT INTO draft_versions VALUES(?1,?2,?3,?4,?5)";
constexpr std::string_view kUpdateCurrentDraft = "UPDATE current_drafts SET draft_id=?1 WHERE notebook_id=?2";
// The first save of a notebook inserts its row and later ones replace the expression, so the
// mirror holds one row per notebook and none until its head has first been moved.
constexpr std::string_view kMirrorDraftText =
    "INSERT INTO drafts VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET expression=excluded.expression";
constexpr std::string_view kInsertQuestionVersion = "INSERT INTO question_draft_versions VALUES(?1,?2,?3,?4,?5)";
constexpr std::string_view kUpdateCurrentQuestion = "UPDATE current_questions SET draft_id=?1 WHERE notebook_id=?2";
constexpr std::string_view kInsertQuestionContext = "INSERT INTO question_contexts VALUES(?1,?2,?3)";
constexpr std::string_view kClearCurrentMath = "UPDATE notebooks SET current_math_id=NULL WHERE id=?1";
// The notebook id is part of the match, so a version of another notebook yields no row, just like
// an id that does not exist.
constexpr std::string_view kSelectHistoryCursor =
    "SELECT ordinal FROM draft_versions WHERE id=?1 AND notebook_id=?2";
// A NULL cursor switches the ordinal filter off, which gives the first page. The limit is
// kDraftHistoryPageSize plus one and has to follow that constant, because the extra row is what
// tells that an older page exists. Versions may share an ordinal, so rowid puts the later written
// one first.
constexpr std::string_view kSelectHistoryPage =
    "SELECT data FROM draft_versions WHERE notebook_id=?1 AND (?2 IS NULL OR ordinal<?2) "
    "ORDER BY ordinal DESC,rowid DESC LIMIT 101";
// Picks the latest draft saved no later than the math revision whose text and origin both match.
// Passing both origins through json() removes differences of whitespace, but the order of members
// still counts, so the bound origin has to be written the same way as the stored one.
constexpr std::string_view kSelectDraftOfMath =
    "SELECT d.data FROM draft_versions d JOIN mathematics m ON m.id=?1 WHERE d.notebook_id=?2 AND "
    "d.ordinal<=m.ordinal AND json_extract(d.data,'$.text')=?3 AND "
    "json(json_extract(d.data,'$.origin'))=json(?4) ORDER BY d.ordinal DESC,d.rowid DESC LIMIT 1";

constexpr std::string_view kDraftConflictMessage =
    "A newer draft is already saved. Keep the current text and refresh its saved version.";

// Unicode scalar values of valid UTF-8 text: every byte but a continuation
// byte starts one. Text reaching here came through the JSON reader, which
// accepts only valid UTF-8.
std::size_t scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    // The top two bits tell the bytes apart: in the two bytes C3 A9 of one accented letter, C3
    // masks to C0 and is counted, A9 masks to 80 and is not, which gives 1.
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

// Marks an origin as edited by the person; typed and legacy text have no
// recognised text to differ from.
void mark_corrected(InputOrigin& origin) {
  if (auto* ink = std::get_if<input_origin::Ink>(&origin)) ink->corrected = true;
  if (auto* pages = std::get_if<input_origin::Pages>(&origin)) pages->corrected = true;
}

// Decides what becomes of the starting origin: UserEdit keeps it but marks it corrected, Detach
// replaces it with a typed one, and AdoptCandidate builds a new ink origin from the candidate.
enum class DraftIntent { UserEdit, Detach, AdoptCandidate };

// An absent intent means an ordinary edit. The words are compared exactly, so "Detach" with a
// capital is refused and does not fall back to the default.
Result<DraftIntent> read_intent(const std::optional<std::string>& intent) {
  if (!intent || *intent == "user-edit") return DraftIntent::UserEdit;
  if (*intent == "detach") return DraftIntent::Detach;
  if (*intent == "adopt-candidate") return DraftIntent::AdoptCandidate;
  return std::unexpected(new_app_error("invalid_request", "Choose a supported draft edit intent."));
}

// save_expression_draft and recover_draft share one path; only where the
// text and the starting origin come from differs.
Result<BranchOutcome> save_or_recover_draft(CommandFrame& frame, NotebookStore& store, const ExpressionDraftEdit& edit,
                                            bool recover) {
  StoreConnection& connection = store.connection;
  const std::string& notebook_id = frame.notebook_id();

  // The current draft is needed three times: for the base check, as the default origin, and at the
  // end to tell whether a new version was made.
  auto current = store_read_current_draft(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  if (auto checked = store_check_base_draft(edit.base_draft_id, current->id); !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  std::string text;
  InputOrigin origin;
  // Recovering takes text and origin together from one stored version. The read is given the
  // notebook id, so a version of another notebook is refused here, before anything is written.
  if (recover) {
    auto version_id = require_text_member(edit.draft_version_id, "draftVersionId");
    if (!version_id) return std::unexpected(std::move(version_id.error()));
    auto version = store_read_draft_version(connection, "draft_versions", notebook_id, *version_id);
    if (!version) return std::unexpected(std::move(version.error()));
    text = std::move(version->text);
    origin = take_draft_origin(std::move(*version));
  } else {
    auto expression = require_text_member(edit.expression, "expression");
    if (!expression) return std::unexpected(std::move(expression.error()));
    text = std::move(*expression);
    // The payload may name the version whose origin the text continues, for instance when an older
    // draft was opened and edited further.
    if (edit.origin_draft_version_id) {
      auto version = store_read_draft_version(connection, "draft_versions", notebook_id, *edit.origin_draft_version_id);
      if (!version) return std::unexpected(std::move(version.error()));
      origin = take_draft_origin(std::move(*version));
    } else {
      // With no version named, the edit continues the current draft, so typing over recognised ink
      // does not lose the link to that ink.
      origin = current->origin;
    }
  }

  // Placed after both branches so that recovered text is held to the same limit. The count is of
  // characters: 1024 characters of four bytes each are 4096 bytes and still pass.
  if (scalar_count(text) > kExpressionDraftMaxChars) {
    return std::unexpected(new_app_error("invalid_request", "Keep this expression within 1024 characters."));
  }

  auto intent = read_intent(edit.intent);
  if (!intent) return std::unexpected(std::move(intent.error()));
  switch (*intent) {
    case DraftIntent::UserEdit:
      // This holds for recovering too: a recovered ink draft comes back marked as corrected even
      // when its text is the same as before, unless another intent is given.
      mark_corrected(origin);
      break;
    case DraftIntent::Detach:
      // The origin found above is dropped here, but a named origin version still had to be
      // readable in this notebook for the command to get this far.
      origin = input_origin::Typed{};
      break;
    case DraftIntent::AdoptCandidate: {
      auto candidate_id = require_text_member(edit.candidate_id, "candidateId");
      if (!candidate_id) return std::unexpected(std::move(candidate_id.error()));
      auto candidate = store_read_candidate(connection, notebook_id, *candidate_id);
      if (!candidate) return std::unexpected(std::move(candidate.error()));
      // A candidate interprets one ink source. It can be adopted only while that source is still
      // the notebook's selected one, taken as it was before this command.
      if (candidate->source_revision_id != frame.before.source_revision_id) {
        return std::unexpected(new_app_error("stale_candidate", "This interpretation belongs to earlier writing."));
      }
      // Adopting "x+1" with the text "x+1" leaves the origin uncorrected, while saving "x+2" for
      // the same candidate marks it corrected. The comparison is exact, so a difference in spacing
      // counts as well.
      const bool corrected = text != candidate->latex;
      origin = input_origin::Ink{std::move(candidate->source_revision_id), std::move(*candidate_id), corrected};
      break;
    }
  }

  auto saved = store_save_draft_version(connection, notebook_id, text, origin, frame.new_revision);
  if (!saved) return std::unexpected(std::move(saved.error()));
  BranchOutcome outcome;
  // The save hands back the current version when text and origin are equal, so an equal id means
  // that nothing was written.
  outcome.changed = saved->id != current->id;

  // A new edit ends the redo branch, as an undoable action would; adopting a
  // candidate only follows the ink and keeps it.
  if (*intent != DraftIntent::AdoptCandidate && !frame.editing_head.redo.empty()) {
    if (auto done = store_end_redo_branch(connection, notebook_id); !done) return std::unexpected(done.error());
    // Set even when the version stayed the same, because an emptied redo stack is a change of its
    // own and has to raise the revision.
    outcome.changed = true;
  }
  return outcome;
}

// The command table takes handlers of this shape, without the `recover` flag, so the flag is fixed
// here and in recover_draft.
Result<BranchOutcome> save_expression_draft(CommandFrame& frame, NotebookStore& store,
                                            const ExpressionDraftEdit& edit) {
  return save_or_recover_draft(frame, store, edit, false);
}

Result<BranchOutcome> recover_draft(CommandFrame& frame, NotebookStore& store, const ExpressionDraftEdit& edit) {
  return save_or_recover_draft(frame, store, edit, true);
}

// Follows the same steps as an expression save, but compares with the question draft already
// loaded in the frame and leaves the redo stack alone.
Result<BranchOutcome> save_question_draft(CommandFrame& frame, NotebookStore& store, const QuestionDraftEdit& edit) {
  StoreConnection& connection = store.connection;
  const std::string& notebook_id = frame.notebook_id();

  if (auto checked = store_check_base_draft(edit.base_draft_id, frame.question_draft.id); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  auto text = require_text_member(edit.text, "text");
  if (!text) return std::unexpected(std::move(text.error()));
  if (scalar_count(*text) > kQuestionDraftMaxChars) {
    return std::unexpected(new_app_error("invalid_request", "Keep the question within 6000 characters."));
  }

  // The context is settled in three steps: the one in the payload, else the one of the current
  // question, else the current mathematics.
  QuestionContext context = frame.question_draft.context.value_or(QuestionContext{question_context::Current{}});
  if (edit.context) {
    // The outer optional tells whether the payload had a context, the inner value whether it could
    // be read. An unreadable one is refused, so the question is not quietly attached to the
    // earlier context.
    if (!*edit.context) return std::unexpected(invalid_data_error());
    context = **edit.context;
  }

  // Only the refusal matters here: the question keeps the context as given.
  if (auto resolved = store_resolve_guide_step(connection, notebook_id, context); !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }

  auto saved = store_save_question_draft(connection, notebook_id, *text, frame.new_revision, context);
  if (!saved) return std::unexpected(std::move(saved.error()));
  BranchOutcome outcome;
  outcome.changed = saved->id != frame.question_draft.id;
  return outcome;
}

// Empties pages, ink, draft and mathematics one after another, then judges the result by the
// notebook's whole selection instead of by the single steps. The text is saved as a new empty
// version, so the earlier draft stays in the history.
Result<BranchOutcome> clear_thought(CommandFrame& frame, NotebookStore& store) {
  StoreConnection& connection = store.connection;
  const std::string& notebook_id = frame.notebook_id();

  if (auto done = store_clear_notebook_pages(connection, notebook_id, frame.new_revision); !done) {
    return std::unexpected(std::move(done.error()));
  }
  if (auto done = store_save_source_revision(connection, notebook_id, {}, frame.new_revision); !done) {
    return std::unexpected(std::move(done.error()));
  }
  if (auto done = store_save_draft_version(connection, notebook_id, "", input_origin::Typed{}, frame.new_revision);
      !done) {
    return std::unexpected(std::move(done.error()));
  }
  // Only the notebook's pointer is reset. The rows in `mathematics` stay, so an earlier selection
  // can still name them.
  if (auto done = store_execute_mapped(connection, kClearCurrentMath, {notebook_id}); !done) return std::unexpected(done.error());

  auto after = store_read_notebook_selection(connection, notebook_id);
  if (!after) return std::unexpected(std::move(after.error()));
  BranchOutcome outcome;
  // Read before the document review below, so this covers ink, pages, draft and mathematics. When
  // all of them were empty already, the selections are equal and nothing has changed so far.
  outcome.changed = *after != frame.before;
  outcome.action_kind = "clear";

  // Runs after the clearing, because the document's items are to be reviewed against the emptied
  // thought and not against the writing that was there before.
  if (auto done = store_review_document_sources(connection, notebook_id, true); !done) {
    return std::unexpected(std::move(done.error()));
  }
  // The refresh may move the document head on its own (a notebook whose ink,
  // pages, draft and mathematics were already empty). That move must be an
  // undoable, revision-raising change too, or the new document would sit
  // under an unchanged revision with no way back.
  if (!outcome.changed) {
    auto refreshed = store_read_notebook_selection(connection, notebook_id);
    if (!refreshed) return std::unexpected(std::move(refreshed.error()));
    outcome.changed = *refreshed != frame.before;
  }
  return outcome;
}

// The first three entries read their payload into an edit before the handler runs, and their trait
// names the draft that the answer reports, also when nothing was saved. clear_thought uses no
// payload and is entered directly.
constexpr std::array<CommandKind, 4> kDraftKinds = {{
    {"save_expression_draft", &read_payload_then<read_expression_draft_edit, save_expression_draft>,
     KindTrait::reports_draft},
    {"recover_draft", &read_payload_then<read_expression_draft_edit, recover_draft>, KindTrait::reports_draft},
    {"save_question_draft", &read_payload_then<read_question_draft_edit, save_question_draft>,
     KindTrait::reports_question_draft},
    {"clear_thought", &clear_thought},
}};

}  // namespace

namespace {

// Makes a version of the notebook's own the current draft, its stored
// `text` mirrored beside the notebook.
Result<void> point_current_draft(StoreConnection& connection, std::string_view notebook_id,
                                 std::string_view draft_id, std::string text) {
  // Being an UPDATE, this needs the notebook's row in current_drafts to exist already; without one
  // it would match nothing. The id is not checked here, so callers pass a version they have just
  // inserted or just read for this notebook.
  if (auto done = store_execute_mapped(connection, kUpdateCurrentDraft, {draft_id, notebook_id}); !done) return done;
  return store_execute_mapped(connection, kMirrorDraftText, {notebook_id, std::move(text)});
}

}  // namespace

Result<DraftVersion> store_save_draft_version(StoreConnection& connection, std::string_view notebook_id,
                                              std::string_view text, const InputOrigin& origin,
                                              std::int64_t ordinal) {
  auto current = store_read_current_draft(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  // Both parts have to match: "x^2" typed and "x^2" recognised from ink are two versions, and so
  // are two ink origins with different candidates.
  if (current->text == text && current->origin == origin) return std::move(*current);

  DraftVersion draft;
  draft.id = new_uuid_text();
  draft.notebook_id = std::string(notebook_id);
  draft.parent_id = std::move(current->id);
  draft.text = std::string(text);
  draft.origin = origin;
  // The record is turned into JSON before the first write, so a draft that cannot be written out
  // leaves no row behind.
  auto json = wire_write_draft_version_json(draft);
  if (!json) return std::unexpected(invalid_data_error());

  // The version goes in before the head moves to it, so the head does not name a row that is still
  // to come.
  if (auto done = store_execute_mapped(connection, kInsertDraftVersion,
                          {draft.id, notebook_id, draft.parent_id, std::move(*json), ordinal});
      !done) {
    return std::unexpected(std::move(done.error()));
  }
  // The version was written just now: its text is the one stored (a
  // malformed text is stored as its lossy reading), so it is not read back.
  if (auto done = point_current_draft(connection, notebook_id, draft.id, core::utf8_lossy(draft.text)); !done) {
    return std::unexpected(std::move(done.error()));
  }
  // The version reads back as written unless its text had to be stored as
  // its lossy reading.
  if (core::is_valid_utf8(draft.text)) store_keep_current_draft(connection, notebook_id, draft);
  return draft;
}

Result<void> store_switch_current_draft(StoreConnection& connection, std::string_view notebook_id,
                                        std::string_view draft_id) {
  // One read does two jobs: it refuses a version of another notebook and supplies the text for the
  // mirror. No version is appended, unlike in recover_draft, so the head can move back to an older
  // row.
  auto version = store_read_draft_version(connection, "draft_versions", notebook_id, draft_id);
  if (!version) return std::unexpected(std::move(version.error()));
  return point_current_draft(connection, notebook_id, draft_id, std::move(version->text));
}

InputOrigin take_draft_origin(DraftVersion&& draft) { return std::move(draft.origin); }

Result<void> store_check_base_draft(const std::optional<std::string>& base_draft_id, std::string_view current_id) {
  if (!base_draft_id || *base_draft_id == current_id) return {};
  return std::unexpected(new_app_error("draft_conflict", kDraftConflictMessage));
}

Result<QuestionDraftVersion> store_save_question_draft(StoreConnection& connection, std::string_view notebook_id,
                                                       std::string_view text, std::int64_t ordinal,
                                                       const QuestionContext& context) {
  auto current = store_read_current_question(connection, notebook_id);
  if (!current) return std::unexpected(std::move(current.error()));
  // A version with no context counts as being about the current mathematics. Without this default,
  // saving the first, empty question again with that context would append a needless version.
  const QuestionContext current_context =
      current->context.value_or(QuestionContext{question_context::Current{}});
  if (current->text == text && current_context == context) return std::move(*current);

  QuestionDraftVersion question;
  question.context = context;
  question.id = new_uuid_text();
  question.notebook_id = std::string(notebook_id);
  question.parent_id = std::move(current->id);
  question.text = std::string(text);
  auto json = wire_write_question_draft_version_json(question);
  if (!json) return std::unexpected(invalid_data_error());
  // Both JSON texts are ready before the three writes below begin, so a failure to write out the
  // context cannot leave a version without its context row.
  auto context_json = wire_write_question_context_json(context);
  if (!context_json) return std::unexpected(invalid_data_error());

  if (auto done = store_execute_mapped(connection, kInsertQuestionVersion,
                          {question.id, notebook_id, question.parent_id, std::move(*json), ordinal});
      !done) {
    return std::unexpected(std::move(done.error()));
  }
  if (auto done = store_execute_mapped(connection, kUpdateCurrentQuestion, {question.id, notebook_id}); !done) {
    return std::unexpected(std::move(done.error()));
  }
  // The context row is what reads trust, so it is written for `current` too.
  if (auto done = store_execute_mapped(connection, kInsertQuestionContext, {question.id, notebook_id, std::move(*context_json)});
      !done) {
    return std::unexpected(std::move(done.error()));
  }
  return question;
}

Result<nlohmann::json> store_list_draft_versions(StoreConnection& connection, std::string_view notebook_id,
                                                 const std::optional<std::string>& before_version_id) {
  std::optional<std::int64_t> cursor;
  if (before_version_id) {
    auto ordinal =
        store_query_row_if_any<std::int64_t>(connection, kSelectHistoryCursor, {*before_version_id, notebook_id});
    // Two outcomes are kept apart: a failed query is a storage error, while a query that finds no
    // row means the request named a version this notebook does not have.
    if (!ordinal) return std::unexpected(storage_error_to_app_error(std::move(ordinal.error())));
    if (!*ordinal) return std::unexpected(history_page_unavailable_error());
    cursor = std::get<0>(**ordinal);
  }

  auto query = store_prepare(connection, kSelectHistoryPage);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto rows = store_query_column<std::string>(*query, {notebook_id, cursor});
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));

  // With 101 rows read, hasMore is true and the oldest row is dropped; it comes again on the next
  // page. With exactly 100, hasMore is false and all are answered.
  const bool has_more = rows->size() > kDraftHistoryPageSize;
  if (has_more) rows->resize(kDraftHistoryPageSize);
  nlohmann::json versions = nlohmann::json::array();
  for (const std::string& text : *rows) {
    // Rows are passed on as generic JSON, so members that DraftVersion does not know are kept. A
    // single row that cannot be parsed refuses the whole page.
    auto value = core::parse_json_value(text);
    if (!value) return std::unexpected(invalid_data_error());
    versions.push_back(std::move(*value));
  }
  nlohmann::json page = nlohmann::json::object();
  page["hasMore"] = has_more;
  page["versions"] = std::move(versions);
  return page;
}

Result<MathRevisionDraft> store_find_draft_for_math(StoreConnection& connection, std::string_view notebook_id,
                                                    std::string_view math_revision_id) {
  auto revision = store_read_math_revision(connection, "mathematics", notebook_id, math_revision_id);
  if (!revision) return std::unexpected(std::move(revision.error()));
  auto stored_origin = store_read_math_input_origin(connection, std::string(math_revision_id));
  if (!stored_origin) return std::unexpected(std::move(stored_origin.error()));
  InputOrigin origin = stored_origin->value_or(InputOrigin{input_origin::LegacyUnattributed{}});
  // The accepted input is what the draft would have held. A revision with the expression "x + 1"
  // and the accepted input "x+1" is therefore matched by "x+1".
  std::string text = revision->accepted_input.value_or(revision->expression);

  auto origin_json = wire_write_input_origin_json(origin);
  if (!origin_json) return std::unexpected(invalid_data_error());
  // The text is copied into the parameters, because it is still needed below when no stored draft
  // matches.
  auto row = store_query_row_if_any<std::string>(connection, kSelectDraftOfMath,
                                                 {math_revision_id, notebook_id, text, std::move(*origin_json)});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));

  MathRevisionDraft found;
  found.revision = std::move(*revision);
  DraftVersion draft;
  if (*row) {
    auto stored = parse_draft_version(std::get<0>(**row));
    if (!stored) return std::unexpected(std::move(stored.error()));
    draft = std::move(*stored);
  } else {
    // Nothing matched, so a draft is made up in memory with a fresh id and no parent. Its id
    // already appears in the sources, so a caller that keeps the sources has to store this same
    // draft.
    draft.id = new_uuid_text();
    draft.notebook_id = std::string(notebook_id);
    draft.text = std::move(text);
    draft.origin = std::move(origin);
  }
  // The sources are taken from the draft before it may be moved into the result on the next line.
  found.sources = source_refs_of_input(draft);
  if (!*row) found.new_draft = std::move(draft);
  return found;
}

CommandKinds draft_command_kinds() { return kDraftKinds; }

}  // namespace kelvra::app
