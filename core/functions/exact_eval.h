#pragma once

// Exact evaluation of function expressions: a FunctionExpr and the
// expressions bound to its symbols become an exact value, a tree of
// rationals, π and e under arithmetic, integer and positive real powers and
// unevaluated elementary calls, in the shapes the exact arithmetic builds.
// Nothing is approximated: an undecidable condition, a missing input or a
// value outside a domain ends the evaluation with a failure that says which.

#include <cstdint>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// Deepest node evaluated (the root is at depth 0); a bound symbol's
// expression counts one level below the symbol, so a cycle of bindings ends
// here too.
inline constexpr std::uint32_t kExactEvaluationDepthLimit = 64;
// Candidate exponents k = 0, ±1, ..., ±limit tried for log a / log b.
inline constexpr std::int32_t kExactLogQuotientExponentLimit = 64;

// The exact value of `expression` under `bindings`, at depth 0.
MathOutcome<FunctionExpr> functions_evaluate_exact(const FunctionExpr& expression, const FunctionBindings& bindings,
                                                   ComputationBudget& budget);

// The exact value of one node at `depth`; children are evaluated one level
// deeper, left before right, and the first failure is returned unchanged.
// One budget step per node. Failures: computation_limit, approximate_input,
// missing_input, missing_definition, membership_unavailable,
// overlapping_pieces, undefined_expression, and those of the exact arithmetic,
// elementary functions and comparison.
MathOutcome<FunctionExpr> functions_evaluate_exact_node(const FunctionExpr& expression,
                                                        const FunctionBindings& bindings, ComputationBudget& budget,
                                                        std::uint32_t depth);

}  // namespace kelvra::core
