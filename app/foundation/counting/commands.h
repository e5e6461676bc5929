#pragma once

// The notebook commands that change counting items: accepting a reviewed
// item (new, or a new version of one), giving its local parameters new
// values, branching it into an independent item, and keeping an operation's
// result as a working step. Each answers the change the notebook command
// applier stores in the command's transaction; nothing is written here.

#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/store/document_change.h"

namespace kelvra::app {

class ReviewRequest;

// accept_counting, set_counting_parameters, branch_counting and
// append_working_step on a counting item; `payload` is the notebook command
// envelope's `payload` (null when absent) as read (read_review_payload).
// Every command first requires its `baseDocumentId` (null when absent) to
// be the current document's id, or null without one (stale_document "Review
// the current document before applying this change."), and answers a new
// document version with a fresh id whose parent is the current document.
// Any other name is invalid_request "Unknown counting edit.".
Result<MathDocumentChange> apply_counting_command(std::string_view name, const ReviewRequest& payload,
                                                  const MathDocumentState& state);

}  // namespace kelvra::app
