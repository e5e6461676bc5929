/*
 * Builds the answer that tells the front end what can be done with one scalar item. The evaluation
 * is prepared once, and its outcome, value or error, feeds both the readiness of the profile's
 * operations and the fields after them. The operations are filled in before that outcome is
 * examined, so a failed evaluation still comes with the full list.
 */
#include "app/scalar_items/workspace.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/json/errors_json.h"
#include "app/json/guide_json.h"
#include "app/json/math_json.h"
#include "app/scalar_items/evaluation.h"
#include "app/scalar_items/item_meaning.h"
#include "app/scalar_items/profile.h"
#include "app/scalar_items/review_helpers.h"

namespace kelvra::app {

namespace {

// An item whose meaning cannot be read counts as no equation, so solving it is refused for want of
// an equation.
bool workspace_item_is_equation(const Item& item) {
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return false;
  return scalar_item_is_equation(*meaning);
}

}  // namespace

const core::JsonRecord<ScalarItemWorkspace>& json_record(core::JsonType<ScalarItemWorkspace>) {
  using core::json_field;
  static const core::JsonRecord<ScalarItemWorkspace> record(
      "ScalarItemWorkspace", core::JsonUnknownKeys::Skip,
      {json_field<&ScalarItemWorkspace::available_views>("availableViews"),
       json_field<&ScalarItemWorkspace::diagnostic>("diagnostic"),
       json_field<&ScalarItemWorkspace::operations>("operations"),
       json_field<&ScalarItemWorkspace::profile>("profile", core::kJsonLeftOutWhenAbsent),
       json_field<&ScalarItemWorkspace::result>("result"), json_field<&ScalarItemWorkspace::status>("status")});
  return record;
}

ScalarItemWorkspace scalar_item_workspace(const Item& item, const Context* context) {
  std::uint64_t counter = 0;
  // A missing context becomes an error of the same type as a failed preparation, so both leave by
  // the one path below.
  Result<ScalarEvaluation> evaluation =
      context != nullptr
          ? prepare_scalar_evaluation(item, *context, counter)
          : Result<ScalarEvaluation>(std::unexpected(
                new_app_error("interpretation_needed", "Interpret this item to calculate with it.")));
  const bool is_equation = workspace_item_is_equation(item);
  const ScalarProfile& profile = read_scalar_algebra_profile();

  ScalarItemWorkspace workspace;
  workspace.operations.reserve(profile.operations.size());
  for (const ScalarProfileOperation& operation : profile.operations) {
    // Must stay ahead of the moves below, which empty the evaluation read here.
    workspace.operations.push_back(scalar_operation_readiness(operation, evaluation, is_equation, item, context));
  }

  if (!evaluation) {
    workspace.available_views = {"notation", "working"};
    // Derived from the code before the error is moved out; interpretation_needed, for example,
    // gives "unavailable".
    workspace.status = std::string(readiness_status_of_code(evaluation.error().code));
    workspace.diagnostic = std::move(evaluation.error());
    return workspace;
  }
  workspace.available_views = {"graph", "forms", "solutions", "working"};
  workspace.profile = ProfileId{profile.id, profile.version};
  workspace.result = wire_equation_solution(std::move(*evaluation));
  workspace.status = "ready";
  return workspace;
}

}  // namespace kelvra::app
