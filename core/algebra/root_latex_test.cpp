/*
 * Checks the LaTeX and the typed text of exact roots against literal strings. Two small builders
 * make the rationals and the monic quadratics, tables pair each root with its expected output, and
 * a last test drives the arithmetic past its bound to see the error come back instead of a string.
 */
#include "core/algebra/root_latex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::core::root_latex_test {

// The result is dereferenced without a check, so pass only parts that form a valid rational within
// the bound.
BoundedRational q(const char* numerator, const char* denominator = "1") {
  return *rational_from_parts(numerator, denominator);
}

RealRoot quadratic(BoundedRational b, BoundedRational c, const char* branch) {
  return real_root::QuadraticRoot{rational_from_integer(1), std::move(b), std::move(c), branch};
}

TEST(RealRootLatex, WritesSimplestRadicalForm) {
  struct Case {
    RealRoot root;
    std::string latex;
  };
  // For x² − 8/9 the discriminant is 32/9, its root is 4√2/3, and halving gives 2√2/3: the square
  // factor leaves the radical and the fraction is reduced.
  const std::vector<Case> cases = {
      {real_root::Rational{q("-3", "4")}, "-\\frac{3}{4}"},
      {real_root::Rational{q("5")}, "5"},
      // x² − 2
      {quadratic(q("0"), q("-2"), "minus"), "-\\sqrt{2}"},
      {quadratic(q("0"), q("-2"), "plus"), "\\sqrt{2}"},
      // x² − x − 1
      {quadratic(q("-1"), q("-1"), "minus"), "\\frac{1}{2} - \\frac{\\sqrt{5}}{2}"},
      {quadratic(q("-1"), q("-1"), "plus"), "\\frac{1}{2} + \\frac{\\sqrt{5}}{2}"},
      // x² + 2x − 1
      {quadratic(q("2"), q("-1"), "minus"), "-1 - \\sqrt{2}"},
      {quadratic(q("2"), q("-1"), "plus"), "-1 + \\sqrt{2}"},
      {quadratic(q("0"), q("-12"), "plus"), "2\\sqrt{3}"},
      {quadratic(q("0"), q("-1", "3"), "plus"), "\\frac{\\sqrt{3}}{3}"},
      {quadratic(q("0"), q("-8", "9"), "plus"), "\\frac{2\\sqrt{2}}{3}"},
      // Over the complex numbers nothing is taken out of a negative radicand.
      {quadratic(q("0"), q("1"), "plus"), "\\frac{\\sqrt{-4}}{2}"},
      {quadratic(q("0"), q("1"), "minus"), "-\\frac{\\sqrt{-4}}{2}"},
      // Only the exact text "minus" takes the lower root.
      {quadratic(q("0"), q("-2"), "Minus"), "\\sqrt{2}"},
  };
  for (const Case& c : cases) {
    auto latex = real_root_latex(c.root);
    ASSERT_TRUE(latex) << c.latex << ": " << latex.error();
    EXPECT_EQ(*latex, c.latex);
  }
}

// The typed form names the same value the LaTeX shows.
TEST(RealRootText, WritesTheRootAsItIsTyped) {
  struct Case {
    RealRoot root;
    std::string text;
  };
  // The literals are split after \x9A because a hex escape swallows every hex digit that follows,
  // so an adjoining 11 would become part of the escape.
  const std::vector<Case> cases = {
      {real_root::Rational{q("-3", "4")}, "-3/4"},
      {quadratic(q("0"), q("-11"), "minus"), "-\xE2\x88\x9A" "11"},
      {quadratic(q("-1"), q("-1"), "plus"), "1/2 + \xE2\x88\x9A" "5/2"},
      {quadratic(q("-4"), q("1"), "minus"), "2 - \xE2\x88\x9A" "3"},
      {quadratic(q("0"), q("-20"), "minus"), "-2\xE2\x88\x9A" "5"},
      {quadratic(q("0"), q("-8", "9"), "plus"), "2\xE2\x88\x9A" "2/3"},
  };
  for (const Case& c : cases) {
    auto text = real_root_text(c.root);
    ASSERT_TRUE(text) << c.text << ": " << text.error();
    EXPECT_EQ(*text, c.text);
  }
}

TEST(RealRootLatex, ArithmeticBeyondTheBoundFails) {
  // b² is far beyond 256 bits.
  const BoundedRational huge = *rational_check_bound(mpq_class(mpz_class(1) << 250));
  // The coefficient itself fits the bound, so the failure has to arise inside the call.
  auto latex = real_root_latex(quadratic(huge, q("1"), "plus"));
  ASSERT_FALSE(latex);
  EXPECT_EQ(latex.error().code, kCodeInvalidExpression);
}

}  // namespace kelvra::core::root_latex_test
