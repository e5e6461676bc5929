/*
 * Applies one notebook command to the store inside a single transaction and answers with what
 * changed. apply_notebook_command first looks for a receipt to replay, then fills a CommandFrame
 * that carries the command through the later steps. apply_in_transaction checks the revision,
 * reads the state before, runs the branch found in the kind tables and reads the selection after.
 * build_changes compares the two selections and reads again what moved. The receipt is written
 * before the commit, so an edit and its answer are kept or lost together. create_notebook takes a
 * shorter path of its own.
 */
#include "app/store/command_applier.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/tutor_json.h"
#include "app/store/domain_commands.h"
#include "app/store/drafts.h"
#include "app/store/guide_store.h"
#include "app/store/ink.h"
#include "app/store/math_document_store.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_creation.h"
#include "app/store/notebook_state.h"
#include "app/store/notebook_views.h"
#include "app/store/page_commands.h"
#include "app/store/page_store.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/requests.h"
#include "app/store/source_revisions.h"
#include "app/store/undo_redo.h"
#include "app/store/view_investigation.h"
#include "app/store/view_math.h"
#include "app/store/view_states.h"
#include "core/wire/math_result_json.h"

namespace kelvra::app {

namespace {

// The one kind applied outside the branch groups: it makes the notebook
// that every other kind needs.
constexpr std::string_view kCreateNotebookKind = "create_notebook";

// Declared ahead because apply_page_command asks for a trait from the same tables that hold
// pointers to it.
bool has_trait(std::string_view command, KindTrait trait);

// The page kinds go to the page store with the photograph prepared before
// the transaction. A removed page and a retaken one can leave math items
// without the page versions they were read from, so after removing or
// finishing (their rows' `reviews_sources`) the document's sources are
// reviewed whatever the page store reports.
template <PageCommandPayload (*Read)(const nlohmann::json&)>
Result<BranchOutcome> apply_page_command(CommandFrame& frame, NotebookStore& store) {
  // Null when no page import was prepared. The pointer borrows from the frame's prepared inputs,
  // so it is meant for this call.
  const PreparedPageImage* image = frame.prepared.page_import ? &frame.prepared.page_import->image : nullptr;
  // Read is a template argument rather than a parameter, so that each instance has the plain
  // signature a CommandKind row can point at.
  auto applied =
      store_apply_page_command(store.connection, frame.notebook_id(), Read(frame.payload()), frame.new_revision, image);
  if (!applied) return std::unexpected(std::move(applied.error()));
  if (has_trait(frame.command, KindTrait::reviews_sources)) {
    if (auto reviewed = store_review_document_sources(store.connection, frame.notebook_id(), false); !reviewed) {
      return std::unexpected(std::move(reviewed.error()));
    }
  }
  BranchOutcome outcome;
  outcome.changed = applied->changed;
  outcome.action_kind = std::move(applied->action_kind);
  return outcome;
}

// The page kinds, each with the reader of its payload's record.
template <typename Edit>
constexpr auto kReadPageEdit = &read_page_command_payload<Edit, read_page_collection_edit>;
// A row joins a command's name, the instance that reads its payload and, where needed, a trait
// that later steps look up by name. A page kind without reports_pages still has its pages answered
// when the page collection id or the review state id moved; the trait is for kinds whose effect
// those two ids may not show.
constexpr CommandKind kPageKinds[] = {
    {"finish_page_import", &apply_page_command<kReadPageEdit<FinishPageImportEdit>>, KindTrait::reviews_sources},
    {"reorder_pages", &apply_page_command<kReadPageEdit<ReorderPagesEdit>>},
    {"rotate_page", &apply_page_command<kReadPageEdit<RotatePageEdit>>},
    {"remove_page", &apply_page_command<kReadPageEdit<RemovePageEdit>>, KindTrait::reviews_sources},
    {"prepare_page_draft",
     &apply_page_command<&read_page_command_payload<PreparePageDraftArguments, read_prepare_page_draft_arguments>>},
    {"save_page_reading",
     &apply_page_command<&read_page_command_payload<SavePageReadingArguments, read_save_page_reading_arguments>>,
     KindTrait::reports_pages},
    {"adopt_page_extraction",
     &apply_page_command<
         &read_page_command_payload<AdoptPageExtractionArguments, read_adopt_page_extraction_arguments>>,
     KindTrait::reports_pages},
    {"save_page_review_state",
     &apply_page_command<
         &read_page_command_payload<SavePageReviewStateArguments, read_save_page_review_state_arguments>>},
};

CommandKinds page_command_kinds() { return kPageKinds; }

// The groups are held as functions, so a table is asked for at lookup and not while the program
// starts. Keep the size equal to the number of entries in both places: with fewer than 8 entries
// the rest would be null pointers, which find_kind would call.
const std::array<CommandKinds (*)(), 8>& command_kind_groups() {
  static const std::array<CommandKinds (*)(), 8> groups = {
      &notebook_view_command_kinds, &draft_command_kinds,         &undo_redo_command_kinds,
      &ink_command_kinds,           &math_revision_command_kinds, &request_command_kinds,
      &domain_command_kinds,        &page_command_kinds,
  };
  return groups;
}

// The row of a kind in its group's table (which lives as long as the
// program), or none.
const CommandKind* find_kind(std::string_view command) {
  // The first match wins, so a name listed in two groups would go to the branch of the earlier
  // one. Names should therefore stay unique across the groups.
  for (auto group : command_kind_groups()) {
    for (const CommandKind& kind : group()) {
      if (kind.name == command) return &kind;
    }
  }
  return nullptr;
}

// Whether the kind's row gives it `trait`.
bool has_trait(std::string_view command, KindTrait trait) {
  const CommandKind* kind = find_kind(command);
  // An unknown command simply has no traits, so callers need not look the kind up first.
  return kind != nullptr && holds_trait(kind->trait, trait);
}

// The stored revision as SQLite holds it, signed; a stored value the front
// end cannot have seen (negative) still reads so the limit check can refuse
// it.
Result<std::int64_t> read_stored_revision(StoreConnection& connection, std::string_view notebook_id) {
  auto row = store_query_row_if_any<std::int64_t>(connection, "SELECT revision FROM notebooks WHERE id=?1",
                                                  {notebook_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  // Two layers came back from the query: the outer one failing is a storage error, handled above,
  // while an empty inner one means that no notebook has this id.
  if (!*row) return std::unexpected(new_app_error("not_found", "This notebook is unavailable."));
  return std::get<0>(**row);
}

// Strokes that became active during the command, in the order of the
// current list, then those the branch added that the list does not show.
std::vector<std::string> added_stroke_ids(const SourceRevision& start, const SourceRevision& current,
                                          const std::vector<std::string>& branch_added) {
  const std::vector<std::string>& was = start.active_stroke_ids;
  const std::vector<std::string>& now = current.active_stroke_ids;
  std::vector<std::string> ids;
  // The usual edits need no hashing: a stroke appended leaves the old list
  // as a prefix, an erasure leaves the new list a subsequence of the old.
  if (now.size() >= was.size() && std::equal(was.begin(), was.end(), now.begin())) {
    // With was = [a, b] and now = [a, b, c], the part after the first 2 entries gives [c]. Equal
    // lists also come here and give nothing. The size test in the condition keeps std::equal from
    // reading past the end of a shorter new list.
    ids.assign(now.begin() + static_cast<std::ptrdiff_t>(was.size()), now.end());
  } else {
    // Counts how much of the new list is met, in order, while walking the old one. For was = [a,
    // b, c] and now = [a, c], kept goes 1, 1, 2 and reaches the size of now: strokes only went
    // away, nothing was added and no set is built.
    std::size_t kept = 0;
    for (const auto& id : was) {
      if (kept < now.size() && now[kept] == id) ++kept;
    }
    // Some id was not met in order, which can be a new stroke or a moved one, and the set tells
    // them apart. For was = [a, b] and now = [b, a, c], kept stops at 1; a and b are found in the
    // set, so c alone is added. The views in the set point into the start list, which must not
    // change while they are used.
    if (kept < now.size()) {
      const std::unordered_set<std::string_view> before(was.begin(), was.end());
      for (const auto& id : now) {
        if (!before.contains(id)) ids.push_back(id);
      }
    }
  }
  std::unordered_set<std::string> listed(ids.begin(), ids.end());
  for (const auto& id : branch_added) {
    // insert reports false for an id already listed, so a stroke found in both lists, or twice in
    // branch_added, is sent once.
    if (listed.insert(id).second) ids.push_back(id);
  }
  return ids;
}

// The new source revision as the answer writes it: as a change of the one
// the window held when it is one, so that a stroke answers the same few
// bytes on a page of ten strokes or of ten thousand; whole otherwise (undo,
// redo, a reordered list), as the window then takes it.
nlohmann::json source_revision_answer(const CommandFrame& frame, const SourceRevision& current) {
  // The short form needs the current source to be a direct child of the one read before the
  // branch. If a command made two revisions in a row, parent_id would name the one between them,
  // and the whole list is written instead.
  if (current.id != frame.source.id && current.parent_id == frame.source.id) {
    // A direct child may still differ in a way that source_list_change does not express; it then
    // gives nothing and control falls through to the whole revision.
    if (auto change = source_list_change(frame.source.active_stroke_ids, current.active_stroke_ids)) {
      return wire_write_stored_source_value(
          StoredSource{current.id, current.parent_id, std::nullopt, std::move(change->added), std::move(change->removed)});
    }
  }
  return wire_write_source_revision_value(current);
}

// Builds the source member from fresh reads. The strokes to send are worked out from the two lists
// as well as from the branch's own report, so a stroke that became active again is sent with its
// data even if the branch did not list it.
Result<nlohmann::json> source_change(StoreConnection& connection, const CommandFrame& frame,
                                     const SourceRevision& current, const BranchOutcome& outcome) {
  const std::string& notebook_id = frame.notebook_id();
  auto strokes = store_read_strokes_by_id(connection, notebook_id,
                                          added_stroke_ids(frame.source, current, outcome.added_stroke_ids));
  if (!strokes) return std::unexpected(std::move(strokes.error()));
  nlohmann::json added = nlohmann::json::array();
  for (const Stroke& stroke : *strokes) added.push_back(wire_write_stroke_value(stroke));

  // The highest ordinal wins when a source has several candidates. Filtering by the current source
  // id keeps out a candidate that belongs to another source, so after a move to a source without
  // one the answer holds null.
  auto candidate = store_query_row_if_any<std::string>(
      connection,
      "SELECT data FROM candidates WHERE notebook_id=?1 AND source_id=?2 ORDER BY ordinal DESC LIMIT 1",
      {notebook_id, current.id});
  if (!candidate) return std::unexpected(storage_error_to_app_error(std::move(candidate.error())));
  nlohmann::json candidate_value = nullptr;
  if (*candidate) {
    auto parsed = parse_stored_json(std::get<0>(**candidate));
    // Stored text that does not parse fails the whole command, and its edit with it, rather than
    // being answered as null.
    if (!parsed) return std::unexpected(std::move(parsed.error()));
    candidate_value = std::move(*parsed);
  }

  RecognitionState recognition;
  auto current_attempt = store_read_recognition_attempt(connection, notebook_id, current.id);
  if (!current_attempt) return std::unexpected(std::move(current_attempt.error()));
  recognition.current_source_attempt = std::move(*current_attempt);
  // No source id is passed this time, unlike the read above. The two results fill separate fields
  // of the state, so one may be empty while the other is not.
  auto active_attempt = store_read_recognition_attempt(connection, notebook_id, std::nullopt);
  if (!active_attempt) return std::unexpected(std::move(active_attempt.error()));
  recognition.active_attempt = std::move(*active_attempt);

  nlohmann::json change = nlohmann::json::object();
  change["revision"] = source_revision_answer(frame, current);
  change["addedStrokes"] = std::move(added);
  change["candidate"] = std::move(candidate_value);
  change["recognition"] = wire_write_recognition_state_value(recognition);
  return change;
}

// Runs after the selected math revision moved, which includes moving to none. Without a math_id
// the revision stays null, while the result and origin are still asked for with the empty id. All
// five members are written in either case, so a reader meets null rather than a missing key.
Result<nlohmann::json> mathematics_change(StoreConnection& connection, const std::string& notebook_id,
                                          const std::optional<std::string>& math_id,
                                          const std::optional<AppError>& diagnostic) {
  nlohmann::json change = nlohmann::json::object();
  change["revision"] = nullptr;
  if (math_id) {
    auto revision = store_read_math_revision(connection, "mathematics", notebook_id, *math_id);
    if (!revision) return std::unexpected(std::move(revision.error()));
    change["revision"] = wire_write_math_revision_value(*revision);
  }
  auto stored = store_load_math_result(connection, math_id);
  if (!stored) return std::unexpected(std::move(stored.error()));
  change["result"] = *stored ? core::wire_write_math_result_value((*stored)->result) : nlohmann::json(nullptr);
  // Two things can be absent, the stored result and the evaluation inside it; either one gives
  // null here.
  change["evaluation"] = *stored && (*stored)->evaluation ? wire_write_evaluation_value(*(*stored)->evaluation)
                                                          : nlohmann::json(nullptr);
  auto origin = store_read_math_input_origin(connection, math_id);
  if (!origin) return std::unexpected(std::move(origin.error()));
  change["origin"] = *origin ? wire_write_input_origin_value(**origin) : nlohmann::json(nullptr);
  // The diagnostic comes from the branch's outcome, whereas the members above are read from the
  // store.
  change["computationDiagnostic"] = diagnostic ? wire_write_app_error_value(*diagnostic) : nlohmann::json(nullptr);
  return change;
}

// Each text is parsed and written again rather than passed through, so a stored message of the
// wrong shape fails the command instead of reaching the answer. The order by ordinal is the order
// in the array.
Result<nlohmann::json> request_messages(StoreConnection& connection, const std::string& request_id) {
  auto query = store_prepare(connection, "SELECT data FROM messages WHERE request_id=?1 ORDER BY ordinal");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto texts = store_query_column<std::string>(*query, {request_id});
  if (!texts) return std::unexpected(storage_error_to_app_error(std::move(texts.error())));
  nlohmann::json messages = nlohmann::json::array();
  for (const auto& text : *texts) {
    auto message = parse_tutor_message(text);
    if (!message) return std::unexpected(std::move(message.error()));
    messages.push_back(wire_write_tutor_message_value(*message));
  }
  return messages;
}

// The members of the changes object, each read fresh after the branch and
// present only when the command touched what it names.
Result<nlohmann::json> build_changes(NotebookStore& store, const CommandFrame& frame,
                                     const BranchOutcome& outcome, const Selection& after) {
  StoreConnection& connection = store.connection;
  const std::string& notebook_id = frame.notebook_id();
  const std::string& command = frame.command;
  nlohmann::json changes = nlohmann::json::object();

  // An id that differs between the two selections shows that the branch moved something; the trait
  // covers kinds to be reported even when the id stands still. Going from no document to a first
  // one counts as a difference, since an empty optional never equals a filled one.
  if (frame.before.document_revision_id != after.document_revision_id ||
      has_trait(command, KindTrait::reports_math_view)) {
    auto view = store_read_math_view(connection, notebook_id);
    if (!view) return std::unexpected(std::move(view.error()));
    // A view that is absent is written as null. That is not the same as leaving the key out, which
    // says that this part was not touched.
    changes["mathDocument"] = std::move(*view).value_or(nullptr);
  }
  if (has_trait(command, KindTrait::opens_review_batch)) {
    // Batches are ranked by rowid, so the one with the highest is named; a notebook without
    // batches gives null.
    auto batch = store_query_row_if_any<std::string>(
        connection, "SELECT id FROM math_review_batches WHERE notebook_id=?1 ORDER BY rowid DESC LIMIT 1",
        {notebook_id});
    if (!batch) return std::unexpected(storage_error_to_app_error(std::move(batch.error())));
    changes["mathReviewBatchId"] = *batch ? nlohmann::json(std::get<0>(**batch)) : nlohmann::json(nullptr);
  }
  // A page's reading head is no part of the selection; the front end takes
  // the new reading's id from the page state whether or not one was written.
  if (frame.before.page_collection_revision_id != after.page_collection_revision_id ||
      frame.before.page_review_state_id != after.page_review_state_id || has_trait(command, KindTrait::reports_pages)) {
    auto pages = store_read_pages_state(connection, notebook_id);
    if (!pages) return std::unexpected(std::move(pages.error()));
    changes["pages"] = std::move(*pages);
  }
  // Strokes reported by the branch are enough on their own, so they reach the window even when the
  // source id did not move. The paper extent is sent in just the same cases as the source.
  if (frame.before.source_revision_id != after.source_revision_id || !outcome.added_stroke_ids.empty() ||
      has_trait(command, KindTrait::reports_source)) {
    auto current = store_read_current_source(connection, notebook_id);
    if (!current) return std::unexpected(std::move(current.error()));
    auto source = source_change(connection, frame, *current, outcome);
    if (!source) return std::unexpected(std::move(source.error()));
    changes["source"] = std::move(*source);
    auto extent = store_read_paper_extent(connection, notebook_id);
    if (!extent) return std::unexpected(std::move(extent.error()));
    changes["paperExtent"] = wire_write_surface_value(*extent);
  }
  // No trait forces this member: it depends on the selected math revision alone, and a computation
  // diagnostic travels only with it.
  if (frame.before.math_revision_id != after.math_revision_id) {
    auto mathematics = mathematics_change(connection, notebook_id, after.math_revision_id,
                                          outcome.computation_diagnostic);
    if (!mathematics) return std::unexpected(std::move(mathematics.error()));
    changes["mathematics"] = std::move(*mathematics);
  }
  if (frame.before.draft_version_id != after.draft_version_id || has_trait(command, KindTrait::reports_draft)) {
    auto draft = store_read_current_draft(connection, notebook_id);
    if (!draft) return std::unexpected(std::move(draft.error()));
    changes["draft"] = wire_write_draft_version_value(*draft);
  }
  {
    // The question draft is not part of the selection: compare its id with
    // the one read before the branch.
    auto question = store_read_current_question(connection, notebook_id);
    if (!question) return std::unexpected(std::move(question.error()));
    if (question->id != frame.question_draft.id || has_trait(command, KindTrait::reports_question_draft)) {
      changes["questionDraft"] = wire_write_question_draft_version_value(*question);
    }
  }
  // Without changed, no action is recorded and no revision raised, so the editing view is left
  // out.
  if (outcome.changed) {
    auto editing = store_read_editing_view(connection, notebook_id);
    if (!editing) return std::unexpected(std::move(editing.error()));
    changes["editing"] = wire_write_editing_head_value(*editing);
  }
  // Needs a request made by this command; a kind with leaves_messages_out still answers the
  // request's id, through build_answer.
  if (outcome.request_id && !has_trait(command, KindTrait::leaves_messages_out)) {
    auto messages = request_messages(connection, *outcome.request_id);
    if (!messages) return std::unexpected(std::move(messages.error()));
    changes["messages"] = std::move(*messages);
  }
  if (has_trait(command, KindTrait::reports_guide_view)) {
    auto position = store_read_guide_position(connection, notebook_id);
    if (!position) return std::unexpected(std::move(position.error()));
    changes["guideView"] = std::move(*position);
  }
  return changes;
}

// Wraps the changes in the answer's envelope. A command that made a request has the whole mutation
// nested under "admission", next to "requestId"; otherwise the mutation is itself the top level,
// so a reader has to tell the two shapes apart.
Result<nlohmann::json> build_answer(StoreConnection& connection, const CommandFrame& frame,
                                    const BranchOutcome& outcome, nlohmann::json changes) {
  // Read again rather than taken from frame.notebook, which dates from before the branch and the
  // raised revision.
  auto notebook = store_read_notebook(connection, frame.notebook_id());
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  nlohmann::json mutation = nlohmann::json::object();
  mutation["baseRevision"] = frame.base_revision;
  mutation["changes"] = std::move(changes);
  mutation["commandId"] = frame.command_id;
  mutation["kind"] = "notebookMutation";
  mutation["notebook"] = wire_write_notebook_value(*notebook);
  mutation["version"] = 1;
  if (!outcome.request_id) return mutation;

  nlohmann::json admission = nlohmann::json::object();
  admission["admission"] = std::move(mutation);
  admission["requestId"] = *outcome.request_id;
  // A guide goes by the id of the request that made it, so both members hold the same string.
  if (has_trait(frame.command, KindTrait::names_guide)) admission["guideId"] = *outcome.request_id;
  return admission;
}

// Steps after BEGIN for every kind but create_notebook: the envelope and
// revision checks, the before-state, the branch and the shared tail.
Result<nlohmann::json> apply_in_transaction(NotebookStore& store, CommandFrame& frame,
                                            const ReceivedMutation& received) {
  StoreConnection& connection = store.connection;

  if (!received.mutation) return std::unexpected(invalid_data_error());
  // The frame borrows the mutation from received, which has to stay alive as long as the frame is
  // used. The pointer is set before the first call of notebook_id() or envelope() on the frame.
  frame.mutation = &*received.mutation;
  // A malformed id is refused with its own error here, before it is looked up and answered as not
  // found.
  if (auto valid = validate_record_id(frame.notebook_id()); !valid) return std::unexpected(std::move(valid.error()));

  auto stored_revision = read_stored_revision(connection, frame.notebook_id());
  if (!stored_revision) return std::unexpected(std::move(stored_revision.error()));
  // The envelope carries an unsigned number; one above the signed range can
  // never match a stored revision.
  const std::uint64_t expected_revision = frame.envelope().expected_revision;
  // The range test has to come before the cast: an expected revision of 2^64 - 1 would turn into
  // -1 and match a stored -1. With 7 stored, an expected 7 passes while 6 and 8 are conflicts.
  if (expected_revision > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ||
      static_cast<std::int64_t>(expected_revision) != *stored_revision) {
    return std::unexpected(new_app_error("revision_conflict",
                                         "The notebook changed. Reload its saved state before applying this edit."));
  }
  // Refused before one is added below, since going past the largest signed value is undefined
  // behaviour.
  if (*stored_revision < 0 || *stored_revision == std::numeric_limits<std::int64_t>::max()) {
    return std::unexpected(new_app_error("invalid_request", "Notebook revision limit reached."));
  }
  frame.base_revision = *stored_revision;
  // The branch is given the new number before it is known whether anything will change; the
  // notebook's row is raised later, and only if something did. From a stored 7, base_revision is 7
  // and new_revision 8.
  frame.new_revision = *stored_revision + 1;

  auto notebook = store_read_notebook(connection, frame.notebook_id());
  if (!notebook) return std::unexpected(std::move(notebook.error()));
  frame.notebook = std::move(*notebook);

  // The selection, source, question draft and editing head are copied into the frame now because
  // the branch may replace them in the store. build_changes later compares against these copies,
  // and the recorded action takes its before-state from them.
  auto before = store_read_notebook_selection(connection, frame.notebook_id());
  if (!before) return std::unexpected(std::move(before.error()));
  frame.before = std::move(*before);
  auto source = store_read_current_source(connection, frame.notebook_id());
  if (!source) return std::unexpected(std::move(source.error()));
  frame.source = std::move(*source);
  auto question = store_read_current_question(connection, frame.notebook_id());
  if (!question) return std::unexpected(std::move(question.error()));
  frame.question_draft = std::move(*question);
  auto editing_head = store_read_editing_head(connection, frame.notebook_id());
  if (!editing_head) return std::unexpected(std::move(editing_head.error()));
  frame.editing_head = std::move(*editing_head);

  // The row is looked up once for both checks below and for the call of the branch. Once a
  // notebook has a document revision, kinds marked edits_single_revision are refused before their
  // branch can write.
  const CommandKind* kind = find_kind(frame.command);
  if (kind != nullptr && frame.before.document_revision_id &&
      holds_trait(kind->trait, KindTrait::edits_single_revision)) {
    return std::unexpected(
        new_app_error("item_context_required", "Use the selected mathematical item's review and context controls."));
  }
  if (kind == nullptr) {
    return std::unexpected(new_app_error("unknown_command", "This notebook command is unavailable."));
  }

  // From this call on the transaction may hold unfinished writes, so an error return relies on the
  // caller not committing.
  auto outcome = kind->branch(frame, store);
  if (!outcome) return std::unexpected(std::move(outcome.error()));

  auto after = store_read_notebook_selection(connection, frame.notebook_id());
  if (!after) return std::unexpected(std::move(after.error()));
  // An action needs both a change and a kind named by the branch. A change without a kind still
  // raises the revision but records no action.
  if (outcome->changed && outcome->action_kind) {
    auto recorded = store_record_action(connection, frame.notebook_id(), frame.editing_head, *outcome->action_kind,
                                        frame.before, *after, frame.new_revision);
    if (!recorded) return std::unexpected(std::move(recorded.error()));
  }
  // This has to precede build_answer, which reads the notebook for the answer. A command that
  // changed nothing leaves a stored 7 at 7, so the next command must still expect 7.
  if (outcome->changed) {
    if (auto raised = store_raise_notebook_revision(connection, frame.notebook_id(), frame.new_revision); !raised) {
      return std::unexpected(std::move(raised.error()));
    }
  }

  auto changes = build_changes(store, frame, *outcome, *after);
  if (!changes) return std::unexpected(std::move(changes.error()));
  auto answer = build_answer(connection, frame, *outcome, std::move(*changes));
  if (!answer) return std::unexpected(std::move(answer.error()));
  // The receipt is made from the finished answer and is written even when nothing changed, so the
  // command leaves a record under its id in both cases.
  auto receipt = write_command_receipt_text(*answer);
  if (!receipt) return std::unexpected(std::move(receipt.error()));
  if (auto stored = store_insert_command_receipt_text(connection, frame.command_id, frame.notebook_id(),
                                                      frame.payload_hash, std::move(*receipt));
      !stored) {
    return std::unexpected(std::move(stored.error()));
  }
  // The action, the revision and the receipt written since `after` was read
  // are none of what a selection is read from: the next command of the
  // notebook starts from it unless something changes in between.
  store_keep_notebook_selection(connection, frame.notebook_id(), *after);
  return answer;
}

}  // namespace

// Entry point for every kind, and the one place here that commits. Leaving without store_commit
// drops the writes, so the early error returns need no cleanup of their own. On both paths the
// answer is handed out only after the commit succeeded, so a caller never receives an answer for
// an edit that was not kept.
Result<nlohmann::json> apply_notebook_command(NotebookStore& store, std::string_view command,
                                              const ReceivedMutation& received, PreparedInputs prepared) {
  StoreConnection& connection = store.connection;
  // The replay check reads in the command's own transaction: one snapshot
  // for the whole command.
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));
  // This comes before the revision check on purpose. A command sent with an expected revision of 7
  // may have been saved and have raised it to 8; sent again, it would be refused as a conflict if
  // its receipt were not found first.
  auto replayed = replay_command_receipt(connection, command, received);
  if (!replayed) return std::unexpected(std::move(replayed.error()));
  if (*replayed) return std::move(**replayed);  // the guard ends the transaction, which wrote nothing

