/*
 * Works one equation the way a mistaken solver would and records each wrong result next to the
 * right one. The entry function packs the sides, the unknown and their texts into one reading, and
 * the detectors take it in turn and append to a shared list, so the order of the calls is the
 * order of the findings. Detectors that look at one member run twice, once for each member, and
 * rebuild their lines so that the worked side stays where it stood. A detector that finds an
 * unsuitable shape, or whose arithmetic fails, returns without adding anything.
 */
#include "core/slips/book_equation_slips.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/slips/line_slips.h"
#include "core/slips/normal_forms.h"
#include "core/slips/quadratic_side_slips.h"
#include "core/slips/scaling.h"
#include "core/slips/textbook_slips.h"

namespace kelvra::core {

namespace {

// What every detector of the line reads: the sides, the unknown, its name
// and the line's text.
struct BookEquationLine {
  // The sides and the unknown are borrowed from the caller, so a reading must not outlive them.
  // The name and the text are owned, made once and reused in the slots.
  const Expr& left;
  const Expr& right;
  std::string_view unknown;
  std::string name;
  std::string text;
};

// One member and the member across from it.
struct BookEquationMember {
  std::size_t member;
  const Expr& side;
  const Expr& other;
};

// Both views of the equation, left member first. A detector written for "side = other" thereby
// covers the mirrored line too, and member records which view it was given.
std::array<BookEquationMember, 2> book_equation_members(const BookEquationLine& line) {
  return {BookEquationMember{kLeftMember, line.left, line.right},
          BookEquationMember{kRightMember, line.right, line.left}};
}

// side = other, with the worked side kept on the member it stood on.
ScalarItem book_equation_in_member_order(std::size_t member, Expr side, Expr other) {
  if (member == kLeftMember) return make_equation(std::move(side), std::move(other));
  return make_equation(std::move(other), std::move(side));
}

// unknown = r, or r = unknown when the unknown stood on the right.
ScalarItem unknown_equals_value(bool swap, const Expr& e, const BoundedRational& r) {
  if (swap) return make_equation(expr_from_rational(r), e);
  return make_equation(e, expr_from_rational(r));
}

// The terms of e and −v with like powers of the unknown collected: v taken
// from e as if it stood alone on its member.
Expr subtract_and_combine(const Expr& e, const BoundedRational& v, std::string_view unknown) {
  // Taking 6 from 2x − 1 gives the terms 2x, −1 and −6, which combine to 2x − 7.
  std::vector<Expr> terms = collect_sum_terms(e);
  terms.push_back(expr_from_rational(rational_negate(v)));
  return combine_like_monomials(terms, unknown);
}

// b·x + c: the coefficients of a factor of degree exactly one.
struct BookEquationLinear {
  // b is not zero in a value made by book_equation_linear_factor, so a root −c/b can be formed
  // without a further check on b.
  BoundedRational b;
  BoundedRational c;
};

// Reads the factor as a quadratic and accepts it when the square term is absent and the linear one
// is present. So 2x + 3 gives b = 2 and c = 3, while x² + 1 and a plain number are refused.
std::optional<BookEquationLinear> book_equation_linear_factor(const Expr& factor, std::string_view unknown) {
  const std::optional<QuadraticCoefficients> coefficients = expr_quadratic_coefficients(factor, unknown);
  if (!coefficients || !rational_is_zero(coefficients->a) || rational_is_zero(coefficients->b)) return std::nullopt;
  return BookEquationLinear{coefficients->b, coefficients->c};
}

// Every factor of the product read as b·x + c; none when one does not read
// so or there are fewer than two.
std::optional<std::vector<BookEquationLinear>> book_equation_linear_factors(const expr::Multiply& product,
                                                                            std::string_view unknown) {
  if (product.factors.size() < 2) return std::nullopt;
  std::vector<BookEquationLinear> linear;
  linear.reserve(product.factors.size());
  for (const Expr& factor : product.factors) {
    std::optional<BookEquationLinear> reading = book_equation_linear_factor(factor, unknown);
    // One factor that cannot be read discards the whole product: 2(2x + 3)(x − 5) gives nothing
    // because of the factor 2.
    if (!reading) return std::nullopt;
    linear.push_back(std::move(*reading));
  }
  return linear;
}

bool book_equation_has_divisor(const Expr& term) {
  std::vector<BoundedRational> divisors;
  collect_constant_divisors(term, divisors);
  return !divisors.empty();
}

// Clears the denominators of both members with one common multiple, then proposes a wrong line for
// each term that could have been forgotten. In x/2 + 3 = x/4 + 1 the divisors 2 and 4 give 4, so
// the right line is 2x + 12 = x + 4, and leaving out the 3 gives 2x + 3 = x + 4.
void book_term_not_multiplied(const BookEquationLine& line, std::vector<LineSlipCandidate>& out) {
  std::vector<BoundedRational> divisors;
  collect_constant_divisors(line.left, divisors);
  collect_constant_divisors(line.right, divisors);
  if (divisors.empty()) return;
  const std::optional<BoundedRational> multiple = lcm_of_denominators(divisors);
  // A multiple of 1, as for x/1 + 3 = 5, changes no term, so a forgotten one would leave no mark.
  if (!multiple || rational_is_one(*multiple)) return;
  const ScalarItem right_line = make_equation(scale_sum_terms(line.left, *multiple, line.unknown),
                                              scale_sum_terms(line.right, *multiple, line.unknown));
  for (const BookEquationMember& member : book_equation_members(line)) {
    const std::vector<Expr> terms = collect_sum_terms(member.side);
    // A member with a single term is passed over: the slip needs a neighbour that was multiplied
    // while this term was not.
    if (terms.size() < 2) continue;
    // The member across is scaled in full, so the wrong line departs from the right one in a
    // single term.
    const Expr scaled_other = scale_sum_terms(member.other, *multiple, line.unknown);
    for (std::size_t i = 0; i < terms.size(); ++i) {
      // Terms with a divisor of their own are not the ones forgotten here, and a zero term stays
      // zero when multiplied, which would make the wrong line equal to the right one.
      if (book_equation_has_divisor(terms[i]) || expr_is_zero_value(terms[i])) continue;
      std::vector<Expr> worked;
      worked.reserve(terms.size());
      for (std::size_t j = 0; j < terms.size(); ++j) {
        worked.push_back(j == i ? terms[j] : scale_expr(*multiple, terms[j], line.unknown));
      }
      LineSlipCandidate finding;
      finding.slots = {{"k", rational_text(*multiple)},
                       {"left", expr_text(terms[i])},
                       {"form", "equation"},
                       {"place", expr_text(terms[i])}};
      finding.wrong_line =
          book_equation_in_member_order(member.member, flatten_sum_terms(std::move(worked)), scaled_other);
      finding.right_line = clone_scalar_item(right_line);
      finding.code = Slip::TermNotMultiplied;
      out.push_back(std::move(finding));
    }
  }
}

// k·x = v on one member: the sign of k dropped, then x = k/v for v/k.
void book_coefficient_slips(const BookEquationLine& line, const BookEquationMember& member,
                            std::vector<LineSlipCandidate>& out) {
  // The side has to be one term k·x. A sum is turned away before it is read as a monomial.
  if (member.side.is<expr::Add>()) return;
  const std::optional<LetterMonomial> monomial = expr_as_monomial(member.side, line.unknown);
  if (!monomial || monomial->power != 1) return;
  const std::optional<BoundedRational> value = evaluate_constant_expr(member.other);
  if (!value) return;
  const BoundedRational& k = monomial->coefficient;
  const BoundedRational& v = *value;
  // With v = 0 the solution is 0 whatever the sign of k, and the reversed quotient k/v would
  // divide by zero. With k = 0 there is no quotient v/k.
  if (rational_is_zero(k) || rational_is_zero(v)) return;
  const MathOutcome<BoundedRational> solution = rational_divide(v, k);
  if (!solution) return;
  const bool swap = member.member == kRightMember;
  const Expr x = make_symbol(std::string(line.unknown));

  // For −3x = 6 the solution is 6/(−3) = −2, and dividing by |−3| instead gives the wrong value 2.
  // As v is not zero, the two values differ.
  if (rational_is_negative(k)) {
    if (const MathOutcome<BoundedRational> unsigned_solution = rational_divide(v, rational_abs(k))) {
      out.push_back({.slots = {{"coefficient", rational_text(k)},
                               {"equation", line.text},
                               {"unknown", line.name},
                               {"place", line.text}},
                     .right_text = std::nullopt,
                     .wrong_line = unknown_equals_value(swap, x, *unsigned_solution),
                     .right_line = unknown_equals_value(swap, x, *solution),
                     .code = Slip::CoefficientSign});
    }
  }

  // A coefficient of 1 or −1 gives no reversed quotient, so −x = 4 ends with the sign finding
  // above and x = 4 with none.
  if (rational_is_one(rational_abs(k))) return;
  // The sign of k is kept here, so −3x = 6 gives −3/6 = −1/2 against −2. For 2x = −2 both
  // quotients are −1, which the comparison of squares catches.
  const MathOutcome<BoundedRational> reversed = rational_divide(k, v);
  const MathOutcome<BoundedRational> k_squared = rational_multiply(k, k);
  const MathOutcome<BoundedRational> v_squared = rational_multiply(v, v);
  // With k² = v² the reversed quotient is the quotient itself.
  if (!reversed || !k_squared || !v_squared || *k_squared == *v_squared) return;
  out.push_back({.slots = {{"equation", line.text},
                           {"given", rational_text(*reversed)},
                           {"value", rational_text(*solution)},
                           {"unknown", line.name},
                           {"place", line.text}},
                 .right_text = std::nullopt,
                 .wrong_line = unknown_equals_value(swap, x, *reversed),
                 .right_line = unknown_equals_value(swap, x, *solution),
                 .code = Slip::QuotientReversed});
}

// (b·x + c)(…) = 0 with one factor's root taken as −b/c instead of −c/b.
void book_product_quotient_reversed(const BookEquationLine& line, const BookEquationMember& member,
                                    std::vector<LineSlipCandidate>& out) {
  // Reading the roots off the factors holds for a product equal to zero, so the member across must
  // have the value 0.
  if (!expr_is_zero_value(member.other)) return;
  const auto* product = member.side.as<expr::Multiply>();
  if (product == nullptr) return;
  const std::optional<std::vector<BookEquationLinear>> linear = book_equation_linear_factors(*product, line.unknown);
  if (!linear) return;
  std::vector<BoundedRational> roots;
  roots.reserve(linear->size());
  // The right line and its text need the root of every factor, so all roots are worked out before
  // the first finding, and one failed division drops the whole product.
  for (const BookEquationLinear& factor : *linear) {
    MathOutcome<BoundedRational> root = rational_divide(rational_negate(factor.c), factor.b);
    if (!root) return;
    roots.push_back(std::move(*root));
  }

  const Expr x = make_symbol(std::string(line.unknown));
  std::vector<Expr> right_factors;
  right_factors.reserve(roots.size());
  std::string right_text;
  for (const BoundedRational& root : roots) {
    // The right line is rebuilt from the roots with leading coefficient 1: (2x + 3)(x − 5) has the
    // roots −3/2 and 5 and becomes (x + 3/2)(x − 5). A root of 0 gives plain x, with no zero term
    // added to it.
    right_factors.push_back(rational_is_zero(root) ? x
                                                   : flatten_sum_terms({x, expr_from_rational(rational_negate(root))}));
    if (!right_text.empty()) right_text += " \u2228 ";
    right_text.append(line.name).append("=").append(rational_text(root));
  }
  const ScalarItem right_line =
      book_equation_in_member_order(member.member, flatten_product_factors(std::move(right_factors)), make_integer(0));

  for (std::size_t i = 0; i < linear->size(); ++i) {
    const BookEquationLinear& factor = (*linear)[i];
    // c = 0 would be the divisor of the reversed quotient, and with b = 1 or −1 the root is c up
    // to its sign, with no fraction to turn over.
    if (rational_is_zero(factor.c) || rational_is_one(rational_abs(factor.b))) continue;
    const MathOutcome<BoundedRational> given = rational_divide(rational_negate(factor.b), factor.c);
    const MathOutcome<BoundedRational> b_squared = rational_multiply(factor.b, factor.b);
    const MathOutcome<BoundedRational> c_squared = rational_multiply(factor.c, factor.c);
    // When b² = c² the reversed root equals the true one: 2x + 2 gives −1 either way, so there is
    // no slip to show.
    if (!given || !b_squared || !c_squared || *b_squared == *c_squared) continue;
    std::vector<Expr> wrong_factors = product->factors;
    // Swapping b and c gives a factor with the reversed root: 2x + 3 becomes 3x + 2, zero at −2/3,
    // and 3x − 1 becomes −x + 3, zero at 3. The other factors stay as they were written.
    wrong_factors[i] = flatten_sum_terms({expr_from_monomial(factor.c, 1, line.unknown), expr_from_rational(factor.b)});
    const std::string factor_text = expr_text(product->factors[i]);
    LineSlipCandidate finding;
    finding.slots = {{"equation", factor_text + "=0"},
                     {"given", rational_text(*given)},
                     {"value", rational_text(roots[i])},
                     {"unknown", line.name},
                     {"place", factor_text}};
    finding.right_text = right_text;
    finding.wrong_line = book_equation_in_member_order(member.member, flatten_product_factors(std::move(wrong_factors)),
                                                       make_integer(0));
    finding.right_line = clone_scalar_item(right_line);
    finding.code = Slip::QuotientReversed;
    out.push_back(std::move(finding));
  }
}

// (… + t)/d = w with the number t taken out of the fraction undivided.
void book_term_inside_fraction(const BookEquationLine& line, const BookEquationMember& member,
                               std::vector<LineSlipCandidate>& out) {
  const auto* quotient = member.side.as<expr::Divide>();
  if (quotient == nullptr) return;
  const std::optional<BoundedRational> divisor = evaluate_constant_expr(*quotient->denominator);
  // Divisors of 0, 1 and −1 are passed over, so (3x + 6)/(−1) = 9 gives no finding.
  if (!divisor || rational_is_zero(*divisor) || rational_is_one(rational_abs(*divisor))) return;
  const std::vector<Expr> terms = collect_sum_terms(*quotient->numerator);
  // At least two terms are needed, or taking one out would leave nothing in the numerator.
  if (terms.size() < 2) return;
  // The right step multiplies both members by the divisor: (3x + 6)/3 = 9 becomes 3x + 6 = 27. It
  // does not depend on which term is taken out, so it is built once and cloned.
  const ScalarItem right_line = book_equation_in_member_order(member.member, *quotient->numerator,
                                                              scale_sum_terms(member.other, *divisor, line.unknown));
  const std::optional<BoundedRational> other_value = evaluate_constant_expr(member.other);
  const std::string side_text = expr_text(member.side);
  for (std::size_t j = 0; j < terms.size(); ++j) {
    const std::optional<BoundedRational> taken = evaluate_constant_expr(terms[j]);
    // Only numbers other than zero are taken out. In (3x + y)/3 = 1 neither term has a constant
    // value, so nothing is proposed.
    if (!taken || rational_is_zero(*taken)) continue;
    std::vector<Expr> rest;
    rest.reserve(terms.size() - 1);
    for (std::size_t k = 0; k < terms.size(); ++k) {
      if (k != j) rest.push_back(terms[k]);
    }
    std::optional<Expr> moved;
    // With a number across, the difference is worked out: 9 − 6 = 3 gives 3x/3 = 3. With an
    // expression across, or when the subtraction fails, the term is appended instead, as in y − 6.
    if (other_value) {
      if (const MathOutcome<BoundedRational> difference = rational_subtract(*other_value, *taken)) {
        moved = expr_from_rational(*difference);
      }
    }
    if (!moved) moved = flatten_sum_terms({member.other, expr_from_rational(rational_negate(*taken))});
    LineSlipCandidate finding;
    finding.slots = {{"term", expr_text(terms[j])},
                     {"d", expr_text(*quotient->denominator)},
                     {"place", side_text}};
    finding.wrong_line = book_equation_in_member_order(
        member.member, expr::Divide{flatten_sum_terms(std::move(rest)), *quotient->denominator}, std::move(*moved));
    finding.right_line = clone_scalar_item(right_line);
    finding.code = Slip::TermInsideFraction;
    out.push_back(std::move(finding));
  }
}

// The terms of the side divided by the unknown; those without it dropped.
Expr book_equation_side_over_unknown(const Expr& side, std::string_view unknown) {
  // Each member is divided on its own and its coefficients are kept: 2x² + 6x gives 2x + 6. A
  // member that is just 0 stays 0.
  std::vector<Expr> kept;
  for (const Expr& term : collect_sum_terms(side)) {
    if (std::optional<Expr> lowered = divide_monomial_by_unknown(term, unknown)) kept.push_back(std::move(*lowered));
  }
  return flatten_sum_terms(std::move(kept));
}

// a·x² + b·x = 0 split over both members, divided through by x: the root 0
// is lost.
void book_divided_by_unknown(const BookEquationLine& line, std::vector<LineSlipCandidate>& out) {
  const std::optional<QuadraticCoefficients> left = expr_quadratic_coefficients(line.left, line.unknown);
  const std::optional<QuadraticCoefficients> right = expr_quadratic_coefficients(line.right, line.unknown);
  // A constant term on either member rules the line out, as x would not divide that member: x² + 2
  // = 5x gives nothing.
  if (!left || !right || !rational_is_zero(left->c) || !rational_is_zero(right->c)) return;
  const MathOutcome<BoundedRational> square = rational_subtract(left->a, right->a);
  const MathOutcome<BoundedRational> linear = rational_subtract(left->b, right->b);
  // The coefficients are compared across both members. If the squares cancel, the line is not
  // quadratic. If the linear terms cancel, as in x² + x = x, 0 is the one root and no second root
  // is left to keep.
  if (!square || !linear || rational_is_zero(*square) || rational_is_zero(*linear)) return;
  const MathOutcome<BoundedRational> root = rational_divide(rational_negate(*linear), *square);
  if (!root) return;
  const Expr x = make_symbol(std::string(line.unknown));
  LineSlipCandidate finding;
  // With a = 1 and b = −5, x² = 5x has the second root 5, so the right line is x(x − 5) = 0. This
  // product stands on the left whichever way the line was written, while the wrong line keeps both
  // members in place.
  finding.right_line =
      make_equation(flatten_product_factors({x, flatten_sum_terms({x, expr_from_rational(rational_negate(*root))})}),
                    make_integer(0));
  finding.right_text = line.name + "=0 \u2228 " + line.name + "=" + rational_text(*root);
  finding.wrong_line = make_equation(book_equation_side_over_unknown(line.left, line.unknown),
                                     book_equation_side_over_unknown(line.right, line.unknown));
  // The slot factored is formatted from right_line, so right_line has to be set before the slots.
  finding.slots = {{"lost", "0"},
                   {"factored", format_scalar_item_text(finding.right_line)},
                   {"unknown", line.name},
                   {"place", line.text}};
  finding.code = Slip::DividedByUnknown;
  out.push_back(std::move(finding));
}

// (f1)(f2) = v with v taken from each factor as if the product were zero.
void book_product_not_zero(const BookEquationLine& line, const BookEquationMember& member,
                           std::vector<LineSlipCandidate>& out) {
  const auto* product = member.side.as<expr::Multiply>();
  if (product == nullptr || product->factors.size() != 2) return;
  const std::optional<BoundedRational> value = evaluate_constant_expr(member.other);
  // A value of 0 is left out because setting the factors to zero is then the right method.
  if (!value || rational_is_zero(*value)) return;
  // Called just for its check that both factors are linear. The coefficients are not used, since
  // the lines below are built from the factors as written.
  if (!book_equation_linear_factors(*product, line.unknown)) return;
  const Expr& first = product->factors[0];
  const Expr& second = product->factors[1];

  // The right line multiplies out term by term and brings v over: (2x − 1)(x + 3) = 6 gives 2x²,
  // 6x, −x, −3 and −6. The −6 has to join before like terms are combined, so that the constants
  // merge and 2x² + 5x − 9 results.
  std::vector<Expr> expanded;
  for (const Expr& s : collect_sum_terms(first)) {
    for (const Expr& t : collect_sum_terms(second)) expanded.push_back(multiply_monomials(s, t, line.unknown));
  }
  expanded.push_back(expr_from_rational(rational_negate(*value)));

  LineSlipCandidate finding;
  finding.slots = {{"k", rational_text(*value)}, {"place", line.text}};
  // The wrong line takes v from both factors: here 2x − 1 − 6 and x + 3 − 6, giving (2x − 7)(x −
  // 3) = 0.
  finding.wrong_line =
      book_equation_in_member_order(member.member,
                                    flatten_product_factors({subtract_and_combine(first, *value, line.unknown),
                                                             subtract_and_combine(second, *value, line.unknown)}),
                                    make_integer(0));
  finding.right_line =
      book_equation_in_member_order(member.member, combine_like_monomials(expanded, line.unknown), make_integer(0));
  finding.code = Slip::ProductNotZero;
  out.push_back(std::move(finding));
}

}  // namespace

std::vector<LineSlipCandidate> detect_book_equation_slips(const ScalarItem& line, const Expr& left, const Expr& right,
                                                          std::string_view unknown) {
  std::vector<LineSlipCandidate> out;
  if (unknown.empty()) return out;
  // The reading refers to the parameters of this call and is used only within it.
  const BookEquationLine reading{left, right, unknown, std::string(symbol_display_name(unknown)),
                                 format_scalar_item_text(line)};
  const std::array<BookEquationMember, 2> members = book_equation_members(reading);
  // This detector takes the whole line, since its common multiple covers the divisors of both
  // members. The one for division by the unknown does too, as it compares the coefficients across
  // the equals sign.
  book_term_not_multiplied(reading, out);
  // One detector finishes both members before the next starts, so findings are grouped by kind
  // first and by member second.
  for (const BookEquationMember& member : members) book_coefficient_slips(reading, member, out);
  for (const BookEquationMember& member : members) book_product_quotient_reversed(reading, member, out);
  for (const BookEquationMember& member : members) book_term_inside_fraction(reading, member, out);
  book_divided_by_unknown(reading, out);
  for (const BookEquationMember& member : members) book_product_not_zero(reading, member, out);
  return out;
}

}  // namespace kelvra::core
