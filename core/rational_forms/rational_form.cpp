/*
 * Does arithmetic on quotients of two polynomials that carry a list of conditions, polynomials
 * that must not vanish for the original expression to make sense. Each operation builds an
 * unreduced numerator and denominator, joins the conditions of its operands and hands the result
 * to normalize_rational_form. That step records the denominator as a condition before it clears
 * surds, cancels and makes the denominator monic, so nothing ruled out by the original is lost.
 * Sums of forms over 1 take a shorter road that must charge the shared budget exactly as the
 * general one. The first failure ends an operation and is passed up.
 */
#include "core/rational_forms/rational_form.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/latex.h"

namespace kelvra::core {
namespace {

MathError undefined_denominator_error() {
  return math_error_with_code("undefined_expression", "An original denominator or nonpositive power is undefined.");
}

// The limit is written out as a word, so this text has to change together with
// kRationalFormVariableLimit.
MathError too_many_variables_error() {
  return math_error_with_code(kCodeComputationLimit, "Use at most eight free variables in one calculation.");
}

bool all_variables_are_surds(const Polynomial& p) {
  const std::vector<std::string> names = polynomial_variables(p);
  // True as well when there are no names, which covers constants but also the zero polynomial, so
  // a caller has to deal with zero first.
  return std::all_of(names.begin(), names.end(), [](const std::string& name) { return is_surd_symbol(name); });
}

// The first surd of the denominator in byte order, if any.
std::optional<std::string> first_surd(const Polynomial& p) {
  for (std::string& name : polynomial_variables(p)) {
    // Tests for a real surd and not just the prefix: "surd:x" multiplies like an ordinary
    // variable, so no conjugate could remove it.
    if (is_surd_symbol(name)) return std::move(name);
  }
  return std::nullopt;
}

// Every term divided by the monomial, which divides each of them: the
// quotients stay distinct and within the limits.
Polynomial divide_by_monomial(const Polynomial& p, const ExponentMap& divisor) {
  Polynomial::Terms terms;
  for (const auto& [monomial, coefficient] : p.terms()) {
    Monomial reduced;
    reduced.reserve(monomial.size());
    for (const MonomialFactor& factor : monomial) {
      const auto found = divisor.find(factor.name);
      const std::uint16_t removed = found == divisor.end() ? 0 : found->second;
      // A factor whose exponent is used up is left out, since no monomial stores exponent 0, and
      // the comparison keeps the subtraction from going below zero. With x·y removed, x²·y becomes
      // x.
      if (factor.exponent > removed) {
        reduced.push_back(MonomialFactor{factor.name, static_cast<std::uint16_t>(factor.exponent - removed)});
      }
    }
    // The end is only a hint, because division can change the order: x·y comes before x², but
    // after dividing by x they are y and x, and x comes first. The map then searches for the right
    // place.
    terms.emplace_hint(terms.end(), std::move(reduced), coefficient);
  }
  return Polynomial::from_terms(std::move(terms));
}

// Multiplies numerator and denominator by A − B·s, where the denominator is
// A + B·s, so that s·s turns into its radicand and s leaves the denominator.
MathOutcome<void> clear_surd(RationalForm& form, const std::string& surd, ComputationBudget& budget) {
  // The split relies on the surd having exponent 0 or 1 in every term, as polynomial_multiply
  // leaves it; a term with a higher exponent would land in neither part. For 1/(1 + √2), A and B
  // are both 1, the conjugate is 1 − √2, and the form becomes (1 − √2)/(−1).
  const Polynomial without = polynomial_terms_with_exponent(form.denominator, surd, 0);
  const Polynomial with = polynomial_terms_with_exponent(form.denominator, surd, 1);
  MathOutcome<Polynomial> surd_part = polynomial_multiply(with, polynomial_from_symbol(surd), budget);
  if (!surd_part) return std::unexpected(std::move(surd_part.error()));
  MathOutcome<Polynomial> conjugate = polynomial_add(without, polynomial_negate(*surd_part), budget);
  if (!conjugate) return std::unexpected(std::move(conjugate.error()));
  MathOutcome<Polynomial> numerator = polynomial_multiply(form.numerator, *conjugate, budget);
  if (!numerator) return std::unexpected(std::move(numerator.error()));
  MathOutcome<Polynomial> denominator = polynomial_multiply(form.denominator, *conjugate, budget);
  if (!denominator) return std::unexpected(std::move(denominator.error()));
  // The form is changed only after both products have succeeded. The denominator must be worked
  // out from its old value, and a failure leaves the form as it was.
  form.numerator = std::move(*numerator);
  form.denominator = std::move(*denominator);
  return {};
}

// A single constant term, or none.
bool is_constant(const Polynomial& polynomial) {
  const Polynomial::Terms& terms = polynomial.terms();
  return terms.empty() || (terms.size() == 1 && terms.begin()->first.empty());
}

// Cancels what both sides share, by one of two methods chosen by the number of variables. With one
// variable it divides by the greatest common divisor; with more it takes out only a common
// monomial, so (x² − y²)/(x − y) stays as it is. Surds count as variables here, so x beside √2
// already makes two.
MathOutcome<void> cancel_common_factor(RationalForm& form, const std::set<std::string>& variables,
                                       ComputationBudget& budget) {
  // A constant side shares only a constant factor with the other, and making
  // the denominator monic takes any constant out; most forms a working line
  // reaches are over 1, so the division is skipped for them.
  if (is_constant(form.numerator) || is_constant(form.denominator)) return {};
  if (variables.size() >= 2) {
    ExponentMap common = polynomial_common_monomial(form.numerator);
    // Takes the smaller exponent of each variable over both sides. In (x²·y + x·y)/(x·y²) the
    // numerator offers x·y and the denominator x·y², so x·y is removed and (x + 1)/y is left.
    lower_exponents_to_map(common, polynomial_common_monomial(form.denominator));
    if (!common.empty()) {
      form.numerator = divide_by_monomial(form.numerator, common);
      form.denominator = divide_by_monomial(form.denominator, common);
    }
    return {};
  }
  const std::string unknown = variables.empty() ? std::string() : *variables.begin();
  MathOutcome<Polynomial> divisor = polynomial_gcd_in(form.numerator, form.denominator, unknown, budget);
  if (!divisor) return std::unexpected(std::move(divisor.error()));
  // The divisor goes into both sides exactly, so only the quotients are kept below. The form is
  // untouched until both divisions have succeeded.
  MathOutcome<PolynomialDivision> numerator = polynomial_divide_in(form.numerator, *divisor, unknown, budget);
  if (!numerator) return std::unexpected(std::move(numerator.error()));
  MathOutcome<PolynomialDivision> denominator = polynomial_divide_in(form.denominator, *divisor, unknown, budget);
  if (!denominator) return std::unexpected(std::move(denominator.error()));
  form.numerator = std::move(numerator->quotient);
  form.denominator = std::move(denominator->quotient);
  return {};
}

// Divides both sides by the coefficient of the denominator's greatest monomial, so that forms
// differing by a constant factor end up alike. The greatest is meant in the order of the map, not
// by degree: 3x² + 2y is divided by the 2 of y. The denominator must not be zero, since a
// polynomial without terms has no last one to read.
MathOutcome<void> make_denominator_monic(RationalForm& form, ComputationBudget& budget) {
  if (rational_is_one(form.denominator.terms().rbegin()->second)) return {};
  MathOutcome<BoundedRational> inverse = rational_divide(rational_one(), form.denominator.terms().rbegin()->second);
  if (!inverse) return std::unexpected(std::move(inverse.error()));
  // Both sides take the same factor, which keeps the value of the quotient. An already monic
  // denominator has returned above and charges nothing.
  MathOutcome<Polynomial> numerator = polynomial_scale(form.numerator, *inverse, budget);
  if (!numerator) return std::unexpected(std::move(numerator.error()));
  MathOutcome<Polynomial> denominator = polynomial_scale(form.denominator, *inverse, budget);
  if (!denominator) return std::unexpected(std::move(denominator.error()));
  form.numerator = std::move(*numerator);
  form.denominator = std::move(*denominator);
  return {};
}

// Copies a's conditions and adds b's after them.
MathOutcome<std::vector<Polynomial>> joined_conditions(const RationalForm& a, const RationalForm& b) {
  std::vector<Polynomial> conditions = a.conditions;
  if (auto added = add_definedness_conditions(conditions, b.conditions); !added) {
    return std::unexpected(std::move(added.error()));
  }
  return conditions;
}

// Whether a + b can be worked out on the numerators alone: both over 1, and
// each numerator its own product by 1.
bool sum_over_one(const RationalForm& a, const RationalForm& b) {
  // Being over 1 is not enough: a numerator that still holds a squared surd would be reduced by
  // the product with 1, and leaving that product out would give a different result.
  return polynomial_is_one(a.denominator) && polynomial_is_one(b.denominator) &&
         product_by_one_is_itself(a.numerator) && product_by_one_is_itself(b.numerator);
}

// a + b (a − b) for a sum over 1, b's terms added into a's numerator: every
// product by a denominator of 1 the general road works out is charged as it
// charges it, in the same order, so the same limit fails at the same step.
MathOutcome<RationalForm> sum_over_one_into(RationalForm a, const RationalForm& b, bool subtract,
                                            ComputationBudget& budget) {
  // These charges follow the order of form_sum: a's numerator, b's numerator, the addition, then
  // the denominators. For (x + 1) + 2x that is 4 + 2 + 1 + 2 = 9 steps.
  if (auto charged = charge_product_by_one(a.numerator, budget); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  if (auto charged = charge_product_by_one(b.numerator, budget); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  for (const auto& [monomial, coefficient] : b.numerator.terms()) {
    // Adds straight into the copy or moved value held in a, so no second polynomial is built.
    // Terms that cancel are removed at once, as in (x + 1) − x, which leaves 1.
    auto added = polynomial_add_term(a.numerator, monomial, subtract ? rational_negate(coefficient) : coefficient,
                                     budget);
    if (!added) return std::unexpected(std::move(added.error()));
  }
  if (auto charged = charge_product_by_one(a.denominator, budget); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  // A form over 1 can still carry conditions: x²/x is stored as x over 1, together with the
  // condition x.
  if (auto added = add_definedness_conditions(a.conditions, b.conditions); !added) {
    return std::unexpected(std::move(added.error()));
  }
  return normalize_rational_form(std::move(a), budget);
}

// Adds by cross-multiplying, without looking for a smaller common denominator. 1/x + 1/x first
// becomes 2x/x², and normalization brings it down to 2/x. The polynomial limits therefore apply to
// the unreduced products, which can fail even where the reduced result would fit.
MathOutcome<RationalForm> form_sum(const RationalForm& a, const RationalForm& b, bool subtract,
                                   ComputationBudget& budget) {
  if (sum_over_one(a, b)) return sum_over_one_into(a, b, subtract, budget);
  MathOutcome<Polynomial> left = polynomial_multiply(a.numerator, b.denominator, budget);
  if (!left) return std::unexpected(std::move(left.error()));
  MathOutcome<Polynomial> right = subtract
                                      ? polynomial_multiply(polynomial_negate(b.numerator), a.denominator, budget)
                                      : polynomial_multiply(b.numerator, a.denominator, budget);
  if (!right) return std::unexpected(std::move(right.error()));
  MathOutcome<Polynomial> numerator = polynomial_add(*left, *right, budget);
  if (!numerator) return std::unexpected(std::move(numerator.error()));
  MathOutcome<Polynomial> denominator = polynomial_multiply(a.denominator, b.denominator, budget);
  if (!denominator) return std::unexpected(std::move(denominator.error()));
  MathOutcome<std::vector<Polynomial>> conditions = joined_conditions(a, b);
  if (!conditions) return std::unexpected(std::move(conditions.error()));
  return normalize_rational_form(
      RationalForm{std::move(*conditions), std::move(*numerator), std::move(*denominator)}, budget);
}

}  // namespace

bool rational_form_mentions_surd(const RationalForm& form) {
  if (symbols_include_surd(form.numerator) || symbols_include_surd(form.denominator)) return true;
  // The conditions need their own look because they outlive the surds in the fraction: 0/(x + √2)
  // normalizes to 0 over 1, with √2 left only in its condition.
  return std::ranges::any_of(form.conditions, [](const Polynomial& condition) { return symbols_include_surd(condition); });
}

RationalForm rational_form_from_rational(const BoundedRational& value) {
  RationalForm form;
  // A value of zero is dropped by from_terms, so the numerator becomes the zero polynomial and not
  // a stored zero term.
  form.numerator = Polynomial::from_terms({{Monomial{}, value}});
  return form;
}

MathOutcome<RationalForm> rational_form_add(const RationalForm& a, const RationalForm& b, ComputationBudget& budget) {
  return form_sum(a, b, false, budget);
}

// Reuses a's storage when the short road applies, which spares a copy when sums are chained. b has
// to be a different object, because a's contents are moved away before b's terms are read.
MathOutcome<RationalForm> rational_form_add(RationalForm&& a, const RationalForm& b, ComputationBudget& budget) {
  if (sum_over_one(a, b)) return sum_over_one_into(std::move(a), b, false, budget);
  return form_sum(a, b, false, budget);
}

MathOutcome<RationalForm> rational_form_subtract(const RationalForm& a, const RationalForm& b,
                                                 ComputationBudget& budget) {
  return form_sum(a, b, true, budget);
}

MathOutcome<RationalForm> rational_form_multiply(const RationalForm& a, const RationalForm& b,
                                                 ComputationBudget& budget) {
  MathOutcome<Polynomial> numerator = polynomial_multiply(a.numerator, b.numerator, budget);
  if (!numerator) return std::unexpected(std::move(numerator.error()));
  MathOutcome<Polynomial> denominator = polynomial_multiply(a.denominator, b.denominator, budget);
  if (!denominator) return std::unexpected(std::move(denominator.error()));
  MathOutcome<std::vector<Polynomial>> conditions = joined_conditions(a, b);
  if (!conditions) return std::unexpected(std::move(conditions.error()));
  return normalize_rational_form(
      RationalForm{std::move(*conditions), std::move(*numerator), std::move(*denominator)}, budget);
}

// Multiplies by the reciprocal of b. For 1 divided by x/(x + 1) the form becomes (x + 1)/x, and
// the x + 1 that b brought along as a condition is kept even though it is now a numerator.
MathOutcome<RationalForm> rational_form_divide(const RationalForm& a, const RationalForm& b,
                                               ComputationBudget& budget) {
  MathOutcome<Polynomial> numerator = polynomial_multiply(a.numerator, b.denominator, budget);
  if (!numerator) return std::unexpected(std::move(numerator.error()));
  MathOutcome<Polynomial> denominator = polynomial_multiply(a.denominator, b.numerator, budget);
  if (!denominator) return std::unexpected(std::move(denominator.error()));
  MathOutcome<std::vector<Polynomial>> conditions = joined_conditions(a, b);
  if (!conditions) return std::unexpected(std::move(conditions.error()));
  // b itself must not be zero, which its own conditions do not say. A b that is identically zero
  // fails here, before any normalization.
  if (auto added = add_definedness_condition(*conditions, b.numerator); !added) {
    return std::unexpected(std::move(added.error()));
  }
  return normalize_rational_form(
      RationalForm{std::move(*conditions), std::move(*numerator), std::move(*denominator)}, budget);
}

MathOutcome<void> add_definedness_condition(std::vector<Polynomial>& conditions, const Polynomial& condition) {
  // Zero has to be caught first: it has no variables, so the next test would take it for a
  // harmless constant.
  if (condition.is_zero()) return std::unexpected(undefined_denominator_error());
  // A nonzero constant, or surds alone, can never vanish.
  if (all_variables_are_surds(condition)) return {};
  // Only equal polynomials count as duplicates. x and x² rule out the same value but are stored as
  // two conditions, and both count towards the limit.
  if (std::find(conditions.begin(), conditions.end(), condition) != conditions.end()) return {};
  conditions.push_back(condition);
  // The limit is checked after the condition has been stored, so on failure the list already holds
  // the one too many and should be dropped with the error.
  if (conditions.size() > kDefinednessConditionLimit) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "The expression exceeds 32 definedness conditions."));
  }
  return {};
}

// Stops at the first failure; the conditions added before it stay in the list.
MathOutcome<void> add_definedness_conditions(std::vector<Polynomial>& conditions,
                                             const std::vector<Polynomial>& added) {
  for (const Polynomial& condition : added) {
    if (auto stored = add_definedness_condition(conditions, condition); !stored) return stored;
  }
  return {};
}

// Brings a form to its reduced shape, in an order that matters. The denominator is recorded before
// anything can cancel, so x/x becomes 1 but keeps the condition x. Surds go next, then common
// factors, and the leading coefficient last.
MathOutcome<RationalForm> normalize_rational_form(RationalForm form, ComputationBudget& budget) {
  // Over 1 there is no condition to record, no surd to clear, no factor to
  // cancel and nothing to make monic: only the variables are counted.
  if (polynomial_is_one(form.denominator)) {
    if (polynomial_variable_count(form.numerator) > kRationalFormVariableLimit) {
      return std::unexpected(too_many_variables_error());
    }
    return form;
  }
  if (auto recorded = add_definedness_condition(form.conditions, form.denominator); !recorded) {
    return std::unexpected(std::move(recorded.error()));
  }
  // Each round removes one surd. For 1 + √2 + √3 the first round leaves 2 + 2√3 and the second −8.
  // The bound keeps the work finite; if surds are left after it, the form is still equal in value
  // and goes on with them.
  for (int round = 0; round < kSurdClearingRounds; ++round) {
    const std::optional<std::string> surd = first_surd(form.denominator);
    if (!surd) break;
    if (auto cleared = clear_surd(form, *surd, budget); !cleared) return std::unexpected(std::move(cleared.error()));
  }
  // A surd whose radicand is a perfect square (surd:4) can cancel the whole
  // denominator against a constant: the expression is then a division by zero.
  if (form.denominator.is_zero()) return std::unexpected(undefined_denominator_error());
  if (form.numerator.is_zero()) {
    // Every zero form gets the denominator 1, whatever it was over; the conditions recorded above
    // still tell where it is undefined.
    form.denominator = polynomial_one();
    return form;
  }
  // Names are gathered over both sides and shared ones count once. Each polynomial may be within
  // its own limit while the two together are not, as with a to e over e to i, which makes nine.
  std::set<std::string> variables;
  for (std::string& name : polynomial_variables(form.numerator)) variables.insert(std::move(name));
  for (std::string& name : polynomial_variables(form.denominator)) variables.insert(std::move(name));
  if (variables.size() > kRationalFormVariableLimit) return std::unexpected(too_many_variables_error());
  if (auto cancelled = cancel_common_factor(form, variables, budget); !cancelled) {
    return std::unexpected(std::move(cancelled.error()));
  }
  // Comes after cancelling, because a quotient can have a new leading coefficient: (x² − 1)/(2x +
  // 2) first becomes (x − 1)/2, and only this step turns it into x/2 − 1/2 over 1.
  if (auto monic = make_denominator_monic(form, budget); !monic) return std::unexpected(std::move(monic.error()));
  return form;
}

MathOutcome<std::optional<BoundedRational>> rational_form_constant_value(const RationalForm& form) {
  const std::optional<BoundedRational> numerator = polynomial_constant_value(form.numerator);
  const std::optional<BoundedRational> denominator = polynomial_constant_value(form.denominator);
  // No value is a normal outcome here, not an error. Surds count as variables, so a form such as
  // √2 over 1 has no constant value either.
  if (!numerator || !denominator) return std::optional<BoundedRational>();
  MathOutcome<BoundedRational> value = rational_divide(*numerator, *denominator);
  if (!value) return std::unexpected(std::move(value.error()));
  return std::optional<BoundedRational>(std::move(*value));
}

Expr rational_form_to_expr(const RationalForm& form) {
  // A constant denominator has been made 1 by normalization, so 3 over 2 is written as the single
  // rational 3/2 and not as a division of two expressions.
  if (form.denominator == polynomial_one()) return polynomial_to_expr(form.numerator);
  return expr::Divide{polynomial_to_expr(form.numerator), polynomial_to_expr(form.denominator)};
}

std::string rational_form_to_latex(const RationalForm& form) { return expr_to_latex(rational_form_to_expr(form), 0); }

}  // namespace kelvra::core
