#pragma once

// Every change to the logic material of a math document goes through one
// operation: making an argument, accepting reviewed formulas, editing or
// removing a proof, giving one formula a new signature. It computes the
// records to write from the loaded state and writes nothing; the notebook
// command applier stores them in the command's own transaction, after
// checking that the document has not moved meanwhile.

#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/document_command.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// The change one command makes, or its refusal, of the command's payload
// (null when absent). Every
// command is checked against the current document first (stale_document
// "The document changed. Review its current version." when the payload's
// `baseDocumentId` is not its id, or not null without one) and works on a
// new document version whose parent is that document. Then the command
// read once, by its name, into the record its steps take: create_logic_proof,
// accept_math_items, edit_logic_proof, remove_logic_proof and
// set_math_context; any other name is
// invalid_request "Edit the logical signature through the argument's
// review.". Except for a removal, the new document may hold at most 100
// items and 100 working lines (document_limit) and every proof version the
// change writes must pass the kernel's structural validation; a proof that
// merely does not follow yet is stored as it is.
Result<MathDocumentChange> edit_logic_document(std::string_view name, const DocumentCommand& command,
                                               MathDocumentState input);

}  // namespace kelvra::app
