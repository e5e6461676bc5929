/*
 * Records edits as actions that hold the selections before and after them, and steps a notebook
 * back and forth over those actions. The editing head names the last action in force and each
 * action names its parent, so undo climbs that chain while a redo list collects what was undone,
 * the latest at its end. Both commands read the head and the action, work out a target selection,
 * apply it, keep any prepared analysis and then write the head. A failure returns at once without
 * taking back earlier writes, so the calls belong inside a transaction.
 */
#include "app/store/undo_redo.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/store/document_change.h"
#include "app/store/drafts.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_state.h"
#include "app/store/page_store.h"
#include "app/store/record_readers.h"
#include "app/store/view_states.h"

namespace kelvra::app {

namespace {

AppError not_in_notebook() { return new_app_error("not_found", "This record does not belong to the notebook."); }

// A head may only point at a record of its own notebook; a plain existence
// check is enough here, the record itself is not needed.
Result<void> require_record(StoreConnection& connection, std::string_view sql, std::string_view notebook_id,
                            std::string_view record_id) {
  // The query must take the notebook as ?1 and the record as ?2. EXISTS yields a row even when
  // nothing matches, so a missing record arrives here as false and not as a failed query.
  auto exists = store_query_value<bool>(connection, sql, {notebook_id, record_id});
  if (!exists) return std::unexpected(storage_error_to_app_error(std::move(exists.error())));
  if (!*exists) return std::unexpected(not_in_notebook());
  return {};
}

Result<void> write_editing_head(StoreConnection& connection, std::string_view notebook_id,
                                const std::optional<std::string>& head_id, const std::vector<RedoFrame>& redo) {
  // The list becomes text before the row is touched, so a list that cannot be written changes
  // nothing. Head and list then go into one UPDATE and cannot fall out of step.
  auto text = wire_write_redo_frame_list_json(redo);
  if (!text) return std::unexpected(invalid_data_error());
  return store_execute_mapped(connection, "UPDATE editing_heads SET head_id=?1,redo=?2 WHERE notebook_id=?3",
                 {head_id, std::move(*text), notebook_id});
}

// The history step may come with the analysis of the revision it makes
// current, computed before the transaction because none was stored. It is
// kept with the revision, so the answer shows it and the next step over this
// revision needs no computation; a result stored meanwhile stays.
Result<void> keep_prepared_result(const CommandFrame& frame, StoreConnection& connection, const Selection& target,
                                  BranchOutcome& outcome) {
  // An analysis made for another revision than the one becoming current is passed over without an
  // error, since the step is valid without it.
  const auto& prepared = frame.prepared.math;
  if (!prepared || !target.math_revision_id || prepared->revision.id != *target.math_revision_id) return {};
  // The diagnostic reaches the answer even when there is no result to store.
  outcome.computation_diagnostic = prepared->computation_diagnostic;
  if (!prepared->result) return {};
  return store_save_math_result(connection, prepared->revision.id, *prepared->result, prepared->evaluation);
}

// Goes back one step: restores the selection from before the head action, except for parts that
// have moved since, and makes that action's parent the new head.
Result<BranchOutcome> undo_edit(CommandFrame& frame, NotebookStore& store) {
  auto& connection = store.connection;
  const std::string& notebook_id = frame.notebook_id();
  auto head = store_read_editing_head(connection, notebook_id);
  if (!head) return std::unexpected(std::move(head.error()));
  if (!head->head_action_id) return BranchOutcome{};  // nothing to undo

  auto action = store_read_notebook_action(connection, notebook_id, *head->head_action_id);
  if (!action) return std::unexpected(std::move(action.error()));

  // This is the selection as the command found it. It can differ from the action's after, which is
  // why both are compared below.
  const Selection& current = frame.before;
  Selection target = action->before;
  // A draft edited after the action stays: the draft only goes back while it
  // is still the one the action left.
  const bool moved_draft = action->draft_changed && current.draft_version_id == action->after.draft_version_id;
  // If the action took the draft from d1 to d2 and d2 is still current, undo returns to d1; if d3
  // is current by now, d3 stays.
  if (!moved_draft) target.draft_version_id = current.draft_version_id;
  // The same two conditions as for the draft, but an action has no stored flag for the review, so
  // its two ids are compared here.
  const bool moved_page_review = action->before.page_review_state_id != action->after.page_review_state_id &&
                                 current.page_review_state_id == action->after.page_review_state_id;
  if (!moved_page_review) target.page_review_state_id = current.page_review_state_id;

  if (auto applied = store_apply_selection(connection, notebook_id, target); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  BranchOutcome outcome;
  outcome.changed = true;
  if (auto kept = keep_prepared_result(frame, connection, target, outcome); !kept) {
    return std::unexpected(std::move(kept.error()));
  }

  // Notes what this undo really moved and where it ended, so that redo can tell whether something
  // moved since. The head's action id is moved out here and must not be read afterwards.
  head->redo.push_back(RedoFrame{
      .action_id = std::move(*head->head_action_id),
      .moved_draft = moved_draft,
      .resulting_draft_id = target.draft_version_id,
      .moved_page_review = moved_page_review,
      .resulting_page_review_id = target.page_review_state_id,
  });
  // The first action has no parent, so undoing it leaves the head empty and a further undo finds
  // nothing to do.
  if (auto written = write_editing_head(connection, notebook_id, action->parent_action_id, head->redo); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return outcome;
}

// Goes forward one step over the action undone last. After undoing a3 and then a2 the list is a3,
// a2, so redo takes a2 first and a3 next.
Result<BranchOutcome> redo_edit(CommandFrame& frame, NotebookStore& store) {
  auto& connection = store.connection;
  const std::string& notebook_id = frame.notebook_id();
  auto head = store_read_editing_head(connection, notebook_id);
  if (!head) return std::unexpected(std::move(head.error()));
  if (head->redo.empty()) return BranchOutcome{};  // nothing to redo

  // Moved out before pop_back destroys the element.
  const RedoFrame redo_frame = std::move(head->redo.back());
  head->redo.pop_back();
  auto action = store_read_notebook_action(connection, notebook_id, redo_frame.action_id);
  if (!action) return std::unexpected(std::move(action.error()));

  const Selection& current = frame.before;
  Selection target = action->after;
  // The draft and the page review go forward only when the undo moved them
  // and nothing has moved them since.
  if (!(redo_frame.moved_draft && current.draft_version_id == redo_frame.resulting_draft_id)) {
    // If undo took the draft from d2 back to d1, redo goes to d2 only while d1 is current; with d4
    // current, d4 stays.
    target.draft_version_id = current.draft_version_id;
  }
  if (!(redo_frame.moved_page_review && current.page_review_state_id == redo_frame.resulting_page_review_id)) {
    target.page_review_state_id = current.page_review_state_id;
  }

  if (auto applied = store_apply_selection(connection, notebook_id, target); !applied) {
    return std::unexpected(std::move(applied.error()));
  }
  BranchOutcome outcome;
  outcome.changed = true;
  if (auto kept = keep_prepared_result(frame, connection, target, outcome); !kept) {
    return std::unexpected(std::move(kept.error()));
  }
  // The redone action becomes the head again, so it can be undone once more, and the shortened
  // list keeps the remaining steps.
  if (auto written = write_editing_head(connection, notebook_id, action->id, head->redo); !written) {
    return std::unexpected(std::move(written.error()));
  }
  return outcome;
}

constexpr std::array kUndoRedoKinds{
    CommandKind{"undo_edit", &undo_edit},
    CommandKind{"redo_edit", &redo_edit},
};

// A view state keeps everything but its selection when a history step moves
// it; the selection is the only member a Selection carries.
core::JsonBox view_selection_patch(const std::optional<core::JsonBox>& selection) {
  return core::write_json_box(ViewSelectionPatch{selection});
}

}  // namespace

CommandKinds undo_redo_command_kinds() { return kUndoRedoKinds; }

// Stores a finished edit as the new head and answers its id. The head from before the edit becomes
// the parent, which is the link undo later follows.
Result<std::string> store_record_action(StoreConnection& connection, std::string_view notebook_id,
                                        const EditingPosition& head_before, std::string_view kind,
                                        const Selection& before, const Selection& after,
                                        std::int64_t new_revision) {
  NotebookAction action{
      .id = new_uuid_text(),
      .notebook_id = std::string(notebook_id),
      .parent_action_id = head_before.head_action_id,
      .kind = std::string(kind),
      .before = before,
      .after = after,
      .draft_changed = before.draft_version_id != after.draft_version_id,
      .created_at = std::nullopt,
  };
  // The database supplies the time, in UTC with milliseconds.
  auto created_at = store_query_value<std::string>(connection, "SELECT strftime('%Y-%m-%dT%H:%M:%fZ','now')");
  if (!created_at) return std::unexpected(storage_error_to_app_error(std::move(created_at.error())));
  action.created_at = std::move(*created_at);

  auto text = wire_write_notebook_action_json(action);
  if (!text) return std::unexpected(invalid_data_error());
  // The statement names no columns, so these five values must keep the order of the table's
  // columns.
  if (auto inserted = store_execute_mapped(connection, "INSERT INTO notebook_actions VALUES(?1,?2,?3,?4,?5)",
                              {action.id, notebook_id, action.parent_action_id, std::move(*text), new_revision});
      !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  store_keep_recorded_action_summary(connection, notebook_id, ActionRef{action.id, action.kind});
  // The redo list is emptied together with the head move, because the undone actions led on from a
  // state this edit has replaced.
  if (auto moved = store_execute_mapped(connection, "UPDATE editing_heads SET head_id=?1,redo='[]' WHERE notebook_id=?2",
                           {action.id, notebook_id});
      !moved) {
    return std::unexpected(std::move(moved.error()));
  }
  // The action is not used again, and a member, unlike a whole local, is only moved when told to.
  return std::move(action.id);
}

// Makes each part of the target current, the document first and the draft last. Undo and redo both
// go through here.
Result<void> store_apply_selection(StoreConnection& connection, std::string_view notebook_id,
                                   const Selection& target) {
  if (auto moved = store_write_document_head(connection, notebook_id, target.document_revision_id); !moved) {
    return moved;
  }
  // The document head moves first: the view stores check a selection against
  // the document that is open.
  if (auto saved = store_save_connected_view(connection, notebook_id, view_selection_patch(target.connected_selection));
      !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  if (auto saved =
          store_save_geometry_view(connection, notebook_id, view_selection_patch(target.geometry_selection));
      !saved) {
    return std::unexpected(std::move(saved.error()));
  }

  // A source is required in every selection, so it is checked without a condition, unlike the
  // mathematics below.
  if (auto found = require_record(connection, "SELECT EXISTS(SELECT 1 FROM sources WHERE notebook_id=?1 AND id=?2)",
                                  notebook_id, target.source_revision_id);
      !found) {
    return found;
  }
  if (target.math_revision_id) {
    if (auto found =
            require_record(connection, "SELECT EXISTS(SELECT 1 FROM mathematics WHERE notebook_id=?1 AND id=?2)",
                           notebook_id, *target.math_revision_id);
        !found) {
      return found;
    }
  }
  // Both ids are written only after each was found in this notebook. A target without mathematics
  // clears the current one.
  if (auto moved = store_execute_mapped(connection, "UPDATE notebooks SET current_source_id=?1,current_math_id=?2 WHERE id=?3",
                           {target.source_revision_id, target.math_revision_id, notebook_id});
      !moved) {
    return moved;
  }

  if (auto moved = store_move_page_heads(connection, notebook_id, target.page_collection_revision_id,
                                        target.page_review_state_id);
      !moved) {
    return moved;
  }
  return store_switch_current_draft(connection, notebook_id, target.draft_version_id);
}

// Leaves the head where it is, so undo still works; only the way forward is gone.
Result<void> store_end_redo_branch(StoreConnection& connection, std::string_view notebook_id) {
  return store_execute_mapped(connection, "UPDATE editing_heads SET redo='[]' WHERE notebook_id=?1", {notebook_id});
}

}  // namespace kelvra::app
