/*
 * Looks a family up in the table from family_routes() and calls the function pointer its row holds
 * for the work asked. The lookup is a linear search that stops at the family's first row, and the
 * pointer is compared with null before the call. A command, operation or estimate without a
 * pointer ends in the family_unavailable error, while the review command and the request reader
 * fall back to a more general path.
 */
#include "app/foundation/family_routes.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/identity/logic.h"

namespace kelvra::app {

bool is_logic_document_command(std::string_view name, const std::string* family) {
  // A row that names a family settles the answer. The payload's family counts just for a name that
  // has no row, or whose row leaves the family unset.
  if (const DocumentCommandRow* row = find_document_command_row(name); row != nullptr && row->family) {
    return *row->family == DocumentFamily::logic;
  }
  if (name != "set_math_context" && name != "accept_math_items") return false;
  return family != nullptr && *family == kLogicFamilyId;
}

Result<MathDocumentChange> apply_family_command(DocumentFamily family, std::string_view name,
                                                const DocumentCommand& command, const MathDocumentState& state) {
  const std::span<const FamilyRoute> routes = family_routes();
  const auto route = std::ranges::find(routes, family, &FamilyRoute::family);
  // A row that fills apply_review alone is refused here too, since this path has a state but no
  // review input to hand it.
  if (route == routes.end() || route->apply == nullptr) return std::unexpected(family_unavailable_error());
  return route->apply(name, command, state);
}

Result<MathDocumentChange> apply_family_review_command(DocumentFamily family, std::string_view name,
                                                       const DocumentCommand& command, const ItemReviewInput& input) {
  const std::span<const FamilyRoute> routes = family_routes();
  const auto route = std::ranges::find(routes, family, &FamilyRoute::family);
  // apply_review wins when a row fills both pointers. A family without a row also falls through,
  // and apply_family_command then gives the refusal.
  if (route != routes.end() && route->apply_review != nullptr) return route->apply_review(name, command, input);
  return apply_family_command(family, name, command, input.state);
}

Result<nlohmann::json> run_family_operation(DocumentFamily family, const MathDocumentState& state,
                                            const ItemRequest& request, core::ComputationBudget& budget) {
  const std::span<const FamilyRoute> routes = family_routes();
  const auto route = std::ranges::find(routes, family, &FamilyRoute::family);
  if (route == routes.end() || route->run_operation == nullptr) return std::unexpected(family_unavailable_error());
  return route->run_operation(state, request, budget);
}

ItemRequest read_family_item_request(DocumentFamily family, nlohmann::json arguments) {
  const std::span<const FamilyRoute> routes = family_routes();
  const auto route = std::ranges::find(routes, family, &FamilyRoute::family);
  // The return type has no room for an error, so a family without a row still gets a request; the
  // refusal comes when that request is run.
  if (route == routes.end() || route->read_request == nullptr) return read_item_request(std::move(arguments));
  return route->read_request(std::move(arguments));
}

Result<EmpiricalModelAnswer> estimate_family_model(DocumentFamily family, const MathDocumentState& state,
                                                   const ItemRequest& request) {
  const std::span<const FamilyRoute> routes = family_routes();
  const auto route = std::ranges::find(routes, family, &FamilyRoute::family);
  if (route == routes.end() || route->estimate_model == nullptr) return std::unexpected(family_unavailable_error());
  return route->estimate_model(state, request);
}

}  // namespace kelvra::app
