#include "app/service/integer_commands.h"

#include <utility>

#include "app/foundation/integers/review.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

namespace {

// The proposal's review record, read from the proposal as the review
// loader named it.
Result<nlohmann::json> review_integer_proposal(const MathDocumentState& state, const ItemRequest& proposal) {
  return preview_integer_review(state, read_integer_review_request(proposal.received()));
}

}  // namespace

Task<CommandAnswer> review_integer(ServiceHandle service, ItemRequest request) {
  co_return co_await run_investigation_review(std::move(service), std::move(request), review_integer_proposal);
}

}  // namespace kelvra::app
