/*
 * Writes a real root as LaTeX or plain text, a rational one directly and a quadratic one as r ±
 * c·√N. quadratic_root_parts does the arithmetic for both notations, and the two radical writers
 * differ only in how they lay out its parts. A failed rational step is returned before any text is
 * built.
 */
#include "core/algebra/root_latex.h"

#include <gmpxx.h>

#include <utility>
#include <variant>

#include "core/expression/plain_text.h"

namespace kelvra::core {

namespace {

// N with its square factors k² (k ≤ kSquareFactorTrialLimit + 1) moved out
// into f, so that √N₀ = f·√N.
std::pair<mpz_class, mpz_class> take_out_square_factors(mpz_class n) {
  mpz_class factor = 1;
  mpz_class k = 2;
  // Each step keeps n·factor² equal to the input: 72 loses 4, then 9, leaving 2 with factor 6, so
  // √72 = 6√2. The limit bounds the work; a square of a larger k stays under the root, which is
  // then less reduced but still equal.
  for (std::uint32_t trial = 0; trial < kSquareFactorTrialLimit; ++trial, ++k) {
    const mpz_class square = k * k;
    // A square above n cannot divide it. This also stops a zero n before the inner loop, where it
    // would stay divisible forever.
    if (square > n) break;
    // Repeats because one k may go in several times: 16 gives up 4 twice.
    while (mpz_divisible_p(n.get_mpz_t(), square.get_mpz_t()) != 0) {
      n /= square;
      factor *= k;
    }
  }
  return {n, factor};
}

// A quadratic root as r ± c·√N, N free of square factors.
struct RadicalParts {
  BoundedRational rational_part;
  BoundedRational coefficient;
  std::string radicand;
  bool minus = false;
};

// Applies (-b ± √(b² - 4c))/2 to the monic x² + bx + c. For x² - x - 1 the discriminant is 5, so
// the parts are 1/2, 1/2 and 5.
MathOutcome<RadicalParts> quadratic_root_parts(const real_root::QuadraticRoot& root) {
  auto b_squared = rational_multiply(root.b, root.b);
  if (!b_squared) return std::unexpected(std::move(b_squared.error()));
  auto four_c = rational_multiply(rational_from_integer(4), root.c);
  if (!four_c) return std::unexpected(std::move(four_c.error()));
  auto discriminant = rational_subtract(*b_squared, *four_c);
  if (!discriminant) return std::unexpected(std::move(discriminant.error()));

  // √(P/Q) = √(P·Q) / Q.
  const mpz_class denominator = discriminant->denominator();
  // Multiplying by the denominator keeps the radicand an integer. A discriminant of 4/3 gives 12 =
  // 2²·3, so the scale is 2/3 and, after halving, the root term is √3/3.
  auto [radicand, factor] = take_out_square_factors(discriminant->numerator() * denominator);

  const BoundedRational two = rational_from_integer(2);
  auto negated_b = rational_subtract(rational_from_integer(0), root.b);
  if (!negated_b) return std::unexpected(std::move(negated_b.error()));
  auto rational_part = rational_divide(*negated_b, two);
  if (!rational_part) return std::unexpected(std::move(rational_part.error()));
  // The integers above grew without a bound, so the scale is checked before it becomes a
  // BoundedRational again.
  auto scale = rational_check_bound(mpq_class(factor, denominator));
  if (!scale) return std::unexpected(std::move(scale.error()));
  auto coefficient = rational_divide(*scale, two);
  if (!coefficient) return std::unexpected(std::move(coefficient.error()));
  // Any branch text other than "minus" is taken as plus.
  return RadicalParts{std::move(*rational_part), std::move(*coefficient), radicand.get_str(), root.branch == "minus"};
}

MathOutcome<std::string> quadratic_root_radical_latex(const real_root::QuadraticRoot& root) {
  auto parts = quadratic_root_parts(root);
  if (!parts) return std::unexpected(std::move(parts.error()));
  const BoundedRational& coefficient = parts->coefficient;
  const std::string radical = "\\sqrt{" + parts->radicand + "}";
  std::string term;
  if (rational_is_one(coefficient)) {
    term = radical;
  } else if (coefficient.denominator() == 1) {
    term = rational_to_latex(coefficient) + radical;
  } else if (coefficient.numerator() == 1) {
    // Leaves out a numerator of 1: a coefficient of 1/2 puts the bare radical over 2, while 3/2
    // puts 3 in front of it.
    term = "\\frac{" + radical + "}{" + coefficient.denominator().get_str() + "}";
  } else {
    term = "\\frac{" + coefficient.numerator().get_str() + radical + "}{" + coefficient.denominator().get_str() + "}";
  }
  // The coefficient is never negative, so the sign comes from `minus` alone; a zero rational part
  // is dropped together with the spaces around the sign.
  if (rational_is_zero(parts->rational_part)) return parts->minus ? "-" + term : term;
  return rational_to_latex(parts->rational_part) + (parts->minus ? " - " : " + ") + term;
}

MathOutcome<std::string> quadratic_root_radical_text(const real_root::QuadraticRoot& root) {
  auto parts = quadratic_root_parts(root);
  if (!parts) return std::unexpected(std::move(parts.error()));
  const BoundedRational& coefficient = parts->coefficient;
  const std::string radical = "\xE2\x88\x9A" + parts->radicand;  // √
  // This one test covers both 1 and 1/n, since the denominator is appended separately: 1/2 with
  // radicand 5 reads √5/2, and 3/2 reads 3√5/2.
  std::string term = coefficient.numerator() == 1 ? radical : coefficient.numerator().get_str() + radical;
  if (coefficient.denominator() != 1) term += "/" + coefficient.denominator().get_str();
  if (rational_is_zero(parts->rational_part)) return parts->minus ? "-" + term : term;
  return rational_text(parts->rational_part) + (parts->minus ? " - " : " + ") + term;
}

}  // namespace

MathOutcome<std::string> real_root_latex(const RealRoot& root) {
  if (const auto* rational = std::get_if<real_root::Rational>(&root)) return rational_to_latex(rational->value);
  // Relies on a root being either rational or quadratic; std::get would throw for any further
  // alternative.
  return quadratic_root_radical_latex(std::get<real_root::QuadraticRoot>(root));
}

MathOutcome<std::string> real_root_text(const RealRoot& root) {
  if (const auto* rational = std::get_if<real_root::Rational>(&root)) return rational_text(rational->value);
  return quadratic_root_radical_text(std::get<real_root::QuadraticRoot>(root));
}

}  // namespace kelvra::core
