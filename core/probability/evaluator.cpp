/*
 * Runs a probability operation under a condition on a prepared model. Both public entry points
 * share evaluate_under_condition, which reads the condition, checks it against the model, weighs
 * it and only then calls back into the operation. They differ in that callback: one looks the name
 * up in a fixed table, the other goes straight to the distribution that also lists its rows.
 */
#include "core/probability/evaluator.h"

#include <utility>

#include "core/json/member.h"
#include "core/probability/claims.h"
#include "core/probability/distribution.h"
#include "core/probability/errors.h"
#include "core/probability/event_probability.h"
#include "core/probability/events.h"
#include "core/probability/law_page.h"
#include "core/probability/model.h"
#include "core/probability/probability_arguments.h"
#include "core/probability/specification_json.h"
#include "core/probability/tree.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

// Ties a public name to a plain function pointer, so an operation can keep no state of its own in
// the table.
struct ProbabilityOperationRow {
  std::string_view name;
  ProbabilityOperation operation;
};

// Every operation the evaluator runs, one row each.
constexpr ProbabilityOperationRow kProbabilityOperationRows[] = {
    {"probability_law", probability_law_page},
    {"probability_distribution", probability_variable_distribution},
    {"probability_order_groups", probability_order_groups},
    {"probability_event", probability_event_operation},
    {"probability_relation", probability_relation_operation},
    {"probability_tree", probability_tree_operation},
    {"check_probability_claim", probability_check_claim},
};

}  // namespace

MathError probability_unknown_operation_error() { return invalid_probability_error("Unknown probability operation."); }

ProbabilityOperation probability_find_operation(std::string_view name) {
  // Comparison is by exact bytes, so a different case or a trailing space finds nothing.
  for (const ProbabilityOperationRow& row : kProbabilityOperationRows) {
    if (row.name == name) return row.operation;
  }
  return nullptr;
}

namespace {

// The "given" of a request (null when left out).
const nlohmann::json& given_of(const ProbabilityArguments& arguments) {
  // Returns a reference and not a copy, so the arguments must outlive its use.
  return arguments.given ? **arguments.given : json_null();
}

// The condition `given` (null when left out) read and weighed, then
// `operation` run on it; the condition and its probability are added to the
// answer.
template <typename Operation>
MathOutcome<nlohmann::json> evaluate_under_condition(const ProbabilityModel& model, const nlohmann::json& given,
                                                     ComputationBudget& budget, Operation&& operation) {
  auto condition = probability_read_event_value(model, given, "given");
  if (!condition) return std::unexpected(condition.error());
  // A condition can be well formed yet not fit this model, so it is checked before its probability
  // is computed.
  if (auto fits = probability_validate_event_in_model(model, *condition, budget); !fits) {
    return std::unexpected(fits.error());
  }
  auto denominator = probability_of_event(model, *condition, budget);
  if (!denominator) return std::unexpected(denominator.error());
  // The probability is an exact rational, so this test needs no tolerance. Beyond this point
  // operations may divide by it: for the odd faces of a fair die it is 1/2.
  if (rational_is_zero(*denominator)) {
    return std::unexpected(math_error_with_code(
        kCodeUndefinedConditioning, "This event has probability zero; conditional probability is undefined."));
  }
  auto answer = operation(*condition, *denominator);
  // A failed operation leaves no object to write into, so it returns before the two members are
  // added.
  if (!answer) return answer;
  (*answer)["given"] = wire_write_event_expr_value(*condition);
  (*answer)["denominator"] = wire_write_rational_value(*denominator);
  return answer;
}

}  // namespace

MathOutcome<nlohmann::json> probability_evaluate_on_model(const ProbabilityModel& model, std::string_view name,
                                                          const ProbabilityArguments& arguments,
                                                          ComputationBudget& budget) {
  // A claim carries its own condition; a "given" beside it is not read.
  const nlohmann::json& given =
      name == "check_probability_claim" ? json_member_or_null(*arguments.claim, "given") : given_of(arguments);
  // Capturing by reference is sound because the callback runs before this call returns.
  return evaluate_under_condition(
      model, given, budget,
      [&](const EventExpr& condition, const BoundedRational& denominator) -> MathOutcome<nlohmann::json> {
        const ProbabilityOperation operation = probability_find_operation(name);
        // The lookup gives null for an unknown name, which must be caught before the pointer is
        // called.
        if (operation == nullptr) return std::unexpected(probability_unknown_operation_error());
        return operation(model, condition, denominator, arguments, budget);
      });
}

MathOutcome<nlohmann::json> probability_evaluate_distribution_on_model(
    const ProbabilityModel& model, const ProbabilityArguments& arguments, ComputationBudget& budget,
    std::vector<ProbabilityDistributionRow>& listed) {
  // If the condition is refused the callback never runs, so `listed` stays as the caller passed
  // it.
  return evaluate_under_condition(model, given_of(arguments), budget,
                                  [&](const EventExpr& condition, const BoundedRational& denominator) {
                                    return probability_variable_distribution_listing(model, condition, denominator,
                                                                                     arguments, budget, listed);
                                  });
}

}  // namespace kelvra::core
