#pragma once

// The level roots of a body with an admitted shape
//   f(x) = outerScale · g(innerScale · x + innerOffset) + outerOffset:
// g is inverted by a fixed table, the periodic branches of sin, cos and tan
// are enumerated inside the window, and every candidate mapped back to x is
// kept only after exact substitution proves f(x) = L. The caller,
// functions_exact_roots, has already checked the window, substituted the
// bindings and evaluated the level.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_spec.h"

namespace kelvra::core {

// Most roots one answer lists.
inline constexpr std::size_t kLevelRootsLimit = 64;
// Widest index span enumerated for one periodic base solution: the index
// range carries a margin on each side, so it is a little above the root limit.
inline constexpr std::int64_t kLevelRootsIndexSpanLimit = 70;

// The answer "empty" without a verification: nothing to search, or a level
// the outer function never takes.
nlohmann::json functions_level_roots_empty_answer(const RealDomain& window);
// The answer of a procedure that lists roots: "finite" when `values` holds
// one, else "empty", with the text saying what each listed root satisfies.
nlohmann::json functions_level_roots_list_answer(const RealDomain& window, nlohmann::json values,
                                                 std::string_view verification);

struct ShapeLevelRootsInput {
  const FunctionSpec& spec;
  const FunctionBindings& bindings;
  // The body with the bindings substituted.
  const FunctionExpr& body;
  // The exact level.
  const FunctionExpr& level;
  // One bounded interval, possibly with exclusions.
  const RealDomain& window;
  // The declared domain intersected with the window.
  const RealDomain& effective_domain;
};

// The answer object as functions_exact_roots gives it. Failures:
// roots_unavailable (no shape, an outer function without an inversion rule,
// a constant transformation without established totality),
// comparison_unavailable (an unresolved window membership or constant
// order), membership_unavailable (an unresolved declared-domain membership),
// window_required (the window's inner image is not one bounded interval),
// root_limit, check_unavailable, and those of the operations used.
MathOutcome<nlohmann::json> functions_exact_roots_through_shape(const ShapeLevelRootsInput& input,
                                                                ComputationBudget& budget);

}  // namespace kelvra::core
