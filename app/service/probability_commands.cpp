/*
 * Both requests run through run_investigation_review and differ in the function that computes the
 * answer, and in the review also passing on an answer writer and a cancel flag.
 */
#include "app/service/probability_commands.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/probability/copies.h"
#include "app/foundation/probability/review.h"
#include "app/json/probability_context_json.h"
#include "app/json/review_request.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

// The parameters are taken by value, so the coroutine's frame owns them while it is suspended, and
// each is moved on exactly once.
Task<CommandAnswer> review_probability(ServiceHandle service, ReviewLoadRequest load, ReviewRequest proposal,
                                       core::CancelFlag stop) {
  co_return co_await run_investigation_review(
      std::move(service), std::move(load),
      investigation_proposal_review(std::move(proposal), review_probability_command,
                                    wire_write_probability_review_answer_value),
      std::move(stop));
}

Task<CommandAnswer> prepare_probability_copy(ServiceHandle service, ReviewLoadRequest load, ItemRequest proposal) {
  co_return co_await run_investigation_review(std::move(service), std::move(load),
                                              investigation_proposal_review(std::move(proposal), build_probability_copy));
}

}  // namespace kelvra::app
