#pragma once

// Interval enclosures of function expressions: a floating-point range that
// holds every value of an expression while one variable runs over a closed
// interval. Plots and numerical searches ask for one before joining two
// samples, so a pole, jump or hole is never bridged by a straight line.
// Enclosures are coarse (no splitting, sine and cosine always [-1, 1]); they
// only certify that a cell has a finite range. Nothing here fails: whatever
// cannot be enclosed, for any reason, has no enclosure, and callers treat
// that as a possible break.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/functions/function_expr.h"
#include "core/functions/numeric_eval.h"

namespace kelvra::core {

// [lower, upper], both finite, lower <= upper.
struct NumericEnclosure {
  double lower = 0.0;
  double upper = 0.0;
  friend bool operator==(const NumericEnclosure&, const NumericEnclosure&) = default;
};

// The enclosure of `expression` while the symbol `variable` runs over
// [lo, hi]; every other symbol takes its value from `bindings`. Each node
// costs one visit on `visits`; past kNumericVisitLimit visits or below depth
// kNumericDepthLimit there is no enclosure. Callers start at depth 0.
std::optional<NumericEnclosure> functions_enclose_numeric(const FunctionExpr& expression, std::string_view variable,
                                                          double lo, double hi, const NumericBindings& bindings,
                                                          std::uint32_t depth, std::uint64_t& visits);

// The enclosure of the second operand of a binary node at `node_depth`: the
// same variable, interval, bindings and counter, one level deeper.
std::optional<NumericEnclosure> functions_sample_subexpression(const FunctionExpr& operand, std::string_view variable,
                                                               double lo, double hi, const NumericBindings& bindings,
                                                               std::uint32_t node_depth, std::uint64_t& visits);

// Whether the whole closed interval [a, b] lies in one interval of `domain`
// and meets no excluded point and no periodic exclusion. Bounds, points,
// offsets and periods are evaluated without bindings on `visits`; a bound
// that cannot be evaluated rules its interval out, an offset or period that
// cannot be evaluated answers false.
bool domain_covers_interval_numeric(const RealDomain& domain, double a, double b, std::uint64_t& visits);

// Whether no interval of `domain` meets the closed interval [a, b]: each lies
// wholly before a or after b (an open end at a or b counts as outside). A
// bound that cannot be evaluated may meet it, so it answers false.
bool domain_misses_interval_numeric(const RealDomain& domain, double a, double b, std::uint64_t& visits);

}  // namespace kelvra::core
