#pragma once

// "probability_distribution" and "probability_order_groups": the exact
// conditional distribution of a declared random variable with its
// expectation, second moment and variance, its rows paged; and the order
// groups of an ordered counting draw, each with its conditional
// probability.

#include <cstddef>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityArguments;
struct ProbabilityModel;

// Reads "variableId", "offset" and "count". The whole space is scanned
// once; a scan stopped by a limit or a failure on any outcome answers
// "partial" with the outcomes scanned and the conditional mass examined.
// Past 4,096 distinct values only the moments are kept
// ("distributionStatus" "limitExceeded").
MathOutcome<nlohmann::json> probability_variable_distribution(const ProbabilityModel& model,
                                                              const EventExpr& condition,
                                                              const BoundedRational& denominator,
                                                              const ProbabilityArguments& arguments,
                                                              ComputationBudget& budget);

// One row the answer lists, as the exact numbers it is written from.
struct ProbabilityDistributionRow {
  BoundedRational value;
  BoundedRational probability;
};
// The same answer, each row it lists also appended to `listed` in order, for
// a caller that works on the numbers rather than reading them back; the
// answer carries its "rows" as their written text (a prepared text,
// core/json/format.h), which a caller hands on as it is.
MathOutcome<nlohmann::json> probability_variable_distribution_listing(
    const ProbabilityModel& model, const EventExpr& condition, const BoundedRational& denominator,
    const ProbabilityArguments& arguments, ComputationBudget& budget, std::vector<ProbabilityDistributionRow>& listed);

// The counting engine's "counting_order_groups" answer for the space's
// root draw (the arguments passed on unchanged), every group, ordering and
// projected outcome given its probability under the condition, and the
// listed outcomes their masses in the model.
MathOutcome<nlohmann::json> probability_order_groups(const ProbabilityModel& model, const EventExpr& condition,
                                                     const BoundedRational& denominator,
                                                     const ProbabilityArguments& arguments, ComputationBudget& budget);

}  // namespace kelvra::core
