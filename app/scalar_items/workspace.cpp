#include "app/scalar_items/workspace.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/json/errors_json.h"
#include "app/json/guide_json.h"
#include "app/scalar_items/evaluation.h"
#include "app/scalar_items/item_meaning.h"
#include "app/scalar_items/profile.h"
#include "app/scalar_items/review_helpers.h"

namespace kelvra::app {

namespace {

bool workspace_item_is_equation(const Item& item) {
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return false;
  return scalar_item_is_equation(*meaning);
}

}  // namespace

nlohmann::json scalar_item_workspace(const Item& item, const Context* context) {
  std::uint64_t counter = 0;
  const Result<ScalarEvaluation> evaluation =
      context != nullptr
          ? prepare_scalar_evaluation(item, *context, counter)
          : Result<ScalarEvaluation>(std::unexpected(
                new_app_error("interpretation_needed", "Interpret this item to calculate with it.")));
  const bool is_equation = workspace_item_is_equation(item);
  const ScalarProfile& profile = read_scalar_algebra_profile();

  nlohmann::json operations = nlohmann::json::array();
  for (const ScalarProfileOperation& operation : profile.operations) {
    operations.push_back(scalar_operation_readiness(operation, evaluation, is_equation, item, context));
  }

  if (!evaluation) {
    return nlohmann::json{
        {"availableViews", nlohmann::json::array({"notation", "working"})},
        {"diagnostic", wire_write_app_error_value(evaluation.error())},
        {"operations", std::move(operations)},
        {"result", nullptr},
        {"status", std::string(readiness_status_of_code(evaluation.error().code))},
    };
  }
  return nlohmann::json{
      {"availableViews", nlohmann::json::array({"graph", "forms", "solutions", "working"})},
      {"diagnostic", nullptr},
      {"operations", std::move(operations)},
      {"profile", wire_write_profile_id_value(ProfileId{profile.id, profile.version})},
      {"result", wire_write_equation_solution_value(*evaluation)},
      {"status", "ready"},
  };
}

}  // namespace kelvra::app
