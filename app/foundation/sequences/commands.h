#pragma once

// The notebook commands that change sequence items: accepting a reviewed
// proposal as a new item or a new version of one, giving local values to an
// item's parameters, and branching an item (with its shared group, when it
// has one) into an independent copy. Each command is one new version of the
// math document with the records that come with it; nothing is stored here,
// the notebook command applier stores the change.

#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/document_command.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// The title of a branched group when the payload gives none.
inline constexpr std::string_view kSequenceBranchTitle = "Sequence branch";

// accept_sequence, set_sequence_parameters, branch_sequence or
// append_working_step on the command's payload, read once, by the command's
// name, into the record its steps take. Every command first requires the payload's
// `baseDocumentId` (null when absent) to name the current document (null:
// none), else stale_document "Review the current document before applying
// this change.", then works on a new version of the document; any other
// name is invalid_request "Unknown sequence edit.". The first refusal ends
// the command and nothing of it is kept.
Result<MathDocumentChange> sequences_apply_item_command(std::string_view name, const DocumentCommand& command,
                                                        const MathDocumentState& state);

}  // namespace kelvra::app
