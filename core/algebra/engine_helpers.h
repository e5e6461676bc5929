#pragma once

// Small exact operations the algebra, periodic-line and steps engines apply
// to the core's values and trees.

#include <optional>
#include <string>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"
#include "core/rewrite.h"

namespace kelvra::core {

MathOutcome<BoundedRational> rational_from_i64(std::int64_t value);

// A family base + k·period of solutions of c·x + b: ((base − b)/c, |period/c|).
struct PeriodicFamily {
  BoundedRational base;
  BoundedRational period;
  friend bool operator==(const PeriodicFamily&, const PeriodicFamily&) = default;
};
MathOutcome<PeriodicFamily> rescale_periodic_family(const BoundedRational& factor, const BoundedRational& shift,
                                                   const PeriodicFamily& family);

// A rule for rewrite_expr_with_rule: a real call of `function` whose
// argument mentions `symbol` becomes the symbol `replacement`.
ExprRewriteRule replace_calls_with_symbol(std::string function, std::string symbol, std::string replacement);

// Each element of `first` equal to one still in `second` is dropped from
// both; each element of `second` cancels at most one. Orders are kept.
void cancel_shared_terms(std::vector<Expr>& first, std::vector<Expr>& second);

}  // namespace kelvra::core