  CommandFrame frame;
  frame.command = std::string(command);
  // The id is needed on both paths below, as it goes into the receipt or to store_create_notebook.
  auto command_id = require_text_member(received.command_id, "commandId");
  if (!command_id) return std::unexpected(std::move(command_id.error()));
  if (auto valid = validate_record_id(*command_id); !valid) return std::unexpected(std::move(valid.error()));
  frame.command_id = std::move(*command_id);
  // The hash is kept with the receipt.
  auto payload_hash = hash_command_payload(command, received);
  if (!payload_hash) return std::unexpected(std::move(payload_hash.error()));
  frame.payload_hash = std::move(*payload_hash);
  frame.prepared = std::move(prepared);

  // There is no stored notebook yet, so the revision check, the before-state and the comparison of
  // selections have nothing to work on. store_create_notebook is handed the command id and the
  // payload hash because the receipt step of apply_in_transaction is not reached.
  if (command == kCreateNotebookKind) {
    auto created = store_create_notebook(connection, received.creation,
                                         frame.command_id, frame.payload_hash);
    if (!created) return std::unexpected(std::move(created.error()));
    if (auto committed = store_commit(std::move(*transaction)); !committed) {
      return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
    }
    return std::move(**created);
  }

  auto answer = apply_in_transaction(store, frame, received);
  if (!answer) return answer;  // the guard rolls everything back
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return answer;
}

bool has_notebook_command_branch(std::string_view command) {
  // create_notebook has no row in the groups, so find_kind alone would report it as unknown.
  return command == kCreateNotebookKind || find_kind(command) != nullptr;
}

Result<nlohmann::json> apply_notebook_command_entry(NotebookStore& store, std::string_view command,
                                                    const ReceivedMutation& received,
                                                    std::shared_ptr<const PreparedMathChange> prepared_math) {
  // Fills the prepared mathematics alone. The other inputs keep their empty defaults, so a page
  // kind sent this way would run with a null image.
  PreparedInputs prepared;
  prepared.math = std::move(prepared_math);
  return apply_notebook_command(store, command, received, std::move(prepared));
}

Result<nlohmann::json> store_apply_command(NotebookStore& store, std::string_view command,
                                           const ReceivedMutation& received,
                                           std::shared_ptr<const MathDocumentChange> prepared) {
  // Same path as the entry above, but the prepared input is a document change and the mathematics
  // stays empty.
  PreparedInputs inputs;
  inputs.document_change = std::move(prepared);
  return apply_notebook_command(store, command, received, std::move(inputs));
}

}  // namespace kelvra::app
