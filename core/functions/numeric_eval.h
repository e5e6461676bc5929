#pragma once

// Floating-point values of function expressions, for plots, numerical
// searches, tables of values and the numeric membership test of domains.
// Nothing here is decided exactly: a value is a finite double or a failure,
// and every node visited is counted on a counter that the caller owns, so one
// plot or search spends one budget across all of its evaluations.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// Node visits one whole plot, search or table may spend, domain bounds
// included: a few milliseconds of work however many samples are asked for
// and however large the tree, so a run never holds the blocking pool long.
inline constexpr std::uint64_t kNumericVisitLimit = 1'048'576;
// Deepest node evaluated (the root is at depth 0): the recursion stays at 65
// levels whatever tree arrives. A domain's bounds start again at depth 0, so
// each domain nested inside a bound adds at most 65 more.
inline constexpr std::uint32_t kNumericDepthLimit = 64;

// Values of the symbols by id. Ordered so that lookups by a node's id need no
// hashing and a copy (one per composition node) stays a plain tree copy.
using NumericBindings = std::map<std::string, double, std::less<>>;

// The value of `expression` under `bindings`: always finite. Failures:
// computation_limit, missing_input, undefined_expression, invalid_function,
// missing_definition, overlapping_pieces, numerical_unavailable.
MathOutcome<double> functions_evaluate_numeric(const FunctionExpr& expression, const NumericBindings& bindings,
                                               std::uint64_t& visits);

// The same for a node at `depth`; children are evaluated one deeper, left to
// right, and the first failure is returned unchanged.
MathOutcome<double> functions_evaluate_numeric_node(const FunctionExpr& expression, const NumericBindings& bindings,
                                                    std::uint64_t& visits, std::uint32_t depth);

// Whether `x` lies in `domain`. Every bound, point, offset and period is
// evaluated without bindings at depth 0 on `visits`; one that fails to
// evaluate admits nothing and excludes nothing, so the test itself never fails.
bool domain_contains_value_numeric(const RealDomain& domain, double x, std::uint64_t& visits);

// Whether a comes before b by their floating-point values without bindings,
// in IEEE 754 totalOrder (-0 before +0). An expression that cannot be
// evaluated counts as 0, so a sort of exact roots never fails on one of them.
bool numeric_order_before(const FunctionExpr& a, const FunctionExpr& b);

}  // namespace kelvra::core
