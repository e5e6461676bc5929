#pragma once

// The notebook commands that change probability items: accepting a reviewed
// item (new, or a new version of one), giving its local inputs new values,
// branching it into an independent item, and keeping an operation's result
// or a finished trial run as a working step. Each answers the change the
// notebook command applier stores in the command's transaction; nothing is
// written here.

#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/document_command.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// accept_probability, set_probability_inputs, branch_probability and
// append_working_step on a probability item, the notebook command
// envelope's `payload` (null when absent) read once, by the command's name,
// into the record its steps take. Every command first requires its `baseDocumentId`
// (null when absent) to be the current document's id, or null without one
// (stale_document "Review the current document before applying this
// change."), and answers a new document version with a fresh id whose parent
// is the current document. Any other name is invalid_request "Unknown
// probability edit.".
//
// A working step whose `operation` is "keep_probability_run" keeps the
// stored trial run its `runId` names, made on this item version under the
// payload's `contextId`, once it is no longer pending.
Result<MathDocumentChange> apply_probability_command(std::string_view name, const DocumentCommand& command,
                                                     const MathDocumentState& state);

}  // namespace kelvra::app
