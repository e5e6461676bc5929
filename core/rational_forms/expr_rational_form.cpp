/*
 * Reads an expression tree into a fraction of polynomials with exact coefficients, or into an
 * error that says why it has none. The recursion runs through formed(), which charges the budget,
 * has unnormalized() read the node from its children, and normalizes the result unless it is a
 * count too wide for a form. Such a count may pass from a child to its parent, but
 * expr_to_rational_form() bounds whatever is left at the top. Error codes matter to callers:
 * failed_with_real_value() tells an expression that is a real number without a form here from
 * other failures.
 */
#include "core/rational_forms/expr_rational_form.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "core/exact_values.h"
#include "core/latex.h"
#include "core/rational_forms/exact_roots.h"

namespace kelvra::core {
namespace {

// General powers are read only with a whole exponent up to this magnitude.
constexpr std::int64_t kPowerExponentLimit = 1024;

MathError fail(std::string_view code, std::string_view message) { return math_error_with_code(code, message); }

// What a node reads to before its result has to be a form: a count past
// the 256-bit bound travels on exact, and the one operation that takes it in
// bounds its own result, so 100!/98! is the form 9,900.
using Formed = std::variant<RationalForm, LargeCount>;

// Declared ahead because the helpers below and unnormalized() call back into it for their
// children.
MathOutcome<Formed> formed(const Expr& expression, ComputationBudget& budget);

// The constant value of a child's form: errors returned, none when it holds
// a variable.
MathOutcome<std::optional<BoundedRational>> constant_of(const Expr& child, ComputationBudget& budget) {
  // Going through the public reader means that a count past the bound is an error here, not a
  // value. Exponents, radicands and the arguments of factorials and counts are read this way, so
  // √(100!) is refused before any root is tried.
  auto form = expr_to_rational_form(child, budget);
  if (!form) return std::unexpected(form.error());
  return rational_form_constant_value(*form);
}

// As constant_of, but a count past the bound is a value too.
MathOutcome<std::optional<WholeCountValue>> count_or_constant_of(const Expr& child, ComputationBudget& budget) {
  auto form = formed(child, budget);
  if (!form) return std::unexpected(form.error());
  if (auto* large = std::get_if<LargeCount>(&*form)) return std::optional<WholeCountValue>(std::move(*large));
  auto value = rational_form_constant_value(std::get<RationalForm>(*form));
  if (!value) return std::unexpected(value.error());
  // Success with an empty value means that the form holds a variable; the caller chooses the error
  // for it.
  if (!*value) return std::optional<WholeCountValue>();
  return std::optional<WholeCountValue>(std::move(**value));
}

// Only a count too wide for the bound stays a LargeCount. One that fits becomes an ordinary form
// at once, so the rest of the code can take a LargeCount to be past the bound.
MathOutcome<Formed> from_count(MathOutcome<mpz_class> count) {
  if (!count) return std::unexpected(count.error());
  WholeCountValue value = whole_count_value(std::move(*count));
  if (auto* large = std::get_if<LargeCount>(&value)) return std::move(*large);
  return rational_form_from_rational(std::get<BoundedRational>(value));
}

// Exact coefficients gathered before any is bounded.
using ExactTerms = std::map<Monomial, mpq_class, MonomialLess>;

// A monomial not yet in the map starts from zero, so repeated calls add up like terms. Nothing is
// bounded here, and a coefficient may be wider than a form allows until bounded_polynomial() sees
// it.
void add_exact_terms(ExactTerms& into, const Polynomial& polynomial, const mpq_class& factor) {
  for (const auto& [monomial, coefficient] : polynomial.terms()) into[monomial] += coefficient.as_mpq() * factor;
}

// Each exact coefficient bounded on its own, added with the polynomial limits
// checked.
MathOutcome<Polynomial> bounded_polynomial(const ExactTerms& terms, ComputationBudget& budget) {
  Polynomial result;
  for (const auto& [monomial, coefficient] : terms) {
    // Terms that canceled are still in the map with coefficient zero; they are left out so that no
    // zero term is handed to the polynomial.
    if (sgn(coefficient) == 0) continue;
    auto value = rational_check_bound(coefficient);
    if (!value) return std::unexpected(value.error());
    if (auto added = polynomial_add_term(result, monomial, *value, budget); !added) {
      return std::unexpected(added.error());
    }
  }
  return result;
}

// form + count: the count over the form's denominator joins the numerator.
MathOutcome<RationalForm> add_large_count(RationalForm form, const LargeCount& count, ComputationBudget& budget) {
  ExactTerms exact;
  add_exact_terms(exact, form.numerator, 1);
  // p/q + c is (p + c·q)/q. Product and sum are both finished before the bound is applied, so only
  // the final coefficients have to fit. Denominator and conditions stay as they were, since adding
  // a number changes nothing about where the form is defined.
  add_exact_terms(exact, form.denominator, count.value);
  auto numerator = bounded_polynomial(exact, budget);
  if (!numerator) return std::unexpected(numerator.error());
  form.numerator = std::move(*numerator);
  return form;
}

// form · factor, where the factor is a count past the bound or its reciprocal.
MathOutcome<RationalForm> scale_by_exact(RationalForm form, const mpq_class& factor, ComputationBudget& budget) {
  ExactTerms exact;
  // Only the numerator is scaled. The factor is never zero, so the denominator and the conditions
  // still hold as they are.
  add_exact_terms(exact, form.numerator, factor);
  auto numerator = bounded_polynomial(exact, budget);
  if (!numerator) return std::unexpected(numerator.error());
  form.numerator = std::move(*numerator);
  return form;
}

// numerator / denominator when either is a count past the bound. Such a count
// is never zero; a form divisor's numerator becomes a condition, as in any
// division, so a zero divisor fails the same way.
MathOutcome<RationalForm> divide_with_large_count(Formed numerator, Formed denominator, ComputationBudget& budget) {
  if (auto* divisor = std::get_if<LargeCount>(&denominator)) {
    // The reciprocal is kept exact and unbounded, since on its own it would not fit. In 99!/98!
    // both counts are past the bound, but their quotient is 99 and passes.
    const mpq_class reciprocal = 1 / mpq_class(divisor->value);
    if (auto* large = std::get_if<LargeCount>(&numerator)) {
      auto quotient = rational_check_bound(mpq_class(large->value) * reciprocal);
      if (!quotient) return std::unexpected(quotient.error());
      return rational_form_from_rational(*quotient);
    }
    return scale_by_exact(std::get<RationalForm>(std::move(numerator)), reciprocal, budget);
  }
  RationalForm& divisor = std::get<RationalForm>(denominator);
  // The condition must be taken from the divisor's numerator before the parts are moved away
  // below.
  if (auto added = add_definedness_condition(divisor.conditions, divisor.numerator); !added) {
    return std::unexpected(added.error());
  }
  // The divisor's parts trade places: a count N over p/q is read as q/p scaled by N.
  RationalForm reciprocal{std::move(divisor.conditions), std::move(divisor.denominator), std::move(divisor.numerator)};
  return scale_by_exact(std::move(reciprocal), mpq_class(std::get<LargeCount>(numerator).value), budget);
}

MathOutcome<Formed> integer_power(const Expr& base, std::int64_t exponent, ComputationBudget& budget) {
  auto formed_base = formed(base, budget);
  if (!formed_base) return formed_base;
  // The power of a wide count comes back as a bounded rational or an error, never as another wide
  // count.
  if (const auto* large = std::get_if<LargeCount>(&*formed_base)) {
    auto power = large_count_power(*large, exponent);
    if (!power) return std::unexpected(power.error());
    return rational_form_from_rational(*power);
  }
  auto* form = &std::get<RationalForm>(*formed_base);
  // Exponent 0 belongs here too: x^0 keeps the condition that x is not zero, though no x is left
  // in its value. A negative exponent needs the condition because the numerator is about to become
  // the denominator.
  if (exponent <= 0) {
    if (auto added = add_definedness_condition(form->conditions, form->numerator); !added) {
      return std::unexpected(added.error());
    }
  }
  const auto magnitude = static_cast<std::uint32_t>(std::llabs(exponent));
  auto numerator = polynomial_power(form->numerator, magnitude, budget);
  if (!numerator) return std::unexpected(numerator.error());
  auto denominator = polynomial_power(form->denominator, magnitude, budget);
  if (!denominator) return std::unexpected(denominator.error());
  // Both parts were raised to the magnitude, so a negative exponent only swaps them: (p/q)^-2 is
  // q^2/p^2.
  if (exponent < 0) std::swap(*numerator, *denominator);
  form->numerator = std::move(*numerator);
  form->denominator = std::move(*denominator);
  return formed_base;
}

// The running total is always a form: a count past the bound only ever
// comes in as a term or a factor, and the result is bounded.
template <typename Combine, typename CombineCount>
MathOutcome<Formed> fold(const std::vector<Expr>& children, RationalForm start, Combine&& combine,
                         CombineCount&& combine_count, ComputationBudget& budget) {
  // Bounding happens after each child, not once at the end. The sum 100! − 100! is therefore
  // refused at its first term, before the second could cancel it.
  RationalForm total = std::move(start);
  for (const Expr& child : children) {
    auto part = formed(child, budget);
    // The first child that fails ends the fold, so the error reported is the leftmost one and
    // later children are not read.
    if (!part) return part;
    auto next = std::holds_alternative<LargeCount>(*part)
                    ? combine_count(std::move(total), std::get<LargeCount>(*part), budget)
                    : combine(std::move(total), std::get<RationalForm>(*part), budget);
    if (!next) return std::unexpected(next.error());
    total = std::move(*next);
  }
  return total;
}

// Handles one node by its type. Children come back from formed() already charged and normalized,
// but this node's own result is not, so formed() should stay the only caller. A branch that builds
// a form can leave common factors in it for that later step.
MathOutcome<Formed> unnormalized(const Expr& node, ComputationBudget& budget) {
  if (const auto* number = node.as<expr::Rational>()) return rational_form_from_rational(number->value);
  if (const auto* symbol = node.as<expr::Symbol>()) {
    RationalForm form;
    form.numerator = polynomial_from_symbol(symbol->id);
    return form;
  }
  if (const auto* negate = node.as<expr::Negate>()) {
    auto value = formed(*negate->value, budget);
    if (!value) return value;
    if (auto* large = std::get_if<LargeCount>(&*value)) {
      // The sign is changed in place and the count stays exact, so a LargeCount can be negative;
      // the absolute value below relies on abs for that reason.
      large->value = -large->value;
      return value;
    }
    auto& form = std::get<RationalForm>(*value);
    form.numerator = polynomial_negate(form.numerator);
    return value;
  }
  if (const auto* sum = node.as<expr::Add>()) {
    // The running total is handed on, so a sum over 1 grows in place.
    const auto plus = [](RationalForm&& total, const RationalForm& term, ComputationBudget& budget) {
      return rational_form_add(std::move(total), term, budget);
    };
    return fold(sum->terms, rational_form_from_rational(rational_zero()), plus, add_large_count, budget);
  }
  if (const auto* product = node.as<expr::Multiply>()) {
    const auto times_count = [](RationalForm form, const LargeCount& count, ComputationBudget& budget) {
      return scale_by_exact(std::move(form), mpq_class(count.value), budget);
    };
    return fold(product->factors, rational_form_from_rational(rational_one()), rational_form_multiply, times_count,
                budget);
  }
  if (const auto* divide = node.as<expr::Divide>()) {
    auto numerator = formed(*divide->numerator, budget);
    if (!numerator) return numerator;
    auto denominator = formed(*divide->denominator, budget);
    if (!denominator) return denominator;
    // One wide side is enough to leave the ordinary division, which takes two forms.
    if (std::holds_alternative<LargeCount>(*numerator) || std::holds_alternative<LargeCount>(*denominator)) {
      return divide_with_large_count(std::move(*numerator), std::move(*denominator), budget);
    }
    return rational_form_divide(std::get<RationalForm>(*numerator), std::get<RationalForm>(*denominator), budget);
  }
  if (const auto* power = node.as<expr::IntegerPower>()) return integer_power(*power->base, power->exponent, budget);
  if (const auto* power = node.as<expr::Power>()) {
    auto exponent = constant_of(*power->exponent, budget);
    if (!exponent) return std::unexpected(exponent.error());
    // The exponent is judged by its value, not its shape: x^(6/3) is read as x^2, while x^(1/2),
    // x^y and 2^1025 are refused. fits_sint_p has to come before get_si, which would cut a wider
    // number short. The limit holds for this node type alone; an IntegerPower does not pass
    // through it.
    const bool whole = *exponent && (*exponent)->denominator() == 1 && (*exponent)->numerator().fits_sint_p() &&
                       std::llabs((*exponent)->numerator().get_si()) <= kPowerExponentLimit;
    if (!whole) return std::unexpected(fail("real_value", "A power with this exponent is a real number."));
    // Read as a new integer power of a copy of the base, which charges its own step.
    return formed(expr::IntegerPower{*power->base, static_cast<std::int32_t>((*exponent)->numerator().get_si())},
                                 budget);
  }
  if (const auto* root = node.as<expr::Root>()) {
    auto radicand = constant_of(*root->radicand, budget);
    if (!radicand) return std::unexpected(radicand.error());
    if (!*radicand) return std::unexpected(fail("root_unavailable", "Only the square root of a number is calculated."));
    // An irrational square root still has a form, because surds stand in it as symbols: √12 is
    // 2·surd:3. Roots with an index have no such symbols, so the cube root of 2 ends in real_value
    // below.
    return rational_form_square_root(**radicand, budget);
  }
  if (const auto* root = node.as<expr::NthRoot>()) {
    auto radicand = constant_of(*root->radicand, budget);
    if (!radicand) return std::unexpected(radicand.error());
    // Stays empty both for a radicand with a variable and for a root that is not rational, so the
    // two get the same error.
    std::optional<BoundedRational> exact;
    if (*radicand) exact = rational_exact_root(root->index, **radicand);
    if (!exact) return std::unexpected(fail("real_value", "This root is a real number."));
    return rational_form_from_rational(*exact);
  }
  if (const auto* common = node.as<expr::Common>()) {
    // Exact values, since a count past the bound may still have a small
    // mdc with the others.
    std::vector<mpq_class> values;
    // A single argument with a variable refuses the whole call. The others are gathered at full
    // width, since bounding them here would lose a small common divisor of large counts.
    for (const Expr& argument : common->of) {
      auto value = count_or_constant_of(argument, budget);
      if (!value) return std::unexpected(value.error());
      if (!*value) return std::unexpected(report_common_not_whole());
      values.push_back(whole_count_value_exact(**value));
    }
    auto result = compute_common_of_whole_numbers(common->greatest, values);
    if (!result) return std::unexpected(result.error());
    return rational_form_from_rational(*result);
  }
  if (const auto* absolute = node.as<expr::Absolute>()) {
    auto value = count_or_constant_of(*absolute->value, budget);
    if (!value) return std::unexpected(value.error());
    if (!*value) {
      return std::unexpected(fail("absolute_unavailable",
                                  "Only the absolute value of a number is a form; a line with |x| is weighed at values."));
    }
    // A wide count stays wide without its sign, so a division around it can still bring the result
    // within the bound.
    if (auto* large = std::get_if<LargeCount>(&**value)) return LargeCount{abs(large->value)};
    return rational_form_from_rational(rational_abs(std::get<BoundedRational>(**value)));
  }
  if (const auto* trig = node.as<expr::Trig>()) {
    // An angle with a known value has three outcomes: undefined, an exact expression, or neither.
    // The last falls through to the symbol below, as does an angle that is not a rational number.
    if (auto angle = expr_rational_value(*trig->angle)) {
      TrigExactValue exact = trig_exact_value(trig->function, *angle);
      if (std::holds_alternative<TrigUndefinedValue>(exact)) {
        return std::unexpected(fail("undefined_expression", "The tangent of 90\xC2\xB0 is not a number."));
      }
      // The exact value is itself an expression, so it is read by the same rules as anything the
      // user's line holds, roots included.
      if (const auto* value = std::get_if<Expr>(&exact)) return expr_to_rational_form(*value, budget);
    }
    RationalForm form;
    // The whole call becomes one variable named by its function and angle. Two calls with the same
    // key are like terms, so they cancel in a difference although their value is not known.
    form.numerator = polynomial_from_symbol(trig_symbol_key(trig->function, *trig->angle));
    return form;
  }
  if (const auto* factorial = node.as<expr::Factorial>()) {
    auto value = constant_of(*factorial->value, budget);
    if (!value) return std::unexpected(value.error());
    if (!*value) return std::unexpected(fail("count_of_whole_numbers", "n! is counted of a whole number."));
    // The argument had to fit the bound, but the factorial need not: from_count() passes a wide
    // one on to the parent node.
    return from_count(compute_count_of_whole_numbers("fact", **value, std::nullopt));
  }
  if (const auto* count = node.as<expr::Count>()) {
    // Both arguments are read before either is refused for holding a variable, so an error inside
    // k is reported ahead of that refusal of n.
    auto n = constant_of(*count->n, budget);
    if (!n) return std::unexpected(n.error());
    auto k = constant_of(*count->k, budget);
    if (!k) return std::unexpected(k.error());
    if (!*n || !*k) {
      return std::unexpected(
          fail("count_of_whole_numbers", "\xE2\x81\xBF" "C\xE2\x82\x96 and \xE2\x81\xBF" "A\xE2\x82\x96 are counted of whole numbers."));
    }
    return from_count(compute_count_of_whole_numbers(count->which, **n, *k));
  }
  // Calls and derivatives are not expanded here; they must be replaced before the expression is
  // read. Their codes differ from real_value, so failed_with_real_value() does not take them for
  // real numbers.
  if (node.is<expr::Call>()) {
    return std::unexpected(fail("missing_definition", "Resolve the named function before calculating."));
  }
  if (node.is<expr::Derivative>()) {
    return std::unexpected(fail("needs_context", "A derivative is computed before its line is compared."));
  }
  // Logarithms and constants such as e have no branch above and end here. So would a node type
  // added later without a branch of its own, and it would be reported as a real number.
  return std::unexpected(fail("real_value", "This line is worth a real number."));
}

MathOutcome<Formed> formed(const Expr& expression, ComputationBudget& budget) {
  // The step is charged before any child is visited, so an exhausted or canceled budget stops the
  // descent at the next node.
  if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
  auto value = unnormalized(expression, budget);
  // Errors pass through unchanged, and a wide count has no polynomials to normalize.
  if (!value || std::holds_alternative<LargeCount>(*value)) return value;
  auto form = normalize_rational_form(std::get<RationalForm>(std::move(*value)), budget);
  if (!form) return std::unexpected(form.error());
  return std::move(*form);
}

}  // namespace

// A count past the bound left over here is a result of its own, and so is
// refused with the bound's sentence.
MathOutcome<RationalForm> expr_to_rational_form(const Expr& expression, ComputationBudget& budget) {
  auto value = formed(expression, budget);
  if (!value) return std::unexpected(value.error());
  if (const auto* large = std::get_if<LargeCount>(&*value)) {
    auto bounded = whole_count_to_rational(large->value);
    if (!bounded) return std::unexpected(bounded.error());
    return rational_form_from_rational(*bounded);
  }
  return std::get<RationalForm>(std::move(*value));
}

bool exprs_exactly_equal(const Expr& left, const Expr& right, ComputationBudget& budget) {
  // Identical trees are equal without spending any budget. This also answers for expressions that
  // have no form, such as ln 2 against ln 2, where the difference below would fail.
  if (left == right) return true;
  const auto form = expr_to_rational_form(expr_difference(left, right), budget);
  // A difference that cannot be read gives false, so false means that equality was not shown, not
  // that the values differ. Conditions are not compared: x/x and 1 count as equal, although the
  // first is undefined at zero.
  return form && form->numerator.is_zero();
}

// Errors of inner nodes rise unchanged, so 1 + ln 2 is recognized as well as ln 2 alone. The match
// is on the code's exact spelling, which has to stay the same wherever it is raised above.
bool failed_with_real_value(const MathOutcome<RationalForm>& form) {
  return !form && form.error().code == "real_value";
}

}  // namespace kelvra::core
