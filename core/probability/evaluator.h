#pragma once

// The probability operations over a prepared model. The evaluator reads the
// request's condition ("given"), refuses a condition of probability zero,
// runs the one operation the name selects and adds the condition and its
// probability to the operation's answer. It keeps nothing between calls.

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityArguments;
struct ProbabilityModel;
struct ProbabilityDistributionRow;

// One operation: the model, the condition, its probability (never zero),
// the request's arguments and the budget in; a generic JSON object (sorted
// keys) or a failure out. The evaluator adds "given" and "denominator".
using ProbabilityOperation = MathOutcome<nlohmann::json> (*)(const ProbabilityModel& model,
                                                             const EventExpr& condition,
                                                             const BoundedRational& denominator,
                                                             const ProbabilityArguments& arguments,
                                                             ComputationBudget& budget);

// The operation registered under this exact name, or null.
ProbabilityOperation probability_find_operation(std::string_view name);

// Runs the named operation on the model. For "check_probability_claim" the
// condition is the claim's own "given"; for every other name the top-level
// "given" of the arguments. The condition is read and weighed before the
// name is looked at, so a bad or null condition is reported whatever the
// name.
MathOutcome<nlohmann::json> probability_evaluate_on_model(const ProbabilityModel& model, std::string_view name,
                                                          const ProbabilityArguments& arguments, ComputationBudget& budget);
// The same run of "probability_distribution", the rows its answer lists
// also appended to `listed` as their exact numbers.
MathOutcome<nlohmann::json> probability_evaluate_distribution_on_model(
    const ProbabilityModel& model, const ProbabilityArguments& arguments, ComputationBudget& budget,
    std::vector<ProbabilityDistributionRow>& listed);

// "Unknown probability operation."
MathError probability_unknown_operation_error();

}  // namespace kelvra::core
