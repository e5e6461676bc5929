#pragma once

// Undo and redo: moving a notebook's editing head along its recorded actions.
//
// Records are append-only; what the person sees is chosen by a handful of
// heads, whose values at one moment form a Selection. An undoable command
// leaves a NotebookAction holding the Selection before and after it; undo
// moves the heads back to the before Selection, redo forward to the after
// one. Neither writes nor deletes an action: a new action after an undo
// starts a new branch and leaves the undone ones stored but unreachable.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/json/notebook_json.h"
#include "app/store/command_frame.h"
#include "app/store/notebook_state.h"
#include "app/store/sql.h"

namespace kelvra::app {

// undo_edit and redo_edit. Both take no payload keys; with nothing to undo
// or redo they report no change, so the revision stays.
CommandKinds undo_redo_command_kinds();

// Records one undoable action of a command that changed the notebook and
// named a kind: the action's parent is the head read before the branch, it
// becomes the new head and the redo stack is emptied. `new_revision` is the
// revision the recording command produces. Answers the new action's id.
// Runs inside the caller's transaction.
Result<std::string> store_record_action(StoreConnection& connection, std::string_view notebook_id,
                                        const EditingPosition& head_before, std::string_view kind,
                                        const Selection& before, const Selection& after,
                                        std::int64_t new_revision);

// Empties the redo stack of the notebook: a change that records no action of
// its own still starts a new branch of the history. Runs inside the caller's
// transaction.
Result<void> store_end_redo_branch(StoreConnection& connection, std::string_view notebook_id);

// Moves every head of the notebook to `target`: the math document head, the
// selections of the algebra and geometry views, the current ink source and
// mathematics, the page heads the Selection names and the current draft.
// Every id must name a record of this notebook (not_found otherwise); the
// caller's transaction is rolled back on failure, so no half-moved Selection
// stays.
Result<void> store_apply_selection(StoreConnection& connection, std::string_view notebook_id,
                                   const Selection& target);

}  // namespace kelvra::app
