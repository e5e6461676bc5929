#include "app/service/probability_commands.h"

#include <utility>

#include "app/foundation/probability/copies.h"
#include "app/foundation/probability/review.h"
#include "app/json/review_request.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

namespace {

// The proposal's review record, read from the proposal as the review loader
// named it.
Result<nlohmann::json> review_probability_proposal(const MathDocumentState& state, const ItemRequest& proposal) {
  return review_probability_command(state, read_review_request(proposal.received()));
}

}  // namespace

Task<CommandAnswer> review_probability(ServiceHandle service, ItemRequest request) {
  co_return co_await run_investigation_review(std::move(service), std::move(request), review_probability_proposal);
}

Task<CommandAnswer> prepare_probability_copy(ServiceHandle service, ItemRequest request) {
  co_return co_await run_investigation_review(std::move(service), std::move(request), build_probability_copy);
}

}  // namespace kelvra::app
