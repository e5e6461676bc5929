#pragma once

// Small exact operations the algebra, periodic-line and steps engines apply
// to the core's values and trees.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/expr.h"
#include "core/rational.h"
#include "core/rewrite.h"

namespace kelvra::core {

MathOutcome<BoundedRational> rational_from_i64(std::int64_t value);

// An item in two letters, with the first letter's whole value fixed.
struct IntegerPairItem {
  ScalarItem item;
  std::string first_symbol;
  std::string second_symbol;
  std::int64_t first_value = 0;
};
// The value evaluate_item_at reports with the first letter at its value and
// the second at `second_value`; none for every failure.
std::optional<BoundedRational> evaluate_item_at_integer_pair(const IntegerPairItem& pair, std::int64_t second_value,
                                                             ComputationBudget& budget);

// The y at which the relation in x and y holds for the whole value of x,
// taken from its residual at y = 0, 1 and 2: when the two differences are
// equal and not zero the residual is linear in y there and y = −r(0)/(r(1) −
// r(0)). None when the relation is not so, or an evaluation fails.
std::optional<BoundedRational> solve_relation_for_y(const ScalarItem& item, std::string_view x_symbol,
                                                    std::string_view y_symbol, std::int64_t x,
                                                    ComputationBudget& budget);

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
