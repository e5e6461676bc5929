#include "app/foundation/geometry/given_values.h"

namespace kelvra::app {

Result<bool> review_shared_given_values(const nlohmann::json& request, Context&, core::ComputationBudget&) {
  if (!request.is_object() || !request.contains("givenValues") || !request.at("givenValues").is_array()) return false;
  return std::unexpected(invalid_request_error("Name the shared given."));
}

}  // namespace kelvra::app
