/*
 * Evaluates items at whole-number points and solves a relation for y from three such values, next
 * to small operations on periodic families, calls and term lists. Solving goes through the pair
 * evaluation, which builds its exact values with rational_from_i64. Those two steps turn every
 * failure into an empty optional, so their callers cannot tell an undefined value from an
 * exhausted budget, while the functions that return MathOutcome pass the error on.
 */
#include "core/algebra/engine_helpers.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/algebra/item_evaluation.h"
#include "core/expression/expression_builders.h"
#include "core/rewrite.h"
#include "core/weigh.h"

namespace kelvra::core {

// Going through decimal text covers the whole range, including the smallest int64, whose absolute
// value does not fit the type.
MathOutcome<BoundedRational> rational_from_i64(std::int64_t value) {
  return rational_from_parts(std::to_string(value), "1");
}

std::optional<BoundedRational> evaluate_item_at_integer_pair(const IntegerPairItem& pair, std::int64_t second_value,
                                                             ComputationBudget& budget) {
  MathOutcome<BoundedRational> first = rational_from_i64(pair.first_value);
  MathOutcome<BoundedRational> second = rational_from_i64(second_value);
  if (!first || !second) return std::nullopt;
  SymbolValues values;
  values.insert_or_assign(pair.first_symbol, make_rational(std::move(*first)));
  values.insert_or_assign(pair.second_symbol, make_rational(std::move(*second)));
  // A relation of plain arithmetic weighs straight to its value, many times
  // faster than its rational form; anything weighing cannot settle (a root,
  // a division by zero) takes the general evaluation, which says the same
  // or that there is no value.
  if (const auto* relation = std::get_if<item::Relation>(&pair.item)) {
    const Expr residual = substitute_expr_symbols(expr_difference(relation->left, relation->right), values);
    // Only a success returns here; a missing value is not yet a failure. Neither substitution nor
    // weighing is given the budget, so it matters only to the general evaluation below.
    if (auto value = evaluate_expr_exactly(residual)) return std::move(*value);
  }
  MathOutcome<ItemEvaluation> evaluation = evaluate_item_at(pair.item, values, budget);
  if (!evaluation) return std::nullopt;
  return std::move(evaluation->value);
}

std::optional<BoundedRational> solve_relation_for_y(const ScalarItem& item, std::string_view x_symbol,
                                                    std::string_view y_symbol, std::int64_t x,
                                                    ComputationBudget& budget) {
  const IntegerPairItem pair{item, std::string(x_symbol), std::string(y_symbol), x};
  std::optional<BoundedRational> residuals[3];
  for (std::int64_t y = 0; y < 3; ++y) {
    residuals[y] = evaluate_item_at_integer_pair(pair, y, budget);
    if (!residuals[y]) return std::nullopt;
  }
  // For 2y = x at x = 1 the residuals 2y − 1 are −1, 1 and 3. Both differences are 2, so y = 1/2,
  // which need not be whole. For y² = 0 they are 0, 1 and 4, and the differences 1 and 3 give no
  // answer.
  const MathOutcome<BoundedRational> first = rational_subtract(*residuals[1], *residuals[0]);
  const MathOutcome<BoundedRational> second = rational_subtract(*residuals[2], *residuals[1]);
  // A zero difference means the residual does not change with y; refusing it here also keeps the
  // division below from having a zero divisor.
  if (!first || !second || *first != *second || rational_is_zero(*first)) return std::nullopt;
  MathOutcome<BoundedRational> y = rational_divide(rational_negate(*residuals[0]), *first);
  if (!y) return std::nullopt;
  return std::move(*y);
}

MathOutcome<PeriodicFamily> rescale_periodic_family(const BoundedRational& factor, const BoundedRational& shift,
                                                   const PeriodicFamily& family) {
  // The shift is taken off before dividing: factor 2, shift 30, base 90 and period 360 give base
  // 30 and period 180. A negative factor would only reverse the direction of the steps, hence the
  // absolute value. A zero factor fails in the division.
  auto shifted = rational_subtract(family.base, shift);
  if (!shifted) return std::unexpected(shifted.error());
  auto base = rational_divide(*shifted, factor);
  if (!base) return std::unexpected(base.error());
  auto period = rational_divide(family.period, factor);
  if (!period) return std::unexpected(period.error());
  return PeriodicFamily{std::move(*base), rational_abs(*period)};
}

ExprRewriteRule replace_calls_with_symbol(std::string function, std::string symbol, std::string replacement) {
  // The rule owns its strings and may outlive the caller's. An empty result means that the rule
  // does not apply to this node.
  return [function = std::move(function), symbol = std::move(symbol),
          replacement = std::move(replacement)](const Expr& node) -> std::optional<Expr> {
    const auto* call = node.as<expr::Real>();
    if (call == nullptr || call->function != function || !expr_uses_symbol(*call->argument, symbol)) {
      return std::nullopt;
    }
    return make_symbol(replacement);
  };
}

void cancel_shared_terms(std::vector<Expr>& first, std::vector<Expr>& second) {
  std::vector<Expr> kept;
  kept.reserve(first.size());
  // The lists must be different vectors, since `second` shrinks while `first` is being walked.
  for (Expr& element : first) {
    const auto match = std::find(second.begin(), second.end(), element);
    if (match != second.end()) {
      second.erase(match);
    } else {
      kept.push_back(std::move(element));
    }
  }
  first = std::move(kept);
}

}  // namespace kelvra::core
