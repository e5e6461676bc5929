/*
 * Works out an expression exactly by walking its tree with one letter replaced by a number. eval
 * picks the node's kind and calls itself on the children, through map for one-child nodes, fold
 * for sums and products, and integer_power for powers. Results come in three forms that the steps
 * keep apart: a number, an empty optional for no value, and an error. The budget is shared by
 * reference across the walk, so the cost of all branches adds up.
 */
#include "core/letter_value.h"

#include <cstdlib>

namespace kelvra::core {
namespace {

using Value = std::optional<BoundedRational>;

// Shared by a foreign symbol and by node kinds that eval does not list, so both give the same code
// and text.
MathError unavailable() {
  return math_error_with_code("absolute_unavailable",
                              "A line with bars is weighed when it holds sums, products, quotients and powers.");
}

struct LetterWalk {
  std::string_view letter;
  const BoundedRational& value;
  ComputationBudget& budget;

  MathOutcome<Value> eval(const Expr& node) {
    // One unit is charged before the node is looked at, so even a leaf can end the walk when the
    // budget runs out.
    if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
    if (const auto* rational = node.as<expr::Rational>()) return Value(rational->value);
    if (const auto* symbol = node.as<expr::Symbol>()) {
      if (symbol->id == letter) return Value(value);
      return std::unexpected(unavailable());
    }
    if (const auto* negate = node.as<expr::Negate>()) {
      return map(*negate->value, [](const BoundedRational& v) { return rational_negate(v); });
    }
    if (const auto* absolute = node.as<expr::Absolute>()) {
      return map(*absolute->value, [](const BoundedRational& v) { return rational_abs(v); });
    }
    if (const auto* sum = node.as<expr::Add>()) return fold(sum->terms, rational_zero(), rational_add);
    if (const auto* product = node.as<expr::Multiply>()) return fold(product->factors, rational_one(), rational_multiply);
    if (const auto* divide = node.as<expr::Divide>()) {
      auto numerator = eval(*divide->numerator);
      if (!numerator) return numerator;
      auto denominator = eval(*divide->denominator);
      if (!denominator) return denominator;
      // Both sides are weighed before this test, so an error in the denominator wins over a
      // numerator that has no value. For 1/(x - 2) at 2 the denominator is 0 and the result is
      // empty, not an error.
      if (!*numerator || !*denominator || rational_compare(**denominator, rational_zero()) == 0) return Value();
      auto quotient = rational_divide(**numerator, **denominator);
      if (!quotient) return std::unexpected(quotient.error());
      return Value(std::move(*quotient));
    }
    if (const auto* power = node.as<expr::IntegerPower>()) return integer_power(*power);
    return std::unexpected(unavailable());
  }

  template <typename F>
  MathOutcome<Value> map(const Expr& child, F&& f) {
    auto inner = eval(child);
    if (!inner || !*inner) return inner;
    return Value(f(**inner));
  }

  // The start value is what an empty list gives: 0 for a sum, 1 for a product.
  MathOutcome<Value> fold(const std::vector<Expr>& children, BoundedRational start,
                          MathOutcome<BoundedRational> (*combine)(const BoundedRational&, const BoundedRational&)) {
    BoundedRational total = std::move(start);
    for (const Expr& child : children) {
      auto part = eval(child);
      // The first child without a number ends the fold, whether it failed or has no value; later
      // children are not visited.
      if (!part || !*part) return part;
      auto next = combine(total, **part);
      if (!next) return std::unexpected(next.error());
      total = std::move(*next);
    }
    return Value(std::move(total));
  }

  MathOutcome<Value> integer_power(const expr::IntegerPower& power) {
    auto base = eval(*power.base);
    if (!base || !*base) return base;
    const bool zero = rational_compare(**base, rational_zero()) == 0;
    // Must come before the loop: 0 to the power 0 would otherwise come out as 1, and a negative
    // exponent would divide by zero below.
    if (zero && power.exponent <= 0) return Value();
    BoundedRational result = rational_one();
    const std::int64_t count = std::llabs(static_cast<std::int64_t>(power.exponent));
    for (std::int64_t i = 0; i < count; ++i) {
      // A large exponent is bounded by the budget rather than a limit of its own.
      if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
      auto next = rational_multiply(result, **base);
      if (!next) return std::unexpected(next.error());
      result = std::move(*next);
    }
    if (power.exponent < 0) {
      // For the exponent -2 at 2 the loop has built 4, and this turns it into 1/4.
      auto inverse = rational_divide(rational_one(), result);
      if (!inverse) return std::unexpected(inverse.error());
      result = std::move(*inverse);
    }
    return Value(std::move(result));
  }
};

}  // namespace

MathOutcome<std::optional<BoundedRational>> evaluate_with_letter_value(const Expr& expression,
                                                                       std::string_view letter,
                                                                       const BoundedRational& value,
                                                                       ComputationBudget& budget) {
  return LetterWalk{letter, value, budget}.eval(expression);
}

}  // namespace kelvra::core
