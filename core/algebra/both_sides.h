#pragma once

// Adding a term to both sides of a relation, or multiplying or dividing both
// sides by it, as an exhaustive list of cases by the sign of the term: a
// negative factor reverses an order relation, and a zero factor leaves the
// relation as it was.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// The operation is kAddBothSides, kMultiplyBothSides or kDivideBothSides
// (any other name combines like multiplying). Answers {cases [{conditions,
// result, retainsOriginal (multiplying and dividing only)}], conditions (the
// term's definedness conditions), exhaustive true, kind "cases"}, a generic
// value with sorted keys; each result is the new relation as a notebook item
// record. relation_required when the item is not a single relation; the
// failures of reading the term as a rational form and of its constant value
// pass through.
MathOutcome<nlohmann::json> apply_to_both_sides(const ScalarItem& relation, std::string_view operation,
                                                const Expr& term, ComputationBudget& budget);

}  // namespace kelvra::core
