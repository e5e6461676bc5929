/*
 * Hands an integer proposal to the shared investigation review, together with the function that
 * reviews it and the one that writes the answer.
 */
#include "app/service/integers_commands.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/integers/review.h"
#include "app/json/integers_json.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

Task<CommandAnswer> review_integer(ServiceHandle service, ReviewLoadRequest load, IntegerReviewRequest proposal,
                                   core::CancelFlag stop) {
  // The proposal moves into the review callable, which then owns it for as long as the review
  // runs.
  co_return co_await run_investigation_review(
      std::move(service), std::move(load), investigation_proposal_review(std::move(proposal), preview_integer_review,
                                                                wire_write_integer_review_answer_value),
      std::move(stop));
}

}  // namespace kelvra::app
