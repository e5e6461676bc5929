/*
 * Predicts wrong rewritings of one expression node and records each beside the correct form. The
 * entry point picks the rules by the kind of node: two for a sum, one for an integer power, one
 * for a quotient, and nothing for other kinds. A rule reads the node into exact coefficients or
 * polynomials, drops the case when the shape or the arithmetic bound does not fit, and then builds
 * the wrong and right trees. Findings are appended to the caller's list, so entries already there
 * stay, and the order of the rules is the order of the results.
 */
#include "core/slips/course_slips.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"
#include "core/shared_helpers.h"
#include "core/slips/course_helpers.h"
#include "core/slips/scaling.h"

namespace kelvra::core {
namespace {
namespace course_rules {

// The magnitude of a monomial's whole coefficient, when the term is a
// monomial in the letter with an integer coefficient that fits 64 bits.
std::optional<std::pair<LetterMonomial, std::uint64_t>> course_whole_monomial(const Expr& term,
                                                                              std::string_view letter) {
  auto monomial = expr_as_monomial(term, letter);
  if (!monomial) return std::nullopt;
  const auto magnitude = integer_magnitude_u64(monomial->coefficient);
  if (!magnitude) return std::nullopt;
  // The monomial keeps its sign and the second member does not: -6x gives the coefficient -6 and
  // the magnitude 6.
  return std::pair{std::move(*monomial), *magnitude};
}

BoundedRational course_rational_of(std::uint64_t value) {
  // Going through decimal text keeps values above the signed 64-bit range intact.
  return rational_from_parts(std::to_string(value), "1").value();
}

// 6x + 9 = 3(2x + 3), written with the factor left in one term: 3(6x + 3)
// and 3(2x + 9).
void course_common_factor_left(const expr::Add& sum, const Expr& node, std::string_view letter,
                               std::vector<SlipCandidate>& findings) {
  // gcd(0, n) is n, so 0 is a neutral start: 6x + 9 gives gcd(0, 6) = 6 and then gcd(6, 9) = 3.
  std::uint64_t g = 0;
  for (const Expr& term : sum.terms) {
    const auto reading = course_whole_monomial(term, letter);
    // The factor must divide every term, so a single zero term, or one that is not a whole
    // monomial in the letter, rules out the sum.
    if (!reading || reading->second == 0) return;
    g = std::gcd(g, reading->second);
  }
  // A factor of 1 leaves nothing to take out, and a sum without terms, where g is still 0, stops
  // here as well.
  if (g <= 1) return;
  const BoundedRational factor = course_rational_of(g);
  const auto inverse = rational_divide(rational_one(), factor);
  if (!inverse) return;
  std::vector<Expr> scaled;
  scaled.reserve(sum.terms.size());
  for (const Expr& term : sum.terms) scaled.push_back(scale_expr(*inverse, term, letter));
  // Takes its terms by value, so the call that builds right copies scaled and leaves it intact for
  // the loop.
  const auto factored = [&factor](std::vector<Expr> terms) {
    std::vector<Expr> factors;
    factors.reserve(2);
    factors.push_back(make_rational(factor));
    factors.push_back(flatten_sum_terms(std::move(terms)));
    return flatten_product_factors(std::move(factors));
  };
  const Expr right = factored(scaled);
  for (std::size_t j = 0; j < sum.terms.size(); ++j) {
    // Each pass starts again from the fully divided terms and puts one original back, so k terms
    // give k findings with the same right tree.
    std::vector<Expr> kept = scaled;
    kept[j] = sum.terms[j];
    const SlipSlot slots[] = {{"factor", std::to_string(g)}, {"term", format_expr_text(sum.terms[j], 0)}};
    push_expr_slip_finding(Slip::CommonFactorLeft, factored(std::move(kept)), right, slots, node, findings);
  }
}

// -6x + 9 = -(3(2x - 3)), written with the second term divided by 3 instead
// of -3: -(3(2x + 3)).
void course_negative_factor_signs(const expr::Add& sum, const Expr& node, std::string_view letter,
                                  std::vector<SlipCandidate>& findings) {
  const std::vector<Expr>& terms = sum.terms;
  // Only neighbouring terms are paired. Writing the bound as i + 1 < size also copes with an empty
  // list, where size - 1 would wrap around.
  for (std::size_t i = 0; i + 1 < terms.size(); ++i) {
    const auto first = course_whole_monomial(terms[i], letter);
    const auto second = course_whole_monomial(terms[i + 1], letter);
    // Skips this pair and not the whole sum, unlike the common-factor rule, because a later pair
    // may still qualify.
    if (!first || !second) continue;
    const std::uint64_t g = std::gcd(first->second, second->second);
    // The first coefficient must be negative, which also rules out zero; the second may have
    // either sign and so needs its own zero test.
    if (!rational_is_negative(first->first.coefficient) || second->second == 0 || g < 2) continue;
    // The factor is written as a machine integer.
    if (g > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) continue;
    const BoundedRational factor = course_rational_of(g);
    const auto negative_inverse = rational_divide(rational_one(), rational_negate(factor));
    const auto positive_inverse = rational_divide(rational_one(), factor);
    if (!negative_inverse || !positive_inverse) continue;
    // For -6x + 9 with g = 3: m = -6x/(-3) = 2x, n = 9/(-3) = -3 and p = 9/3 = 3. The wrong part
    // uses p and the right part n, so the two differ only in the sign of the second term.
    const Expr m = scale_expr(*negative_inverse, terms[i], letter);
    const Expr n = scale_expr(*negative_inverse, terms[i + 1], letter);
    const Expr p = scale_expr(*positive_inverse, terms[i + 1], letter);
    // Exact, because larger values of g were skipped above.
    const auto signed_g = static_cast<std::int64_t>(g);
    Expr wrong_part = negated_scaled_sum(signed_g, m, p);
    Expr right_part = negated_scaled_sum(signed_g, m, n);
    // The slot inside shows the correct bracket, 2x-3 in the example, and factor carries the minus
    // sign.
    std::vector<SlipSlot> slots{{"factor", "-" + std::to_string(g)},
                                {"term", format_expr_text(terms[i + 1], 0)},
                                {"inside", format_expr_text(flatten_sum_terms({m, n}), 0)}};
    // Filled in field by field because wrong and right are whole sums here while the parts hold
    // only the replaced pair; push_expr_slip_finding would use the same trees for both.
    SlipCandidate candidate;
    candidate.slots = push_place_slot(std::move(slots), node);
    // Copies the parts into the whole sums. This has to happen before they are moved into
    // candidate.parts.
    candidate.wrong = sum_with_pair_replaced(terms, i, wrong_part);
    candidate.right = sum_with_pair_replaced(terms, i, right_part);
    candidate.parts = SlipParts{{std::move(wrong_part)}, {std::move(right_part)}};
    candidate.code = Slip::NegativeFactorSigns;
    findings.push_back(std::move(candidate));
  }
}

// The sums of powers are formed in 64 bits; one that does not fit 32 bits gives none where a bare
// cast would change its value.
std::optional<std::int32_t> course_fit_power(std::int64_t power) {
  if (power < std::numeric_limits<std::int32_t>::min() || power > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(power);
}

// (c_a·x^p + c_b·x^q)³ with p ≠ q, worked term by term on the coefficients.
// False when the base is not of that shape (the general case then runs);
// true when it is, whether or not a finding came out.
bool course_cube_of_two_monomials(const Expr& a, const Expr& b, const Expr& node, std::string_view letter,
                                  std::vector<SlipCandidate>& findings) {
  const auto ma = expr_as_monomial(a, letter);
  const auto mb = expr_as_monomial(b, letter);
  // Two terms of equal power, such as 2x + 3x, are really one monomial and are left to the general
  // case.
  if (!ma || !mb || ma->power == mb->power) return false;
  const BoundedRational three = rational_from_integer(3);
  // These lead to the four coefficients a³, 3a²b, 3ab² and b³. For (2x + 3)³ they are 8, 36, 54
  // and 27, so the right line is 8x³ + 36x² + 54x + 27 and the wrong one 8x³ + 27.
  const auto a3 = rational_power(ma->coefficient, 3);
  const auto a2 = rational_power(ma->coefficient, 2);
  const auto b2 = rational_power(mb->coefficient, 2);
  const auto b3 = rational_power(mb->coefficient, 3);
  // Returns true without a finding: the shape did match, so a step past the bound ends the rule
  // and does not hand the cube to the general case.
  if (!a3 || !a2 || !b2 || !b3) return true;
  const auto three_a2 = rational_multiply(three, *a2);
  const auto three_b2 = rational_multiply(three, *b2);
  if (!three_a2 || !three_b2) return true;
  const auto second = rational_multiply(*three_a2, mb->coefficient);
  const auto third = rational_multiply(ma->coefficient, *three_b2);
  if (!second || !third) return true;
  // Widened first, so that tripling a power cannot overflow before course_fit_power checks it.
  const std::int64_t p = ma->power;
  const std::int64_t q = mb->power;
  const auto p3 = course_fit_power(3 * p);
  const auto p2q = course_fit_power(2 * p + q);
  const auto pq2 = course_fit_power(p + 2 * q);
  const auto q3 = course_fit_power(3 * q);
  if (!p3 || !p2q || !pq2 || !q3) return true;
  // Terms go in by the order of a and b, not by size of power, so (3 + 2x)³ is listed from its
  // constant upwards.
  Expr right = sum_without_zero_terms({expr_from_monomial(*a3, *p3, letter), expr_from_monomial(*second, *p2q, letter),
                                       expr_from_monomial(*third, *pq2, letter), expr_from_monomial(*b3, *q3, letter)});
  Expr wrong = sum_without_zero_terms({expr_from_monomial(*a3, *p3, letter), expr_from_monomial(*b3, *q3, letter)});
  // Prints wrong here because the push below moves it away.
  const SlipSlot slots[] = {{"cube", format_expr_text(node, 0)}, {"ends", format_expr_text(wrong, 0)}};
  push_expr_slip_finding(Slip::CubeByItsEnds, std::move(wrong), std::move(right), slots, node, findings);
  return true;
}

// (a + b)ⁿ written aⁿ + bⁿ; when b has only negative coefficients also
// aⁿ − c and aⁿ + c, c the n-th power of b's polynomial, since a student who
// reads b as a subtracted term may give it either sign.
void course_power_by_its_ends(const expr::IntegerPower& power, const Expr& node, std::string_view letter,
                              std::vector<SlipCandidate>& findings) {
  const std::int32_t n = power.exponent;
  // Negative powers and 0 to 2 leave here, so the later cast of n to an unsigned type keeps its
  // value.
  if (n < 3 || n > kPowerByEndsExponentLimit) return;
  const auto* base = power.base->as<expr::Add>();
  if (base == nullptr || base->terms.size() != 2) return;
  const Expr& a = base->terms[0];
  const Expr& b = base->terms[1];
  if (n == 3 && course_cube_of_two_monomials(a, b, node, letter, findings)) return;

  ComputationBudget reading = start_computation_budget();
  const auto an = polynomial_of_expr(reading, expr::IntegerPower{a, n});
  const auto bn = polynomial_of_expr(reading, expr::IntegerPower{b, n});
  const auto whole = polynomial_of_expr(reading, node);
  const auto b_polynomial = polynomial_of_expr(reading, b);
  if (!an || !bn || !whole || !b_polynomial) return;
  // When both ends are plain numbers, as in (2 + 3)⁴, the node is arithmetic in numbers and no
  // slip is predicted.
  if (polynomial_constant_value(*an) && polynomial_constant_value(*bn)) return;

  // Separate from the reading budget, so what the expansions above used up does not reduce what is
  // left for combining them.
  ComputationBudget building = start_computation_budget();
  std::vector<Polynomial> candidates;
  auto ends = polynomial_add(*an, *bn, building);
  if (!ends) return;
  candidates.push_back(std::move(*ends));
  // For (x − 2)⁴, b is −2 and c = 16. The ends give x⁴ + 16, the difference x⁴ − 16 is a new
  // candidate, and the sum x⁴ + 16 is a repeat that the search below leaves out.
  if (!any_value_nonnegative(b_polynomial->terms())) {
    auto raised = polynomial_power(*b_polynomial, static_cast<std::uint32_t>(n), building);
    if (!raised) return;
    auto difference = polynomial_subtract(*an, *raised, building);
    if (!difference) return;
    auto sum = polynomial_add(*an, *raised, building);
    if (!sum) return;
    for (Polynomial* variant : {&*difference, &*sum}) {
      if (std::ranges::find(candidates, *variant) == candidates.end()) candidates.push_back(std::move(*variant));
    }
  }

  const Expr right = polynomial_to_sorted_sum(*whole, letter);
  const Slip code = n == 3 ? Slip::CubeByItsEnds : Slip::PowerByItsEnds;
  const std::string node_text = format_expr_text(node, 0);
  for (const Polynomial& candidate : candidates) {
    // A candidate can be the true expansion, as for (x + 0)⁴, and is then no slip.
    if (candidate == *whole) continue;
    Expr wrong = polynomial_to_sorted_sum(candidate, letter);
    std::vector<SlipSlot> slots;
    // Slot names go with the code chosen above: a cube fills cube and ends, while a higher power
    // fills power and ends and also states n.
    if (n == 3) {
      slots = {{"cube", node_text}, {"ends", format_expr_text(wrong, 0)}};
    } else {
      slots = {{"power", node_text}, {"ends", format_expr_text(wrong, 0)}, {"n", std::to_string(n)}};
    }
    push_expr_slip_finding(code, std::move(wrong), right, slots, node, findings);
  }
}

// (x² + 3x + 5)/(x + 1) written as its quotient x + 2 alone.
void course_remainder_dropped(const expr::Divide& quotient, const Expr& node, std::string_view letter,
                              std::vector<SlipCandidate>& findings) {
  const auto top = expr_quadratic_coefficients(*quotient.numerator, letter);
  const auto bottom = expr_quadratic_coefficients(*quotient.denominator, letter);
  if (!top || !bottom) return;
  // Requires a divisor of degree exactly 1 and a numerator of degree exactly 2; the divisions
  // below rely on bottom->b not being zero.
  if (!rational_is_zero(bottom->a) || rational_is_zero(bottom->b) || rational_is_zero(top->a)) return;
  // Long division, one coefficient at a time. For (x² + 3x + 5)/(x + 1): q1 = 1/1 = 1, q0 = (3 −
  // 1·1)/1 = 2 and r = 5 − 1·2 = 3, so the quotient is x + 2 and the remainder 3.
  const auto q1 = rational_divide(top->a, bottom->b);
  if (!q1) return;
  const auto shifted = rational_multiply(bottom->c, *q1);
  if (!shifted) return;
  const auto q0_top = rational_subtract(top->b, *shifted);
  if (!q0_top) return;
  const auto q0 = rational_divide(*q0_top, bottom->b);
  if (!q0) return;
  const auto carried = rational_multiply(bottom->c, *q0);
  if (!carried) return;
  const auto r = rational_subtract(top->c, *carried);
  // With a remainder of 0 the quotient alone is correct, so there is nothing to report.
  if (!r || rational_is_zero(*r)) return;

  Expr written = sum_without_zero_terms({expr_from_monomial(*q1, 1, letter), expr_from_monomial(*q0, 0, letter)});
  // The fraction is built from |r| and negated as a whole when r is negative, so the minus sign
  // stands before the fraction; the remainder slot keeps the signed value.
  Expr fraction = expr::Divide{expr_from_rational(rational_abs(*r)), *quotient.denominator};
  if (rational_is_negative(*r)) fraction = negate_expr(std::move(fraction));
  // written is copied here because the slots still print it and the push then moves it.
  Expr right = flatten_sum_terms({written, std::move(fraction)});
  const SlipSlot slots[] = {{"quotient", format_expr_text(written, 0)},
                            {"remainder", rational_text(*r)},
                            {"divisor", format_expr_text(*quotient.denominator, 0)}};
  push_expr_slip_finding(Slip::RemainderDropped, std::move(written), std::move(right), slots, node, findings);
}

}  // namespace course_rules
}  // namespace

// Looks at the node itself and does not visit its children, so a caller that wants slips in nested
// expressions must call it for each of them.
void detect_course_expression_slips(const Expr& node, std::string_view letter, std::vector<SlipCandidate>& findings) {
  using namespace course_rules;
  // Both sum rules run, and one node can satisfy both: -6x + 9 gives two findings for the factor 3
  // and one for the factor -3.
  if (const auto* sum = node.as<expr::Add>()) {
    course_common_factor_left(*sum, node, letter, findings);
    course_negative_factor_signs(*sum, node, letter, findings);
  } else if (const auto* power = node.as<expr::IntegerPower>()) {
    course_power_by_its_ends(*power, node, letter, findings);
  } else if (const auto* quotient = node.as<expr::Divide>()) {
    course_remainder_dropped(*quotient, node, letter, findings);
  }
}

}  // namespace kelvra::core
