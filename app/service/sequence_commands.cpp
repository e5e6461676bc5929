#include "app/service/sequence_commands.h"

#include <utility>

#include "app/foundation/sequences/review.h"
#include "app/service/investigation_computation.h"

namespace kelvra::app {

namespace {

// The proposal's review record, read from the proposal as the review
// loader named it.
Result<nlohmann::json> review_sequence_proposal(const MathDocumentState& state, const ItemRequest& proposal) {
  return preview_sequence_review(state, read_sequence_review_request(proposal.received()));
}

}  // namespace

Task<CommandAnswer> review_sequence(ServiceHandle service, ItemRequest request) {
  co_return co_await run_investigation_review(std::move(service), std::move(request), review_sequence_proposal);
}

}  // namespace kelvra::app
