/*
 * Answers a counting review by joining the counting review function and its answer writer to the
 * proposal, then handing them with the load request and the cancel flag to
 * run_investigation_review, whose answer it returns as it is.
 */
#include "app/service/counting_commands.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/counting/review.h"
#include "app/json/counting_json.h"
#include "app/json/review_request.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

Task<CommandAnswer> review_counting(ServiceHandle service, ReviewLoadRequest load, ReviewRequest proposal,
                                    core::CancelFlag stop) {
  co_return co_await run_investigation_review(
      std::move(service), std::move(load), investigation_proposal_review(std::move(proposal), review_counting_command,
                                                                wire_write_counting_review_answer_value),
      std::move(stop));
}

}  // namespace kelvra::app
