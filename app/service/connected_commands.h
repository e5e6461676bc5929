#pragma once

// The reviews of the connected algebra workspace: a review checks a proposed
// group or system version against the current document on a blocking
// worker under a computation permit taken without waiting, and stores
// nothing. The reads of a group or a system are the store's
// (app/commands/connected_arms). The five commands that change a group take
// the item edit path, like every other edit of the document.

#include "app/json/connected_group_request.h"
#include "app/json/review_load_request.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

enum class ConnectedReviewKind { group, system };

// review_algebra_scope (a group) and review_algebra_system, on the two
// records the command's arguments are read into: the review loader takes
// `notebookId` and the group or system it names from `load`, and the
// group's review the proposal from `group`, each with its own refusals in
// its own order; the answer carries the proposal back as received, to
// accept. A raised `stop` ends the review (run_stoppable_review).
Task<CommandAnswer> review_connected_group(ServiceHandle service, ConnectedReviewKind kind, ReviewLoadRequest load,
                                         ConnectedGroupRequest group, core::CancelFlag stop = nullptr);

}  // namespace kelvra::app
