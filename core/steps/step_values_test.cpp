/*
 * Runs the step value helpers on tables of small expressions. Trees are compared by structure
 * where their shape is what counts, as with signed terms, and by printed text elsewhere, where a
 * missing result is compared as an empty optional. The cases for each helper mix results with
 * inputs it has to refuse.
 */
#include "core/steps/step_values.h"

#include <gtest/gtest.h>

#include "core/expression/plain_text.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::step_values_test {
namespace {

using kelvra::test_support::neg;
using kelvra::test_support::product;
using kelvra::test_support::read_test_expression;
using kelvra::test_support::sum;
using testing::poly;
using testing::q;

// The name carries the prefix s:, as do the monomials and the letter arguments below, since
// letters are matched by full name. It prints as x.
const Expr x = make_symbol("s:x");

// An absent expression stays absent through transform, so one comparison covers both a wrong text
// and an unexpected result.
std::optional<std::string> text_of(const std::optional<Expr>& expression) {
  return expression.transform([](const Expr& e) { return format_expr_text(e, 0); });
}

TEST(StepValues, TreesCompareByTheirPolynomial) {
  // The last two rows compare a tree with itself and still expect false, because equality here
  // needs a polynomial value on both sides.
  const std::tuple<const char*, const char*, bool> cases[] = {
      {"x^2-1", "(x-1)(x+1)", true},
      {"2x+4", "(4x+8)/2", true},
      {"x", "x+1", false},
      {"\\sqrt{2}x", "\\sqrt{2}x", false},  // a square root that stays has no polynomial
      {"1/x", "1/x", false},
  };
  for (const auto& [a, b, equal] : cases) {
    EXPECT_EQ(exprs_equal_in_value(read_test_expression(a), read_test_expression(b)), equal) << a << " " << b;
  }
}

TEST(StepValues, UnchangedPartsAreDropped) {
  const StepPart part = part_from_text("2·3", make_integer(6));
  // Comparing the whole part also pins that the remaining members stay empty.
  EXPECT_EQ(part, (StepPart{"2·3", "6", {}, std::nullopt, make_integer(6), std::nullopt}));
  // The changed part sits between two unchanged ones, so removal is checked on both sides of it.
  std::vector<StepPart> parts{part_from_text("x", x), part, part_from_text("x+1", read_test_expression("x+1"))};
  drop_unchanged_parts(parts);
  EXPECT_EQ(parts, std::vector<StepPart>{part});
}

TEST(StepValues, SignedTermsAreFlatAndWithoutZeros) {
  // The double negation becomes x, the inner sum is opened, and both zeros vanish, 0·5 by its
  // value. The factor -2 stays a negative integer, while the negated 2 passes its sign outward.
  // The two forms of -2x therefore differ in structure, and both stay in the list because like
  // terms are not merged.
  const Expr tree = sum({neg(neg(x)), sum({product({make_integer(-2), x}), product({neg(make_integer(2)), x})}),
                         make_integer(0), product({make_integer(0), make_integer(5)})});
  EXPECT_EQ(signed_term_list(tree),
            (std::vector<Expr>{x, product({make_integer(-2), x}), neg(product({make_integer(2), x}))}));
}

TEST(StepValues, LeftOverTermsMustCancelInPairs) {
  struct Case {
    const char* first;
    const char* second;
    std::optional<std::vector<std::pair<std::string, std::string>>> parts;
  };
  // The order inside a part follows the first tree: -5+3x+5 gives -5+5, not 5-5. The row 3x+0
  // expects an empty list rather than none, since the zero is dropped before matching and nothing
  // is left to pair.
  const Case cases[] = {
      {"3x+5-5", "3x", {{{"5-5", "0"}}}},
      {"-5+3x+5", "3x", {{{"-5+5", "0"}}}},
      {"x+2-x-2+x", "x", {{{"2-2", "0"}, {"-x+x", "0"}}}},
      {"3x+0", "3x", {{}}},
      {"3x+5", "3x", std::nullopt},
      {"3x", "3x+5", std::nullopt},
      {"3x+5-4", "3x", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const auto parts = cancelled_pairs(read_test_expression(c.first), read_test_expression(c.second));
    // A mismatch must stop the test here, because the code below dereferences both optionals. The
    // scoped trace names the row.
    ASSERT_EQ(parts.has_value(), c.parts.has_value());
    if (!parts) continue;
    std::vector<std::pair<std::string, std::string>> texts;
    for (const StepPart& part : *parts) {
      texts.emplace_back(part.from, part.to);
      EXPECT_EQ(part.expression, make_integer(0));
    }
    EXPECT_EQ(texts, *c.parts);
  }
}

TEST(StepValues, PolynomialWrittenInTheLetter) {
  // A monomial lists letters with their exponents; a term given below without one is the constant.
  const Monomial x1{{"s:x", 1}};
  const Monomial x2{{"s:x", 2}};
  const Monomial y1{{"s:y", 1}};
  const Monomial xy{{"s:x", 1}, {"s:y", 1}};
  // A fraction is accepted on a power of x, as in x/2-1, but not on x·y. The zero polynomial has
  // no terms and still has to be written as 0.
  const std::pair<Polynomial, std::optional<std::string>> cases[] = {
      {poly({{3}, {2, x1}, {1, x2}}), "x^2+2x+3"},
      {poly({{q("1", "2"), x1}, {-1}}), "x/2-1"},
      {Polynomial(), "0"},
      {poly({{2, y1}, {1, x1}, {1}}), "1+x+2y"},  // another letter: the polynomial's own order
      {poly({{-3, xy}, {1, x2}}), "-3x·y+x^2"},
      {poly({{q("1", "2"), xy}, {1}}), std::nullopt},
  };
  for (const auto& [polynomial, text] : cases) {
    EXPECT_EQ(text_of(polynomial_to_letter_expr(polynomial, "s:x")), text) << text.value_or("none");
  }
  EXPECT_EQ(short_polynomial_terms(poly({{3}, {2, x1}, {1, x2}}), "s:x")->size(), 3U);
  // The added y makes four terms, one past the limit.
  EXPECT_EQ(short_polynomial_terms(poly({{3}, {2, x1}, {1, x2}, {1, y1}}), "s:x"), std::nullopt);
}

TEST(StepValues, SquareRootsOfMonomialsAndSquareTexts) {
  // The refused rows each break one condition: 2 is no perfect square, -1 is negative, and the
  // power 3 is odd.
  const std::pair<Expr, std::optional<std::string>> roots[] = {
      {read_test_expression("9x^4/4"), "3x^2/2"},
      {read_test_expression("x^2"), "x"},
      {read_test_expression("16"), "4"},
      {read_test_expression("2x^2"), std::nullopt},
      {read_test_expression("-x^2"), std::nullopt},
      {read_test_expression("4x^3"), std::nullopt},
      // (2^32)^2 is a square, but its numerator's text is past 64 bits.
      {product({make_rational(q("18446744073709551616")), read_test_expression("x^2")}), std::nullopt},
  };
  for (const auto& [monomial, root] : roots) {
    EXPECT_EQ(text_of(steps::monomial_square_root(monomial, "s:x")), root) << format_expr_text(monomial, 0);
  }

  EXPECT_EQ(square_text(x), "x^2");
  EXPECT_EQ(square_text(read_test_expression("x+1")), "(x+1)^2");
  EXPECT_EQ(square_text(read_test_expression("2x")), "(2x)^2");
  // Without brackets the text would be -3^2, which reads as the negative of 9.
  EXPECT_EQ(square_text(make_integer(-3)), "(-3)^2");
}

}  // namespace
}  // namespace kelvra::core::step_values_test
