#pragma once

// The notebook commands that change integer items: accepting a reviewed
// item (new, or a new version of one), giving its local inputs new values,
// branching it into an independent item, and keeping an operation's result
// as a working step. Each answers the change the notebook command applier
// stores in the command's transaction; nothing is written here.

#include <cstddef>
#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/document_command.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// accept_integer, set_integer_values, branch_integer and
// append_working_step on an integer item, the command's payload (null when
// absent) read once, by the command's name, into the record its steps take.
// Every command first requires the payload's `baseDocumentId` (null when
// absent) to be the current document's id, or null without one
// (stale_document "Review the current document before applying this
// change."), and answers a new document version with a fresh id whose
// parent is the current document. Any other name is invalid_request
// "Unknown integer edit.". A working step's evidence (the operation's answer
// with its id, notebook and creation time) is refused above 262,144 bytes
// with the operation's result_limit message. Work is charged to a budget
// started for the call.
Result<MathDocumentChange> integers_apply_item_command(std::string_view name, const DocumentCommand& command,
                                                       const MathDocumentState& state);

}  // namespace kelvra::app
