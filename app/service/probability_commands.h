#pragma once

// The probability workspace's requests on the service that change nothing:
// the review of a proposed probability item (review_probability) and the
// preparation of a copy of another item's model (prepare_probability_copy);
// the read of the notebook's probability view is the store's
// (app/commands/probability_arms). The reviews load the notebook's current
// document with the probability items, contexts, groups and runs they reach
// under the store lock, then run on a blocking worker under a computation
// permit taken without waiting, and store nothing. Accepting, setting inputs
// and branching take the item edit path, like every other edit of the
// document.

#include "app/json/item_request.h"
#include "app/json/review_load_request.h"
#include "app/json/review_request.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

Task<CommandAnswer> review_probability(ServiceHandle service, ReviewLoadRequest load, ReviewRequest proposal,
                                       core::CancelFlag stop = nullptr);
Task<CommandAnswer> prepare_probability_copy(ServiceHandle service, ReviewLoadRequest load, ItemRequest proposal);

}  // namespace kelvra::app
