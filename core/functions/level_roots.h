#pragma once

// Every input x of a declared real function inside a bounded window with
// f(x) = L, found with exact arithmetic only. The answer is complete or the
// call fails: it lists every root, says there is none, says that every point
// of a stated set is a root, or splits a piecewise body into one such answer
// per piece and interval. Bodies that are quotients of polynomials whose
// residual N − L·M has degree at most two are solved through that residual;
// bodies with an admitted shape through the inversion of their outer
// function (level_roots_shape.h).

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_spec.h"

namespace kelvra::core {

// The answer object (keys in byte order): `set` ("empty", "finite",
// "domainWindow" or "piecewise"), `window`, `values`, `domain`, `parts`,
// `complete` (always true) and `verification`, as each case needs. The
// window must be one interval with both ends present; `level` is closed (the
// bindings are substituted into the body only). Failures: window_required,
// roots_unavailable, comparison_unavailable, membership_unavailable,
// check_unavailable, root_limit, and those of the operations used
// (validation, set operations, exact evaluation, comparison, membership, the
// properties analysis, the period index range and the budget).
MathOutcome<nlohmann::json> functions_exact_roots(const FunctionSpec& spec, const FunctionBindings& bindings,
                                                  const FunctionExpr& level, const RealDomain& window,
                                                  ComputationBudget& budget);

}  // namespace kelvra::core
