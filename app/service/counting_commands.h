#pragma once

// The counting workspace's review on the service: the review of a proposed
// counting item (review_counting); the read of the notebook's counting view
// is the store's (app/commands/counting_arms). The review loads the notebook's
// current document with the counting items, contexts and groups it reaches
// (and the item a value or model is copied from) under the store lock, then
// runs on a blocking worker under a computation permit taken without
// waiting, and stores nothing. Accepting, setting parameters and branching
// take the item edit path, like every other edit of the document.

#include "app/json/review_load_request.h"
#include "app/json/review_request.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// review_counting: the review of the proposal, on the review input `load` names.
Task<CommandAnswer> review_counting(ServiceHandle service, ReviewLoadRequest load, ReviewRequest proposal,
                                    core::CancelFlag stop = nullptr);

}  // namespace kelvra::app
