#pragma once

// The seven notebook commands that change a notebook's mathematics inside
// the connected-algebra workspace. Nothing is written here: from the loaded
// workspace and the command's payload one change is prepared, the complete
// set of records the command adds, which the command applier stores in the
// command's own transaction.

#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/document_command.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// Of the command's payload, read once, by the command's name, into the
// request its steps take. Names: remove_math_item, set_algebra_context,
// append_working_step, accept_algebra_scope, branch_algebra_scope,
// accept_algebra_system, remove_algebra_system.
Result<MathDocumentChange> apply_connected_group_command(MathDocumentState workspace, std::string_view name,
                                                       const DocumentCommand& command);

}  // namespace kelvra::app
