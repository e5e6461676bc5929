#pragma once

// The sequence workspace's review on the service: the review of a proposed
// sequence item (review_sequence); the read of the notebook's sequence view
// is the store's (app/commands/sequences_arms). The review loads the notebook's current
// document with the sequence items, contexts and groups it reaches under the
// store lock, then runs on a blocking worker under a computation permit
// taken without waiting, and stores nothing. Accepting, setting parameters and
// branching take the item edit path, like every other edit of the document.

#include "app/json/sequences_review_request.h"
#include "app/json/review_load_request.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// review_sequence: the review of the proposal, on the review input `load` names.
Task<CommandAnswer> review_sequence(ServiceHandle service, ReviewLoadRequest load, SequenceReviewRequest proposal,
                                    core::CancelFlag stop = nullptr);

}  // namespace kelvra::app
