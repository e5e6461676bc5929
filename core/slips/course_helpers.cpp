/*
 * Does the exact arithmetic and tree building that slip detectors share. Readers turn a tree into
 * rational coefficients or a polynomial, and builders turn such values back into flat sums,
 * products and relations. A calculation that can fail returns an optional, and its caller here
 * leaves at the first empty one, so a result is complete or absent. Two of the file-local helpers
 * each serve two public builders, one by listing quadratic monomials and one by splicing a
 * replacement into a run of terms. Only polynomial_of_expr draws on a budget, which its caller
 * owns.
 */
#include "core/slips/course_helpers.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/slips/line_slips.h"
#include "core/slips/normal_forms.h"
#include "core/working/expression_steps.h"

namespace kelvra::core {

void push_expr_slip_finding(Slip code, Expr wrong, Expr right, std::span<const SlipSlot> slots, const Expr& place,
                            std::vector<SlipCandidate>& findings) {
  // The flag true asks for the parts, so a finding pushed here carries wrong and right both as
  // whole trees and as parts.
  findings.push_back(make_slip_candidate(code, std::move(wrong), std::move(right), true, slots, place));
}

std::optional<QuadraticCoefficients> subtract_quadratic_coefficients(const QuadraticCoefficients& p,
                                                                     const QuadraticCoefficients& q) {
  auto c = rational_subtract(p.c, q.c);
  if (!c) return std::nullopt;
  auto b = rational_subtract(p.b, q.b);
  if (!b) return std::nullopt;
  auto a = rational_subtract(p.a, q.a);
  if (!a) return std::nullopt;
  return QuadraticCoefficients{std::move(*a), std::move(*b), std::move(*c)};
}

std::optional<LinearPairCoefficients> linear_coefficients_in_two_letters(const Expr& expression, std::string_view x,
                                                                         std::string_view y) {
  // The totals rely on a default-constructed rational being zero: for the expression 4 nothing is
  // ever added to a or b, and both come back as 0.
  LinearPairCoefficients result;
  for (const Expr& term : collect_sum_terms(expression)) {
    const auto in_x = expr_as_monomial(term, x);
    const auto in_y = expr_as_monomial(term, y);
    BoundedRational* into = nullptr;
    const BoundedRational* coefficient = nullptr;
    // The power decides where a term goes, and a constant reads as power 0. In 3x-2y+5 the first
    // branch adds 3 to a, the second -2 to b and the third 5 to c. One term that fits no branch,
    // such as x·y, ends the whole reading.
    if (in_x && in_x->power == 1) {
      into = &result.a;
      coefficient = &in_x->coefficient;
    } else if (in_y && in_y->power == 1) {
      into = &result.b;
      coefficient = &in_y->coefficient;
    } else if (in_x && in_x->power == 0) {
      into = &result.c;
      coefficient = &in_x->coefficient;
    } else {
      return std::nullopt;
    }
    // Like terms add up, so 2x+3x gives a = 5. The total is replaced only after the addition has
    // succeeded.
    auto sum = rational_add(*into, *coefficient);
    if (!sum) return std::nullopt;
    *into = std::move(*sum);
  }
  return result;
}

Expr sum_without_zero_terms(std::vector<Expr> terms) {
  std::vector<Expr> kept;
  kept.reserve(terms.size());
  for (Expr& term : terms) {
    // Zero is judged by value and not by form: 2-2 is dropped just like a literal 0, while a term
    // without a constant value is kept.
    const auto value = evaluate_constant_expr(term);
    if (value && rational_is_zero(*value)) continue;
    kept.push_back(std::move(term));
  }
  return flatten_sum_terms(std::move(kept));
}

namespace {

// The monomials of square·letter² + linear·letter + constant in that order,
// zero coefficients left out.
std::vector<Expr> course_quadratic_monomials(const BoundedRational& square, const BoundedRational& linear,
                                             const BoundedRational& constant, std::string_view letter) {
  // The pointers refer to the caller's arguments and are used only inside this call, so no
  // rational is copied. The listed order is also the order of the terms in the result.
  const std::array<std::pair<const BoundedRational*, std::int32_t>, 3> pairs{
      {{&square, 2}, {&linear, 1}, {&constant, 0}}};
  std::vector<Expr> terms;
  for (const auto& [coefficient, power] : pairs) {
    if (rational_is_zero(*coefficient)) continue;
    terms.push_back(expr_from_monomial(*coefficient, power, letter));
  }
  return terms;
}

}  // namespace

Expr polynomial_from_coefficients(const BoundedRational& square, const BoundedRational& linear,
                                  const BoundedRational& constant, std::string_view letter) {
  return flatten_sum_terms(course_quadratic_monomials(square, linear, constant, letter));
}

// For 1, -5, 6 the steps give 4ac = 24, b² = 25, Δ = 1, then (5 − 1)/2 = 2 and (5 + 1)/2 = 3. For
// -1, 5, -6 the divisor 2a is -2 and the same steps give 3 before 2, so the first root is the
// smaller one only when a is positive.
std::optional<std::pair<BoundedRational, BoundedRational>> distinct_rational_roots(const BoundedRational& a,
                                                                                   const BoundedRational& b,
                                                                                   const BoundedRational& c) {
  auto four_a = rational_multiply(rational_from_integer(4), a);
  if (!four_a) return std::nullopt;
  auto four_ac = rational_multiply(*four_a, c);
  if (!four_ac) return std::nullopt;
  auto b_squared = rational_multiply(b, b);
  if (!b_squared) return std::nullopt;
  auto delta = rational_subtract(*b_squared, *four_ac);
  // A zero Δ would give the same root twice, which the promise of distinct roots rules out.
  if (!delta || rational_is_zero(*delta)) return std::nullopt;
  const auto root = rational_exact_sqrt(*delta);
  if (!root) return std::nullopt;
  auto two_a = rational_multiply(rational_from_integer(2), a);
  if (!two_a) return std::nullopt;
  const BoundedRational minus_b = rational_negate(b);
  auto low_top = rational_subtract(minus_b, *root);
  auto high_top = rational_add(minus_b, *root);
  if (!low_top || !high_top) return std::nullopt;
  // a = 0 has no check of its own and is caught by these divisions. With a = 0, b = 2, c = 1 the
  // code gets as far as Δ = 4, and then dividing by 0 gives none.
  auto first = rational_divide(*low_top, *two_a);
  auto second = rational_divide(*high_top, *two_a);
  if (!first || !second) return std::nullopt;
  return std::pair{std::move(*first), std::move(*second)};
}

InequalitySolution roots_inequality_solution(bool less, bool closed, const BoundedRational& lo,
                                             const BoundedRational& hi, std::string_view letter) {
  // The symbols go into the text and the two-letter codes into the item. Both sets follow from
  // closed, so a change to one needs the same change to the other.
  const std::string_view lower_sign = closed ? "\u2264" : "<";
  const std::string_view upper_sign = closed ? "\u2265" : ">";
  const std::string lower_code = closed ? "le" : "lt";
  const std::string upper_code = closed ? "ge" : "gt";
  const Expr symbol = make_symbol(std::string(letter));
  const Expr low = expr_from_rational(lo);
  const Expr high = expr_from_rational(hi);
  const std::string name(symbol_display_name(letter));
  const std::string low_text = format_expr_text(low, 0);
  const std::string high_text = format_expr_text(high, 0);
  InequalitySolution solution;
  // The text chains both signs around one letter, -3≤x≤9, while the item holds two relations, -3≤x
  // and x≤9. Nothing here compares lo with hi, so the caller must pass the smaller one first; the
  // roots of a quadratic with negative a have to be swapped before the call.
  if (less) {
    solution.item =
        item::Joined{"and", {ScalarRelation{lower_code, low, symbol}, ScalarRelation{lower_code, symbol, high}}};
    solution.text = low_text;
    solution.text.append(lower_sign).append(name).append(lower_sign).append(high_text);
  } else {
    // Both relations have the letter on their left, which is why the lower root takes the lower
    // code and the upper root the upper one.
    solution.item =
        item::Joined{"or", {ScalarRelation{lower_code, symbol, low}, ScalarRelation{upper_code, symbol, high}}};
    solution.text = name;
    solution.text.append(lower_sign)
        .append(low_text)
        .append(" \u2228 ")
        .append(name)
        .append(upper_sign)
        .append(high_text);
  }
  return solution;
}

std::size_t count_exprs_mentioning_symbol(std::span<const Expr> expressions, std::string_view symbol) {
  // A tree counts once, however often the symbol occurs in it.
  return static_cast<std::size_t>(std::ranges::count_if(
      expressions, [symbol](const Expr& expression) { return expr_mentions_symbol(expression, symbol); }));
}

std::optional<std::uint64_t> integer_magnitude_u64(const BoundedRational& value) {
  // Has to come before the numerator is read, since 7/2 would otherwise pass as 7.
  if (!is_integer_rational(value)) return std::nullopt;
  const mpz_class magnitude = abs(value.numerator());
  // Counts binary digits: 2^64 − 1 has 64 and passes, 2^64 has 65 and gives none.
  if (mpz_sizeinbase(magnitude.get_mpz_t(), 2) > 64) return std::nullopt;
  // Two 32-bit halves, so the reading does not depend on the width of long.
  const mpz_class high = magnitude >> 32;
  // Taking away the high half, shifted back, leaves the low 32 bits: for 2^32 + 5, high is 1 and
  // low is 5.
  const mpz_class low = magnitude - (high << 32);
  return (static_cast<std::uint64_t>(high.get_ui()) << 32) | static_cast<std::uint64_t>(low.get_ui());
}

std::optional<Polynomial> polynomial_of_expr(ComputationBudget& budget, const Expr& expression) {
  auto form = expr_to_rational_form(expression, budget);
  if (!form) return std::nullopt;
  // A denominator of 1 is not enough. The form may still hold only under a condition, and a surd
  // sits in the numerator like a letter, so √2·x has denominator 1 and needs the last test to be
  // refused.
  if (!(form->denominator == polynomial_one()) || !form->conditions.empty() || symbols_include_surd(form->numerator)) {
    return std::nullopt;
  }
  return std::move(form->numerator);
}

// Reads the two sides but not the relation's code, so the caller must make sure that it is an
// equation.
std::optional<LinearPair> read_linear_pair(std::string_view x, std::string_view y, const item::Relation& relation) {
  const auto left = linear_coefficients_in_two_letters(flatten_expr(relation.left), x, y);
  if (!left) return std::nullopt;
  auto k = evaluate_constant_expr(relation.right);
  // A constant on the left is refused and not carried across: 2x+3y+1=7 gives none, not 2x+3y=6.
  if (!k || !rational_is_zero(left->c)) return std::nullopt;
  return LinearPair{left->a, left->b, rational_zero(), std::move(*k)};
}

std::optional<BoundedRational> add_scaled_coefficient(std::span<const BoundedRational> p,
                                                      std::span<const BoundedRational> q, const BoundedRational& m,
                                                      std::size_t i) {
  // Both lengths are checked because the lists may differ in size. With p = (1, 2), q = (3, 4), m
  // = -2 and i = 1 the result is 2 + 4·(-2) = -6.
  if (i >= p.size() || i >= q.size()) return std::nullopt;
  auto product = rational_multiply(q[i], m);
  if (!product) return std::nullopt;
  auto sum = rational_add(p[i], *product);
  if (!sum) return std::nullopt;
  return std::move(*sum);
}

namespace {

// Copies of terms[0..from), the replacement, copies of terms[to..), as one
// flat sum.
Expr course_terms_with_run_replaced(std::span<const Expr> terms, std::size_t from, std::size_t to, Expr replacement) {
  std::vector<Expr> joined;
  joined.reserve(terms.size() + 1);
  joined.insert(joined.end(), terms.begin(), terms.begin() + static_cast<std::ptrdiff_t>(from));
  joined.push_back(std::move(replacement));
  // When the run reaches the last term, to equals the size and nothing follows the replacement.
  // from has no such check and must not exceed the size.
  if (to < terms.size()) joined.insert(joined.end(), terms.begin() + static_cast<std::ptrdiff_t>(to), terms.end());
  return flatten_sum_terms(std::move(joined));
}

}  // namespace

ScalarItem equation_with_term_replaced(std::span<const Expr> terms, std::size_t i, bool side_is_left, const Expr& other,
                                       Expr replacement) {
  // The end of the run is exclusive, so i + 1 swaps one term. Replacing the 3 of 2x+3-y by a+b
  // gives 2x+a+b-y, since the joined sum is flattened.
  Expr side = course_terms_with_run_replaced(terms, i, i + 1, std::move(replacement));
  return equation_with_side(side_is_left ? kLeftMember : kRightMember, other, std::move(side));
}

Expr sum_with_pair_replaced(std::span<const Expr> terms, std::size_t i, Expr replacement) {
  return course_terms_with_run_replaced(terms, i, i + 2, std::move(replacement));
}

Expr negated_scaled_sum(std::int64_t n, const Expr& p, Expr q) {
  std::vector<Expr> addends;
  addends.reserve(2);
  addends.push_back(p);
  addends.push_back(std::move(q));
  std::vector<Expr> factors;
  factors.reserve(2);
  factors.push_back(expr_from_small_integer(n));
  factors.push_back(flatten_sum_terms(std::move(addends)));
  // The negation goes around the whole product after the sum has become its second factor: n = 3,
  // p = -2x, q = 3 gives −(3·(−2x + 3)).
  return negate_expr(flatten_product_factors(std::move(factors)));
}

ScalarItem relation_to_rational(std::string_view code, const Expr& expression, const BoundedRational& value) {
  return item::Relation{std::string(code), expression, expr_from_rational(value)};
}

ScalarItem quadratic_equation_from_coefficients(const BoundedRational& a, std::string_view letter,
                                                const BoundedRational& b, const BoundedRational& c) {
  // The monomial helper has already left out zero coefficients; with all three zero the list is
  // empty and the left side becomes 0.
  return make_equation(sum_without_zero_terms(course_quadratic_monomials(a, b, c, letter)), make_integer(0));
}

// The returned view points at a string literal, so it stays valid after the call.
std::optional<std::string_view> inequality_symbol(std::string_view code) {
  if (code == "lt") return "<";
  if (code == "le") return "\u2264";
  if (code == "gt") return ">";
  if (code == "ge") return "\u2265";
  return std::nullopt;
}

namespace {

std::uint16_t course_power_of_letter(const Monomial& monomial, std::string_view letter) {
  for (const MonomialFactor& factor : monomial) {
    if (factor.name == letter) return factor.exponent;
  }
  // A monomial without the letter counts as power 0, which puts constants and terms in other
  // letters behind every term that has it.
  return 0;
}

}  // namespace

Expr polynomial_to_sorted_sum(const Polynomial& polynomial, std::string_view letter) {
  using Entry = PolynomialTermRef;
  std::vector<Entry> entries;
  entries.reserve(polynomial.size());
  // The entries point into the polynomial and copy nothing, so it must stay unchanged until the
  // trees are built in the return statement.
  for (const auto& [monomial, coefficient] : polynomial.terms()) entries.emplace_back(&monomial, &coefficient);
  std::ranges::stable_sort(entries, [letter](const Entry& first, const Entry& second) {
    const std::uint16_t first_power = course_power_of_letter(*first.first, letter);
    const std::uint16_t second_power = course_power_of_letter(*second.first, letter);
    // Only equal powers reach the monomial order: in x, both 1 and y have power 0, and it places 1
    // before y.
    if (first_power != second_power) return first_power > second_power;
    return MonomialLess{}(*first.first, *second.first);
  });
  return flatten_sum_terms(polynomial_terms_to_signed_exprs(entries));
}

}  // namespace kelvra::core
