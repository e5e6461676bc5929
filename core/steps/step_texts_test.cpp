/*
 * Pins down the shared helpers one at a time, mostly with tables of input and expected text or
 * value. Trees come from read text where the reader's shape is wanted, and are built by hand where
 * a certain node matters, such as a negation around a number. Many rows sit on a limit: the ends
 * of the 64-bit ranges, empty input, or a form that must give none.
 */
#include "core/steps/step_texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/expression/plain_text.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::step_texts_test {
namespace {

using kelvra::test_support::neg;
using kelvra::test_support::product;
using kelvra::test_support::quotient;
using kelvra::test_support::read_test_expression;
using testing::poly;
using testing::q;

const Expr x = make_symbol("s:x");

TEST(StepTexts, WholeLineKeepsTheNewSideWhereItChanged) {
  const Notation& row = lookup_source_notation();
  struct Case {
    std::optional<std::string> relation;
    std::optional<Expr> other;
    std::size_t index;
    std::string line;
  };
  // The new side is "2x" in every row, so just the relation, the other side and the index decide
  // the line. In the "le" row index 1 puts it on the right.
  const Case cases[] = {
      {std::nullopt, std::nullopt, 0, "2x"},
      {"eq", std::nullopt, 0, "2x"},  // no other side known: the side alone
      {"eq", read_test_expression("5"), 0, "2x=5"},
      {"le", read_test_expression("x+1"), 1, "x+1≤2x"},
      {"ge", read_test_expression("-3"), 0, "2x≥-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(format_text_relation(SideContext{c.relation, c.other, row, c.index}, "2x"), c.line);
  }
}

TEST(StepTexts, ProductBracketsEveryFactorThatWouldReadWrongly) {
  struct Case {
    Expr a;
    Expr b;
    const char* text;
  };
  // Bracketed are a sum, a negative number, a negation, a quotient node and a fraction held as one
  // number; a power, a product and a plain letter stay bare.
  const Case cases[] = {
      {make_integer(3), read_test_expression("x+1"), "3·(x+1)"},
      {make_integer(-2), x, "(-2)·x"},
      {neg(x), quotient(x, make_integer(2)), "(-x)·(x/2)"},
      {make_rational(q("1", "2")), read_test_expression("x^2"), "(1/2)·x^2"},
      {read_test_expression("2x"), make_integer(5), "2x·5"},
  };
  for (const Case& c : cases) EXPECT_EQ(steps::format_product_text(c.a, c.b), c.text);
}

TEST(StepTexts, TermTextsJoinWithTheirOwnSigns) {
  EXPECT_EQ(join_term_texts(std::vector<std::string>{"2x", "-3", "5"}), "2x-3+5");
  // The empty text in the middle brings its own "+", and "-1" then follows without another.
  EXPECT_EQ(join_term_texts(std::vector<std::string>{"-x", "", "-1"}), "-x+-1");
  EXPECT_EQ(join_term_texts(std::vector<std::string>{}), "");
}

TEST(StepTexts, StepLinkKeepsTheLastTextOfASlot) {
  const StepPart part{"a", "b", {}, std::nullopt, std::nullopt, std::nullopt};
  const StepLink link = make_step_link("common", {{"factor", "2"}, {"by", "x"}, {"factor", "3"}}, {part}, "3(x+1)=6");
  // "factor" was given as 2 and then 3, and the 3 stays. The empty braces after the parts are the
  // candidates, which the helper never fills.
  EXPECT_EQ(link, (StepLink{"common", {{"by", "x"}, {"factor", "3"}}, {part}, {}, "3(x+1)=6"}));
  EXPECT_EQ(make_step_link("pairs", {}, {}, std::nullopt).line, std::nullopt);
}

TEST(StepTexts, PerfectSquareRootOfWholeNumberTexts) {
  // Leading zeros do not change the value, and the root is written without them.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"49", "7"},
      {"+49", "7"},
      {"0049", "7"},
      {"0", "0"},
      {"18446744065119617025", "4294967295"},  // (2^32 - 1)^2, past double precision
      {"50", std::nullopt},
      {"-4", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"++4", std::nullopt},
      {"4.0", std::nullopt},
      {"18446744073709551616", std::nullopt},  // 2^64: a square, but past 64 bits
  };
  for (const auto& [text, root] : cases) EXPECT_EQ(perfect_square_root_text(text), root) << text;
}

TEST(StepTexts, NumbersReadOutOfTrees) {
  EXPECT_EQ(rational_to_small_integer(rational_from_integer(-7)), -7);
  // The numbers are passed as text because 2^63 has no signed 64-bit form. Its negative is the
  // least value that fits; the positive one is one too large.
  EXPECT_EQ(rational_to_small_integer(q("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(rational_to_small_integer(q("9223372036854775808")), std::nullopt);
  EXPECT_EQ(rational_to_small_integer(q("1", "2")), std::nullopt);

  EXPECT_EQ(signed_rational_of_expr(make_integer(3)), rational_from_integer(3));
  EXPECT_EQ(signed_rational_of_expr(neg(make_rational(q("3", "4")))), q("-3", "4"));
  // The number inside is itself negative, so the negation turns -3 into 3.
  EXPECT_EQ(signed_rational_of_expr(neg(make_integer(-3))), rational_from_integer(3));
  // A quotient node is not worked out, even when both its parts are numbers.
  EXPECT_EQ(signed_rational_of_expr(quotient(make_integer(3), make_integer(4))), std::nullopt);
  EXPECT_EQ(signed_rational_of_expr(neg(x)), std::nullopt);
}

TEST(StepTexts, SimpleTreesBuiltFromIntegers) {
  EXPECT_EQ(integer_times_expr(3, x), product({make_integer(3), x}));
  // The two factors 2 remain side by side: the helper joins the factor lists and does no
  // arithmetic.
  EXPECT_EQ(integer_times_expr(-2, read_test_expression("2x")),
            neg(product({make_integer(2), make_integer(2), x})));
  // The size of the least value is 2^63, which would overflow if negated as a 64-bit integer.
  EXPECT_EQ(integer_times_expr(std::numeric_limits<std::int64_t>::min(), x),
            neg(product({make_rational(q("9223372036854775808")), x})));
  EXPECT_EQ(format_expr_text(letter_term(-1, "s:x"), 0), "-x");
  EXPECT_EQ(format_expr_text(letter_term(4, "s:x"), 0), "4x");
}

TEST(StepTexts, OneTermPolynomialsAsTrees) {
  const Monomial x_squared{{"s:x", 2}};
  const Monomial x_y{{"s:x", 1}, {"s:y", 1}};
  // With x as the letter, x^2 may carry -1/2, while x·y may carry whole numbers but not 1/2. The
  // last row has two terms and so gives none.
  const std::pair<Polynomial, std::optional<std::string>> cases[] = {
      {Polynomial(), "0"},
      {poly({{-5}}), "-5"},
      {poly({{q("-1", "2"), x_squared}}), "-x^2/2"},
      {poly({{3, x_y}}), "3x·y"},
      {poly({{-1, x_y}}), "-x·y"},
      {poly({{q("1", "2"), x_y}}), std::nullopt},
      {poly({{1, x_squared}, {1}}), std::nullopt},
  };
  for (const auto& [polynomial, text] : cases) {
    const std::optional<Expr> written = single_term_polynomial_expr(polynomial, "s:x");
    // transform leaves an empty result empty, so one comparison covers both the written text and
    // the refusal.
    EXPECT_EQ(written.transform([](const Expr& e) { return format_expr_text(e, 0); }), text);
  }
}

TEST(StepTexts, OperationsAndSumsInsideTrees) {
  // 2x^2-3x+1 makes 5: two for the three terms, one for each of the two products and one for the
  // power. The minus signs add nothing.
  const std::pair<const char*, std::uint64_t> counts[] = {
      {"3+4\\cdot 2", 2}, {"-(5)", 0}, {"(x+1)/(2x)", 3}, {"\\sqrt{x}^2", 2}, {"2x^2-3x+1", 5}};
  for (const auto& [text, count] : counts) EXPECT_EQ(count_operations(read_test_expression(text)), count) << text;

  // The rows place the sum under a negation and a product, in a base, in a denominator and under a
  // root. Between bars it is not found.
  const std::pair<const char*, bool> sums[] = {
      {"x+1", true},    {"-(2(x+1))", true}, {"(x+1)^2", true}, {"3/(x+1)", true},
      {"\\sqrt{x+1}", true}, {"|x+1|", false},  {"2x^2", false},
  };
  for (const auto& [text, has] : sums) EXPECT_EQ(contains_sum(read_test_expression(text)), has) << text;
}

}  // namespace
}  // namespace kelvra::core::step_texts_test
