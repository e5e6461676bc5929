#include "app/foundation/geometry/commands.h"

#include <utility>

#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

AppError unavailable_edit_error() {
  return invalid_request_error("This function or construction edit is unavailable.");
}

}  // namespace

Result<GeometryInputValues> read_geometry_input_values(const nlohmann::json& payload) {
  const json* values = core::json_member(payload, "values");
  if (values == nullptr || !values->is_object()) {
    return std::unexpected(invalid_request_error("Supply the exact input values."));
  }
  GeometryInputValues read;
  for (const auto& [key, value] : values->items()) read.entries.emplace_back(key, value);
  return read;
}

Result<nlohmann::json> geometry_input_review_request(const MathDocumentState&, const nlohmann::json&,
                                                     core::ComputationBudget&) {
  return std::unexpected(unavailable_edit_error());
}

Result<nlohmann::json> review_function_or_construction(const MathDocumentState&, const nlohmann::json&,
                                                       std::string_view) {
  return std::unexpected(unavailable_edit_error());
}

Result<MathDocumentChange> apply_geometry_command(std::string_view, const nlohmann::json&, MathDocumentState,
                                                  core::ComputationBudget&) {
  return std::unexpected(unavailable_edit_error());
}

Result<MathDocumentChange> apply_geometry_command_with_budget(std::string_view name, const nlohmann::json& arguments,
                                                              MathDocumentState input) {
  core::ComputationBudget budget = core::start_computation_budget();
  return apply_geometry_command(name, arguments, std::move(input), budget);
}

}  // namespace kelvra::app
