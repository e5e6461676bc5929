/*
 * Reduces an expression tree to a normalized quotient of polynomials together with the conditions
 * under which it is defined. expr_to_rational_form charges one step, has unnormalized handle the
 * node by its kind and normalizes the result; unnormalized calls back into it for the children, so
 * they arrive already normalized and a canceled budget is noticed on the way down. A node that is
 * no quotient of polynomials has to reduce to a number, stand as a symbol or end in an error,
 * whose code callers use to tell a line that does not fit from a real failure.
 */
#include "core/algebra/expr_rational_form.h"

#include <cstdlib>

#include "core/algebra/exact_roots.h"
#include "core/exact_values.h"
#include "core/latex.h"

namespace kelvra::core {
namespace {

// General powers are read only with a whole exponent up to this magnitude.
constexpr std::int64_t kPowerExponentLimit = 1024;

MathError fail(std::string_view code, std::string_view message) { return math_error_with_code(code, message); }

// The constant value of a child's form: errors returned, none when it holds
// a variable.
MathOutcome<std::optional<BoundedRational>> constant_of(const Expr& child, ComputationBudget& budget) {
  // Constancy is judged on the normalized form, not on the tree: 5 + x - x counts as the number 5.
  auto form = expr_to_rational_form(child, budget);
  if (!form) return std::unexpected(form.error());
  return rational_form_constant_value(*form);
}

// Takes the outcome of the count itself, so a failed count passes straight through. For scale, 57!
// is about 4.05e76 and lies below 2^256, about 1.16e77, while 58! lies above it.
MathOutcome<RationalForm> from_count(MathOutcome<mpz_class> count) {
  if (!count) return std::unexpected(count.error());
  // A count beyond the 256-bit bound cannot enter further arithmetic.
  auto value = whole_count_to_rational(*count);
  if (!value) return std::unexpected(value.error());
  return rational_form_from_rational(*value);
}

MathOutcome<RationalForm> integer_power(const Expr& base, std::int64_t exponent, ComputationBudget& budget) {
  auto form = expr_to_rational_form(base, budget);
  if (!form) return form;
  // A power of zero or less needs a base that is not zero. The condition is taken from the base
  // before it is raised or inverted, so x^-2 records x ≠ 0 and x^0 keeps that condition although
  // its value is 1.
  if (exponent <= 0) {
    if (auto added = add_definedness_condition(form->conditions, form->numerator); !added) {
      return std::unexpected(added.error());
    }
  }
  // The magnitude is taken in 64 bits because -2147483648 has no positive counterpart in a signed
  // 32-bit integer.
  const auto magnitude = static_cast<std::uint32_t>(std::llabs(exponent));
  auto numerator = polynomial_power(form->numerator, magnitude, budget);
  if (!numerator) return std::unexpected(numerator.error());
  auto denominator = polynomial_power(form->denominator, magnitude, budget);
  if (!denominator) return std::unexpected(denominator.error());
  // Both parts were raised to the positive magnitude, so the swap alone inverts: (x/y)^-2 gives
  // x^2 and y^2, then y^2 over x^2.
  if (exponent < 0) std::swap(*numerator, *denominator);
  form->numerator = std::move(*numerator);
  form->denominator = std::move(*denominator);
  return form;
}

// Combines the children from left to right, beginning with the neutral element the caller
// supplies, so a sum without terms is 0 and a product without factors is 1. The first failure ends
// the walk.
template <typename Combine>
MathOutcome<RationalForm> fold(const std::vector<Expr>& children, RationalForm start, Combine&& combine,
                               ComputationBudget& budget) {
  RationalForm total = std::move(start);
  for (const Expr& child : children) {
    auto part = expr_to_rational_form(child, budget);
    if (!part) return part;
    auto next = combine(total, *part, budget);
    if (!next) return next;
    total = std::move(*next);
  }
  return total;
}

// The result may still be unreduced, so other code should go through expr_to_rational_form, which
// also charges the step. A kind of node that none of the tests matches ends in the real_value
// error at the bottom.
MathOutcome<RationalForm> unnormalized(const Expr& node, ComputationBudget& budget) {
  if (const auto* number = node.as<expr::Rational>()) return rational_form_from_rational(number->value);
  if (const auto* symbol = node.as<expr::Symbol>()) {
    RationalForm form;
    form.numerator = polynomial_from_symbol(symbol->id);
    return form;
  }
  if (const auto* negate = node.as<expr::Negate>()) {
    auto form = expr_to_rational_form(*negate->value, budget);
    if (!form) return form;
    form->numerator = polynomial_negate(form->numerator);
    return form;
  }
  if (const auto* sum = node.as<expr::Add>()) {
    return fold(sum->terms, rational_form_from_rational(rational_zero()), rational_form_add, budget);
  }
  if (const auto* product = node.as<expr::Multiply>()) {
    return fold(product->factors, rational_form_from_rational(rational_one()), rational_form_multiply, budget);
  }
  if (const auto* divide = node.as<expr::Divide>()) {
    auto numerator = expr_to_rational_form(*divide->numerator, budget);
    if (!numerator) return numerator;
    auto denominator = expr_to_rational_form(*divide->denominator, budget);
    if (!denominator) return denominator;
    // The division records the condition on the divisor, which is why x/x becomes 1 but keeps x ≠
    // 0.
    return rational_form_divide(*numerator, *denominator, budget);
  }
  if (const auto* power = node.as<expr::IntegerPower>()) return integer_power(*power->base, power->exponent, budget);
  if (const auto* power = node.as<expr::Power>()) {
    auto exponent = constant_of(*power->exponent, budget);
    if (!exponent) return std::unexpected(exponent.error());
    // The tests run in this order because get_si is exact only for a number that fits, and the
    // same test makes the later cast to 32 bits lossless. x^(4/2) passes as x^2; x^(1/2), x^1025
    // and x^y are refused.
    const bool whole = *exponent && (*exponent)->denominator() == 1 && (*exponent)->numerator().fits_sint_p() &&
                       std::llabs((*exponent)->numerator().get_si()) <= kPowerExponentLimit;
    if (!whole) return std::unexpected(fail("real_value", "A power with this exponent is a real number."));
    // Read as a new integer power of a copy of the base, which charges its own step.
    return expr_to_rational_form(expr::IntegerPower{*power->base, static_cast<std::int32_t>((*exponent)->numerator().get_si())},
                                 budget);
  }
  if (const auto* root = node.as<expr::Root>()) {
    auto radicand = constant_of(*root->radicand, budget);
    if (!radicand) return std::unexpected(radicand.error());
    // A variable under a square root has its own code, unlike one under the nth root below, which
    // ends in real_value.
    if (!*radicand) return std::unexpected(fail("root_unavailable", "Only the square root of a number is calculated."));
    return rational_form_square_root(**radicand, budget);
  }
  if (const auto* root = node.as<expr::NthRoot>()) {
    auto radicand = constant_of(*root->radicand, budget);
    if (!radicand) return std::unexpected(radicand.error());
    // Stays empty in two cases that share one error: a radicand with a variable and a number
    // without an exact root. The cube root of 8 gives 2, that of 2 is refused.
    std::optional<BoundedRational> exact;
    if (*radicand) exact = rational_exact_root(root->index, **radicand);
    if (!exact) return std::unexpected(fail("real_value", "This root is a real number."));
    return rational_form_from_rational(*exact);
  }
  if (const auto* common = node.as<expr::Common>()) {
    std::vector<BoundedRational> values;
    // Only constancy is tested in this loop; the values go on to compute_common_of_whole_numbers
    // whether whole or not.
    for (const Expr& argument : common->of) {
      auto value = constant_of(argument, budget);
      if (!value) return std::unexpected(value.error());
      if (!*value) return std::unexpected(report_common_not_whole());
      values.push_back(std::move(**value));
    }
    auto result = compute_common_of_whole_numbers(common->greatest, values);
    if (!result) return std::unexpected(result.error());
    return rational_form_from_rational(*result);
  }
  if (const auto* absolute = node.as<expr::Absolute>()) {
    auto value = constant_of(*absolute->value, budget);
    if (!value) return std::unexpected(value.error());
    // With a variable inside, the sign can change from point to point, and no single quotient of
    // polynomials follows that.
    if (!*value) {
      return std::unexpected(fail("absolute_unavailable",
                                  "Only the absolute value of a number is a form; a line with |x| is weighed at values."));
    }
    return rational_form_from_rational(rational_abs(**value));
  }
  if (const auto* trig = node.as<expr::Trig>()) {
    // An angle with a known exact value is replaced by it, so the sine of 30° is read as 1/2. An
    // angle without a rational value, or without an exact result, falls through to the symbol
    // below.
    if (auto angle = expr_rational_value(*trig->angle)) {
      TrigExactValue exact = trig_exact_value(trig->function, *angle);
      if (std::holds_alternative<TrigUndefinedValue>(exact)) {
        return std::unexpected(fail("undefined_expression", "The tangent of 90\xC2\xB0 is not a number."));
      }
      if (const auto* value = std::get_if<Expr>(&exact)) return expr_to_rational_form(*value, budget);
    }
    RationalForm form;
    // The whole function value acts as one unknown. Equal terms therefore collect, but relations
    // between functions are not known here: sin² + cos² - 1 does not reduce to zero.
    form.numerator = polynomial_from_symbol(trig_symbol_key(trig->function, *trig->angle));
    return form;
  }
  if (const auto* factorial = node.as<expr::Factorial>()) {
    auto value = constant_of(*factorial->value, budget);
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::unexpected(fail("count_of_whole_numbers", "n! is counted of a whole number."));
    return from_count(compute_count_of_whole_numbers("fact", **value, std::nullopt));
  }
  if (const auto* count = node.as<expr::Count>()) {
    auto n = constant_of(*count->n, budget);
    if (!n) return std::unexpected(n.error());
    auto k = constant_of(*count->k, budget);
    if (!k) return std::unexpected(k.error());
    // Failures of n and k were returned above, so an error in k takes precedence over a variable
    // in n.
    if (!*n || !*k) {
      return std::unexpected(
          fail("count_of_whole_numbers", "\xE2\x81\xBF" "C\xE2\x82\x96 and \xE2\x81\xBF" "A\xE2\x82\x96 are counted of whole numbers."));
    }
    return from_count(compute_count_of_whole_numbers(count->which, **n, *k));
  }
  if (node.is<expr::Call>()) {
    return std::unexpected(fail("missing_definition", "Resolve the named function before calculating."));
  }
  if (node.is<expr::Derivative>()) {
    return std::unexpected(fail("needs_context", "A derivative is computed before its line is compared."));
  }
  return std::unexpected(fail("real_value", "This line is worth a real number."));
}

}  // namespace

MathOutcome<RationalForm> expr_to_rational_form(const Expr& expression, ComputationBudget& budget) {
  // Charged before any work, once per call. A Power node holding x and 2 costs four steps here:
  // the node, its exponent, the integer power made from it and the base, besides what the
  // polynomial arithmetic charges.
  if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
  auto form = unnormalized(expression, budget);
  if (!form) return form;
  return normalize_rational_form(std::move(*form), budget);
}

// False also covers a difference that could not be formed, for instance on a canceled budget, so
// it does not prove the two unequal. Conditions are ignored: x/x and 1 are equal here.
bool exprs_exactly_equal(const Expr& left, const Expr& right, ComputationBudget& budget) {
  // Identical trees are settled without the budget, and this holds even for nodes that have no
  // rational form, such as a derivative.
  if (left == right) return true;
  const auto form = expr_to_rational_form(expr_difference(left, right), budget);
  return form && form->numerator.is_zero();
}

}  // namespace kelvra::core
