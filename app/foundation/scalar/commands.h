#pragma once

// The math-document commands of the scalar algebra family: preparing and
// accepting a review of proposed items, changing an item's context,
// removing an item, reordering the items, and adding or removing a working
// step (each added step checked against its item). Each command works on the
// loaded state alone and answers the change for the caller to store; it
// writes nothing itself and runs outside any store transaction.

#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/document_command.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// Applies the named command, its payload read from the notebook command
// envelope, to the state. Commands of a
// connected algebra group or of a logic document are handed to their own
// foundations through their rows of family_routes(); any name this family
// does not serve is invalid_request "Unknown mathematical edit.". Every
// command but prepare_math_items makes a new document version whose parent
// is the state's document.
Result<MathDocumentChange> apply_scalar_document_command(std::string_view name, const DocumentCommand& command,
                                                         const MathDocumentState& state);

}  // namespace kelvra::app
