#pragma once

// The integer ("Numbers") workspace's review on the service: the review of
// a proposed integer item (review_integer); the read of the notebook's
// Numbers view is the store's (app/commands/integers_arms). The review loads the notebook's current
// document with the integer items, contexts and groups it reaches under the
// store lock, then runs on a blocking worker under a computation permit
// taken without waiting, and stores nothing. Accepting, setting values and
// branching take the item edit path, like every other edit of the document.

#include "app/json/integers_review_request.h"
#include "app/json/review_load_request.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// review_integer: the review of the proposal, on the review input `load` names.
Task<CommandAnswer> review_integer(ServiceHandle service, ReviewLoadRequest load, IntegerReviewRequest proposal,
                                   core::CancelFlag stop = nullptr);

}  // namespace kelvra::app
