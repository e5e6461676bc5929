#include "app/service/integer_commands.h"

#include <utility>

#include "app/foundation/integers/review.h"
#include "app/service/investigation_computation.h"
#include "app/store/domains/integers.h"

namespace kelvra::app {

namespace {

// The command's edge: the proposal is read once into its record.
Result<nlohmann::json> review_integer_proposal(const MathDocumentState& state, const nlohmann::json& request) {
  return preview_integer_review(state, read_integer_review_request(request));
}

}  // namespace

Task<CommandAnswer> review_integer_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_investigation_review(std::move(service), std::move(args), review_integer_proposal);
}

Task<CommandAnswer> read_integer_view_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await read_investigation_view(std::move(service), std::move(args), IntegerStore::read_named_view);
}

}  // namespace kelvra::app
