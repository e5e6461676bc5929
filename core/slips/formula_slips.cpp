/*
 * Both detectors reduce an equation in one letter to exact rational coefficients and predict the
 * line that a known mistake leads to. One brings everything to the left, reads a, b and c, and
 * looks at sign mistakes in the quadratic formula; the other looks at a fraction equation where
 * one root of the numerator makes the denominator zero. A wrong answer is stored as an equation
 * having the wrong roots, not as the faulty formula itself. Sides that cannot be read as
 * quadratics, or arithmetic that fails, end in an empty list.
 */
#include "core/slips/formula_slips.h"

#include <optional>
#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/slips/course_helpers.h"
#include "core/slips/line_slips.h"
#include "core/slips/normal_forms.h"
#include "core/slips/scaling.h"
#include "core/slips/textbook_slips.h"

namespace kelvra::core {

namespace {

// b²−4ac as the student fills it in: "25-24", or "4+12" when 4ac is negative.
std::string formula_discriminant_text(const BoundedRational& square, const BoundedRational& product) {
  if (rational_is_negative(product)) {
    return rational_text(square) + "+" + rational_text(rational_abs(product));
  }
  // A zero product also takes this form, so b=3 with c=0 reads "9-0".
  return rational_text(square) + "-" + rational_text(product);
}

// 2a after the formula's "/": a fraction in brackets, since .../1/2 would
// read as divided by 1 and then by 2.
std::string formula_divisor_text(const BoundedRational& two_a) {
  if (is_integer_rational(two_a)) return rational_text(two_a);
  return "(" + rational_text(two_a) + ")";
}

// The numerator N of the equation read as a fraction N/D = 0 (or the two
// numerators N1 − N2 over one denominator), with that denominator as written.
struct ExcludedValueShape {
  QuadraticCoefficients numerator;
  // Points into the left or right expression given to the detector, so the shape must not outlive
  // them.
  const Expr* denominator = nullptr;
};

std::optional<ExcludedValueShape> excluded_value_shape(const Expr& left, const Expr& right, std::string_view letter) {
  const auto* left_quotient = left.as<expr::Divide>();
  const auto* right_quotient = right.as<expr::Divide>();
  const expr::Divide* single = nullptr;
  // The zero may stand on either side; a quotient on the left is tried first.
  if (left_quotient != nullptr && expr_is_zero_value(right)) single = left_quotient;
  if (single == nullptr && right_quotient != nullptr && expr_is_zero_value(left)) single = right_quotient;
  if (single != nullptr) {
    std::optional<QuadraticCoefficients> numerator = expr_quadratic_coefficients(*single->numerator, letter);
    if (!numerator) return std::nullopt;
    return ExcludedValueShape{std::move(*numerator), &*single->denominator};
  }
  if (left_quotient == nullptr || right_quotient == nullptr) return std::nullopt;
  // Two quotients are accepted only when their denominators agree once signs are normalised; no
  // common denominator is worked out for different ones.
  if (normalize_expr_signs(*left_quotient->denominator) != normalize_expr_signs(*right_quotient->denominator)) {
    return std::nullopt;
  }
  const std::optional<QuadraticCoefficients> first = expr_quadratic_coefficients(*left_quotient->numerator, letter);
  const std::optional<QuadraticCoefficients> second = expr_quadratic_coefficients(*right_quotient->numerator, letter);
  if (!first || !second) return std::nullopt;
  // With equal denominators, N1/D = N2/D has the numerator N1 − N2 over D. For x²/(x−2) = 4/(x−2)
  // that is x²−4, with coefficients 1, 0, −4.
  std::optional<QuadraticCoefficients> difference = subtract_quadratic_coefficients(*first, *second);
  if (!difference) return std::nullopt;
  return ExcludedValueShape{std::move(*difference), &*left_quotient->denominator};
}

}  // namespace

std::vector<LineSlipCandidate> detect_quadratic_formula_slips(const Expr& left, const Expr& right,
                                                              std::string_view letter) {
  std::vector<LineSlipCandidate> out;
  if (letter.empty()) return out;
  const std::optional<QuadraticCoefficients> left_coefficients = expr_quadratic_coefficients(left, letter);
  const std::optional<QuadraticCoefficients> right_coefficients = expr_quadratic_coefficients(right, letter);
  if (!left_coefficients || !right_coefficients) return out;
  // Subtracting the right side gives the form ax²+bx+c = 0, so x²+5x = −6 is read as 1, 5, 6.
  const std::optional<QuadraticCoefficients> difference =
      subtract_quadratic_coefficients(*left_coefficients, *right_coefficients);
  // Without a square term the formula does not apply, and 2a would be a zero divisor.
  if (!difference || rational_is_zero(difference->a)) return out;
  const BoundedRational& a = difference->a;
  const BoundedRational& b = difference->b;
  const BoundedRational& c = difference->c;

  const MathOutcome<BoundedRational> square = rational_multiply(b, b);
  const MathOutcome<BoundedRational> four_a = rational_multiply(rational_from_integer(4), a);
  // Each exact product can fail, and four_a is dereferenced just below, so it must be checked
  // before 4ac is formed.
  if (!square || !four_a) return out;
  const MathOutcome<BoundedRational> product = rational_multiply(*four_a, c);
  const MathOutcome<BoundedRational> two_a = rational_multiply(rational_from_integer(2), a);
  if (!product || !two_a) return out;

  const BoundedRational minus_b = rational_negate(b);
  const BoundedRational minus_c = rational_negate(c);
  // For 1, 5, 6 the text becomes x=(-5±√(25-24))/2.
  std::string formula(symbol_display_name(letter));
  formula.append("=(")
      .append(rational_text(minus_b))
      .append("\u00B1\u221A(")
      .append(formula_discriminant_text(*square, *product))
      .append("))/")
      .append(formula_divisor_text(*two_a));
  // The right line keeps the constant on the other side: 1, 5, 6 gives x²+5x = −6.
  const ScalarItem right_line =
      make_equation(polynomial_from_coefficients(a, b, rational_zero(), letter), expr_from_rational(minus_c));

  // With b = 0 the sign makes no difference, so there is no slip to report.
  if (!rational_is_zero(b)) {
    LineSlipCandidate finding;
    finding.slots = {{"b", rational_text(b)}, {"minus_b", rational_text(minus_b)}};
    finding.right_text = formula;
    // Writing b for −b leaves b² unchanged and flips the signs of the roots. For 1, 5, 6 the
    // student gets (5±1)/2, that is 3 and 2, the roots of x²−5x+6 = 0.
    finding.wrong_line = quadratic_equation_from_coefficients(a, letter, minus_b, c);
    finding.right_line = right_line;
    finding.code = Slip::FormulaMinusB;
    out.push_back(std::move(finding));
  }
  // The slip adds 4ac where it should be subtracted, and is proposed only for a positive product;
  // a negative one is already shown with a plus.
  if (!rational_is_zero(c) && rational_sign(*product) > 0) {
    LineSlipCandidate finding;
    finding.slots = {{"square", rational_text(*square)}, {"product", rational_text(*product)}};
    finding.right_text = formula;
    // Changing the sign of c turns b²−4ac into b²+4ac. For 1, 5, 6 that is 25+24 = 49, giving
    // (−5±7)/2, or 1 and −6, the roots of x²+5x−6 = 0.
    finding.wrong_line = quadratic_equation_from_coefficients(a, letter, b, minus_c);
    finding.right_line = right_line;
    finding.code = Slip::DiscriminantSign;
    out.push_back(std::move(finding));
  }
  return out;
}

// Traced on (x²−4)/(x−2) = 0: the numerator has the roots 2 and −2, the denominator vanishes at 2,
// so the right line is x = −2 and the wrong line is x²−4 = 0, which keeps both.
std::vector<LineSlipCandidate> detect_excluded_value_slips(const Expr& left, const Expr& right,
                                                           std::string_view letter) {
  std::vector<LineSlipCandidate> out;
  if (letter.empty()) return out;
  const std::optional<ExcludedValueShape> shape = excluded_value_shape(left, right, letter);
  if (!shape) return out;
  const std::optional<QuadraticCoefficients> denominator = expr_quadratic_coefficients(*shape->denominator, letter);
  if (!denominator) return out;
  const QuadraticCoefficients& p = shape->numerator;
  // The numerator must be truly quadratic and the denominator truly linear, so there is exactly
  // one excluded value; a nonzero b also makes the division below possible.
  if (rational_is_zero(p.a) || !rational_is_zero(denominator->a) || rational_is_zero(denominator->b)) return out;

  const auto roots = distinct_rational_roots(p.a, p.b, p.c);
  // The zero of bx+c is −c/b; for x−2 that is 2.
  const MathOutcome<BoundedRational> excluded = rational_divide(rational_negate(denominator->c), denominator->b);
  if (!roots || !excluded) return out;
  // These point into the root pair, which lives to the end of the function; one marks the root
  // that must be dropped, the other the one that remains.
  const BoundedRational* kept = nullptr;
  const BoundedRational* valid = nullptr;
  if (roots->first == *excluded) {
    kept = &roots->first;
    valid = &roots->second;
  } else if (roots->second == *excluded) {
    kept = &roots->second;
    valid = &roots->first;
  } else {
    // Neither root makes the denominator zero, so solving the numerator alone already gives the
    // right answer.
    return out;
  }

  LineSlipCandidate finding;
  // The right line is built first because the "solution" slot is formatted from it.
  finding.right_line = make_equation(make_symbol(std::string(letter)), expr_from_rational(*valid));
  finding.slots = {{"excluded", rational_text(*kept)},
                   {"denominator", format_expr_text(*shape->denominator, 0)},
                   {"letter", std::string(symbol_display_name(letter))},
                   {"solution", format_scalar_item_text(finding.right_line)}};
  finding.wrong_line = make_equation(polynomial_from_coefficients(p.a, p.b, p.c, letter), make_integer(0));
  finding.code = Slip::ExcludedKept;
  out.push_back(std::move(finding));
  return out;
}

}  // namespace kelvra::core
