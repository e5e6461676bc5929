/*
 * Reports, as JSON, which algebra operations can run on one item and what evaluating it gave. The
 * item is evaluated once, and that one outcome is handed to the refusal check of each operation in
 * the profile, so all entries agree on the same facts. A refusal turns into a reason and a status
 * in the operation's entry. A failed evaluation does not end the report: it becomes the
 * diagnostic, and the operations are still listed.
 */
#include "app/foundation/scalar/workspace.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/foundation/algebra/item_meaning.h"
#include "app/foundation/scalar/evaluation.h"
#include "app/foundation/scalar/profile.h"
#include "app/json/errors_json.h"
#include "app/json/guide_json.h"

namespace kelvra::app {

namespace {

// The operations that only make sense on an equation.
constexpr std::array<std::string_view, 4> kWorkspaceEquationOperations = {"solve", "simplify_sides", "add_both_sides",
                                                                          "multiply_both_sides"};

// Readiness is "ready" exactly when nothing refuses the operation; a refusal's
// code decides the status it shows.
std::string_view workspace_status_of_code(std::string_view code) {
  // A code not named here falls through to "unavailable", so equation_required and
  // interpretation_needed both show that status. A new refusal code that needs its own status must
  // be added here.
  if (code == "syntax_limit" || code == "computation_limit") return "limitExceeded";
  if (code == "needs_context") return "needsContext";
  return "unavailable";
}

// An item whose meaning cannot be read counts as no equation, and so does a relation whose op is
// anything but "eq".
bool workspace_item_is_equation(const Item& item) {
  auto meaning = read_scalar_item_meaning(item);
  if (!meaning) return false;
  const auto* relation = std::get_if<core::item::Relation>(&*meaning);
  return relation != nullptr && relation->op == "eq";
}

// What stops the operation `id`, or nothing when it can run.
std::optional<AppError> workspace_operation_refusal(std::string_view id, const Result<ScalarEvaluation>& evaluation,
                                                    bool is_equation, const Item& item, const Context* context) {
  const std::optional<AppError> as_evaluation =
      evaluation ? std::nullopt : std::optional<AppError>(evaluation.error());
  // The equation check comes before the evaluation's error, so "solve" on a plain expression
  // without a context answers equation_required, not interpretation_needed.
  if (std::ranges::find(kWorkspaceEquationOperations, id) != kWorkspaceEquationOperations.end()) {
    if (!is_equation) return new_app_error("equation_required", "This operation requires an equation.");
    return as_evaluation;
  }
  if (id == "factor") {
    if (!evaluation) return as_evaluation;
    if (!evaluation->result.forms.factored) {
      return new_app_error("form_unavailable", "This factor form is unavailable in the selected domain.");
    }
    return std::nullopt;
  }
  if (id == "complete_square") {
    if (!evaluation) return as_evaluation;
    // Both sides are optionals, so an item without a degree is refused here just as one of degree
    // 3 is.
    if (evaluation->result.degree != std::optional<std::uint8_t>(2)) {
      return new_app_error("quadratic_required", "Completing the square requires a quadratic.");
    }
    return std::nullopt;
  }
  // Asked before the evaluation's own error so that a missing argument shows as needsContext.
  // Without any context this is skipped, and interpretation_needed is answered below.
  if (id == "evaluate" && context != nullptr && !context->evaluation_argument) {
    return new_app_error("needs_context", "Supply an evaluation argument.");
  }
  // Explaining needs only a meaning, so it can be ready while the evaluation failed.
  if (id == "explain" && item.meaning) return std::nullopt;
  return as_evaluation;
}

nlohmann::json workspace_readiness_entry(const ScalarProfileOperation& operation,
                                         const std::optional<AppError>& refusal) {
  nlohmann::json reasons = nlohmann::json::array();
  if (refusal) reasons.push_back(wire_write_app_error_value(*refusal));
  return nlohmann::json{
      // Readiness speaks of the first version of each operation, whatever
      // the catalogue entry says.
      {"operation", wire_write_profile_id_value(ProfileId{operation.id, 1})},
      {"prerequisites", wire_write_text_list_value(operation.prerequisites)},
      {"reasons", std::move(reasons)},
      {"status", std::string(refusal ? workspace_status_of_code(refusal->code) : "ready")},
  };
}

}  // namespace

nlohmann::json scalar_item_workspace(const Item& item, const Context* context) {
  std::uint64_t counter = 0;
  // A missing context is turned into an ordinary evaluation error, so the code below has a single
  // failure path to handle.
  const Result<ScalarEvaluation> evaluation =
      context != nullptr
          ? prepare_scalar_evaluation(item, *context, counter)
          : Result<ScalarEvaluation>(std::unexpected(
                new_app_error("interpretation_needed", "Interpret this item to calculate with it.")));
  const bool is_equation = workspace_item_is_equation(item);
  const ScalarProfile profile = read_scalar_algebra_profile();

  nlohmann::json operations = nlohmann::json::array();
  for (const ScalarProfileOperation& operation : profile.operations) {
    operations.push_back(workspace_readiness_entry(
        operation, workspace_operation_refusal(operation.id, evaluation, is_equation, item, context)));
  }

  // The overall status comes from the evaluation's error alone: an item can be "unavailable" here
  // while its "explain" entry is "ready". This answer has no profile member.
  if (!evaluation) {
    return nlohmann::json{
        {"availableViews", nlohmann::json::array({"notation", "working"})},
        {"diagnostic", wire_write_app_error_value(evaluation.error())},
        {"operations", std::move(operations)},
        {"result", nullptr},
        {"status", std::string(workspace_status_of_code(evaluation.error().code))},
    };
  }
  // "ready" says that the evaluation succeeded; single operations may still carry refusals, such
  // as "solve" on an item that is no equation.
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
