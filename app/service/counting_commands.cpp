#include "app/service/counting_commands.h"

#include <utility>

#include "app/foundation/counting/review.h"
#include "app/json/review_request.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

namespace {

// The proposal's review record, read from the proposal as the review
// loader named it.
Result<nlohmann::json> review_counting_proposal(const MathDocumentState& state, const ItemRequest& proposal) {
  return review_counting_command(state, read_review_request(proposal.received()));
}

}  // namespace

Task<CommandAnswer> review_counting(ServiceHandle service, ItemRequest request) {
  co_return co_await run_investigation_review(std::move(service), std::move(request), review_counting_proposal);
}

}  // namespace kelvra::app
