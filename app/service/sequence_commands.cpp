#include "app/service/sequence_commands.h"

#include <utility>

#include "app/foundation/sequences/review.h"
#include "app/service/investigation_computation.h"
#include "app/store/domains/sequences.h"

namespace kelvra::app {

namespace {

// The command's edge: the proposal is read once into its record.
Result<nlohmann::json> review_sequence_proposal(const MathDocumentState& state, const nlohmann::json& request) {
  return preview_sequence_review(state, read_sequence_review_request(request));
}

}  // namespace

Task<CommandAnswer> review_sequence_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_investigation_review(std::move(service), std::move(args), review_sequence_proposal);
}

Task<CommandAnswer> read_sequence_view_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await read_investigation_view(std::move(service), std::move(args), SequenceStore::read_named_view);
}

}  // namespace kelvra::app
