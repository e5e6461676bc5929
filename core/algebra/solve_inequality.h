#pragma once

// Exact solution set of one relation in one unknown under the context's
// assumptions, as a union of intervals: every point where a sign can change
// is an exact root of degree at most two, the line is cut there, and each
// open piece and each cut point is tested once with exact arithmetic.

#include <cstddef>
#include <span>
#include <string_view>

#include "core/algebra/relation_sets.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/json/json_box.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// Distinct critical points of one sign chart. Every point costs a test of
// the relation and every assumption there and at a sample beside it, each
// possibly at an irrational root.
inline constexpr std::size_t kCriticalPointLimit = 16;

inline constexpr std::string_view kSignDecompositionMethod = "exactSignDecomposition";

// The relation is `form` compared with 0 by `op`; the assumptions must hold
// too. Answers {conditions (the relation's only), intervals [{lower, upper,
// lowerClosed, upperClosed}] in increasing order with null for an unbounded
// end, kind "intervals", method, notation, targetSymbolId}, a generic value
// with sorted keys in a box. Neighbouring pieces fuse through an included cut point.
// needs_context when a polynomial holds another symbol; degree_unavailable
// above degree two; computation_limit past kCriticalPointLimit points;
// relation_required for an operator other than the six when it is tested.
MathOutcome<JsonBox> solve_inequality_by_signs(const RationalForm& form, std::string_view op,
                                               std::string_view target, std::span<const AssumptionForm> assumptions,
                                               ComputationBudget& budget);

}  // namespace kelvra::core
