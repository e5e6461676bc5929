/*
 * Compares what the expression builders return with trees, numbers and sets written out by hand. A
 * test feeds small trees, rationals or term lists to one builder or a few related ones and checks
 * the result with EXPECT_EQ, often through a table whose rows share one assertion. Refusals are
 * pinned as firmly as results, so a row with std::nullopt is a rule and not a gap. The tests share
 * the constant letters x and y and a few tree helpers, and no test depends on another having run.
 */
#include "core/expression/expression_builders.h"
#include "core/testing/expr_trees.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace kelvra::core::expression_builders_test {
namespace {

using namespace kelvra::test_support;

// Holds the whole rational in one literal node, sign and denominator included. That differs from
// expr_from_rational, which spells the same number with Negate and Divide nodes, so the two must
// not be swapped in an expected tree. The parts are unwrapped at once and have to be ones
// rational_from_parts accepts.
Expr q(std::string_view numerator, std::string_view denominator = "1") {
  return make_rational(rational_from_parts(numerator, denominator).value());
}
BoundedRational r(std::string_view numerator, std::string_view denominator = "1") {
  return rational_from_parts(numerator, denominator).value();
}

// The full id with its prefix: lookups compare ids, and a plain "x" does not match, as
// ConstantsAndNames checks.
constexpr std::string_view kX = "s:x";
const Expr x = make_symbol("s:x");
const Expr y = make_symbol("s:y");

// Makes the Multiply node by hand, so the two factors stay exactly as given.
Expr times(Expr a, Expr b) { return expr::Multiply{{std::move(a), std::move(b)}}; }
ScalarItem eq(Expr left, Expr right) { return item::Relation{"eq", std::move(left), std::move(right)}; }

TEST(ExpressionBuilders, NumbersKeepTheirSignWhereEachBuilderPutsIt) {
  // The sign goes outside the quotient: Negate over 3/4, with both parts positive, and not a
  // Divide with -3 on top.
  EXPECT_EQ(expr_from_rational(rational_from_parts("-3", "4").value()),
            Expr(expr::Negate{expr::Divide{make_integer(3), make_integer(4)}}));
  // 6/4 arrives reduced, so the tree is built from 3 and 2.
  EXPECT_EQ(expr_from_rational(rational_from_parts("6", "4").value()),
            Expr(expr::Divide{make_integer(3), make_integer(2)}));
  EXPECT_EQ(expr_from_rational(rational_from_integer(-5)), Expr(expr::Negate{make_integer(5)}));
  EXPECT_EQ(expr_from_rational(rational_zero()), make_integer(0));
  EXPECT_EQ(expr_from_rational(rational_from_integer(7)), make_integer(7));

  // The largest parts of the bound still make literals.
  const mpz_class largest = (mpz_class(1) << 256) - 1;
  const std::string big = largest.get_str();
  EXPECT_EQ(expr_from_rational(rational_from_parts("-1", big).value()),
            Expr(expr::Negate{expr::Divide{make_integer(1), q(big)}}));

  // Here the sign stays inside the literal: -3 is a single node, where expr_from_rational would
  // give Negate of 3.
  EXPECT_EQ(expr_from_small_integer(-3), q("-3"));
  // The lowest 64-bit value has no positive counterpart in its own type. Negating it as
  // std::int64_t on the way to the literal would overflow, so the full magnitude is checked.
  EXPECT_EQ(expr_from_small_integer(std::numeric_limits<std::int64_t>::min()), q("-9223372036854775808"));
}

TEST(ExpressionBuilders, SumsSpliceOneLevelOfNestedSums) {
  const Expr a = make_symbol("s:a");
  const Expr b = make_symbol("s:b");
  const Expr c = make_symbol("s:c");
  const Expr d = make_symbol("s:d");
  // No terms give 0, the neutral element of a sum, and one term comes back without an Add around
  // it.
  EXPECT_EQ(flatten_sum_terms({}), make_integer(0));
  EXPECT_EQ(flatten_sum_terms({a}), a);
  // A lone sum is spliced into itself: the same sum.
  EXPECT_EQ(flatten_sum_terms({Expr(expr::Add{{a, b}})}), Expr(expr::Add{{a, b}}));
  const Expr inner = expr::Add{{b, c}};
  // Just the outer sum is opened: a + (b + c) beside d becomes the three terms a, (b + c) and d.
  EXPECT_EQ(flatten_sum_terms({Expr(expr::Add{{a, inner}}), d}), Expr(expr::Add{{a, inner, d}}));
  // A sum behind a Negate is no Add node itself, so it stays one term and the sign is not spread
  // over b and c.
  EXPECT_EQ(flatten_sum_terms({a, Expr(expr::Negate{inner})}), Expr(expr::Add{{a, Expr(expr::Negate{inner})}}));
  // An empty sum contributes nothing.
  EXPECT_EQ(flatten_sum_terms({Expr(expr::Add{}), a}), a);
}

TEST(ExpressionBuilders, NegationAndProductsOnlyLookOneLevelDeep) {
  // Negating a tree that starts with Negate takes that node away instead of adding a third one;
  // what lies beneath is left alone.
  EXPECT_EQ(negate_expr(neg(neg(x))), neg(x));
  EXPECT_EQ(negate_expr(x), neg(x));
  // A negative literal is not a Negate node, so -3 is wrapped and does not turn into 3.
  EXPECT_EQ(negate_expr(n(-3)), neg(n(-3)));

  EXPECT_EQ(flatten_product_factors({}), n(1));
  EXPECT_EQ(flatten_product_factors({x}), x);
  const Expr inner = product({x, y});
  EXPECT_EQ(flatten_product_factors({product({n(2), inner}), y}), product({n(2), inner, y}));
  // Sums are not products: they stay whole factors.
  EXPECT_EQ(flatten_product_factors({n(2), sum({x, y})}), product({n(2), sum({x, y})}));
}

TEST(ExpressionBuilders, MonomialsAreWrittenInTheStudentsShape) {
  struct Case {
    BoundedRational coefficient;
    std::int32_t power;
    std::string_view letter;
    Expr expected;
  };
  // The numerator joins the letter and the denominator divides the whole: 2/3 with x is (2x)/3. A
  // numerator of 1 is dropped, so 1/2 gives x/2, and a minus sign ends up outside everything else.
  const Case cases[] = {
      {r("2", "3"), 1, kX, quotient(product({n(2), x}), n(3))},
      {r("-1", "2"), 2, kX, neg(quotient(power(x, 2), n(2)))},
      {r("1", "2"), 1, kX, quotient(x, n(2))},
      {r("-1"), 1, kX, neg(x)},
      {r("1"), 3, kX, power(x, 3)},
      {r("5"), 1, kX, product({n(5), x})},
      {r("-5"), -2, kX, neg(product({n(5), power(x, -2)}))},
      // A zero coefficient is kept; power 0 and an empty letter give the number.
      {r("0"), 2, kX, product({n(0), power(x, 2)})},
      {r("-3", "4"), 0, kX, neg(quotient(n(3), n(4)))},
      {r("7"), 2, "", n(7)},
  };
  for (const auto& [coefficient, exponent, letter, expected] : cases) {
    // All rows share this assertion, so the printed coefficient and power are what identify a
    // failing row.
    EXPECT_EQ(expr_from_monomial(coefficient, exponent, letter), expected) << coefficient << " " << exponent;
  }
}

TEST(ExpressionBuilders, MonomialReading) {
  struct Case {
    Expr tree;
    std::optional<LetterMonomial> expected;
  };
  // 2^200 is within the bound of 2^256 - 1, but squaring the coefficient gives 2^400, so the power
  // is refused although its base can be read.
  const mpz_class half_bound = mpz_class(1) << 200;
  // Powers act on coefficient and letter alike: (-2x)^3 gives -8 with power 3. A constant sum is
  // folded, so x/(1 + 2) has coefficient 1/3, while x + x is refused and not gathered into 2x. In
  // the last rows 65536 * 65536 = 2^32 and 2147483647 + 1 both leave the signed 32-bit range.
  const Case cases[] = {
      {n(3), LetterMonomial{r("3"), 0}},
      {x, LetterMonomial{r("1"), 1}},
      {y, std::nullopt},
      {quotient(neg(product({n(2), x})), n(4)), LetterMonomial{r("-1", "2"), 1}},
      {product({n(3), x, power(x, 2)}), LetterMonomial{r("3"), 3}},
      {power(product({n(-2), x}), 3), LetterMonomial{r("-8"), 3}},
      {quotient(x, sum({n(1), n(2)})), LetterMonomial{r("1", "3"), 1}},
      {power(x, 0), LetterMonomial{r("1"), 0}},
      {power(x, -1), std::nullopt},
      {quotient(x, x), std::nullopt},
      {product({x, y}), std::nullopt},
      {sum({x, x}), std::nullopt},
      {quotient(x, n(0)), std::nullopt},
      {expr::Trig{"sen", x}, std::nullopt},
      // Coefficients past the bound, and a huge power of ±1 answered at once.
      {power(product({q(half_bound.get_str()), x}), 2), std::nullopt},
      {power(n(-1), 2147483647), LetterMonomial{r("-1"), 0}},
      {power(n(2), 2147483647), std::nullopt},
      // Exponents that no longer fit 32 bits.
      {power(power(x, 65536), 65536), std::nullopt},
      {product({power(x, 2147483647), x}), std::nullopt},
  };
  for (const auto& [tree, expected] : cases) {
    const auto monomial = expr_as_monomial(tree, kX);
    EXPECT_EQ(monomial.has_value(), expected.has_value());
    // A failed presence check does not end the loop, so the fields are read only when both sides
    // hold a value.
    if (monomial && expected) {
      EXPECT_EQ(monomial->coefficient, expected->coefficient);
      EXPECT_EQ(monomial->power, expected->power);
    }
  }
}

TEST(ExpressionBuilders, DividingAMonomialByTheUnknown) {
  EXPECT_EQ(divide_monomial_by_unknown(product({n(3), power(x, 2)}), kX), product({n(3), x}));
  // -x over x is -1, written as Negate of 1 and not as the literal -1.
  EXPECT_EQ(divide_monomial_by_unknown(neg(x), kX), neg(n(1)));
  // Three grounds for refusal follow: no letter to cancel, a zero coefficient even though the
  // letter is there, and a sum that is no monomial.
  EXPECT_EQ(divide_monomial_by_unknown(n(5), kX), std::nullopt);
  EXPECT_EQ(divide_monomial_by_unknown(product({n(0), x}), kX), std::nullopt);
  EXPECT_EQ(divide_monomial_by_unknown(sum({x, n(1)}), kX), std::nullopt);
}

TEST(ExpressionBuilders, ConstantsAndNames) {
  EXPECT_EQ(evaluate_constant_expr(sum({quotient(n(1), n(2)), product({n(3), n(2)})})), r("13", "2"));
  // The angle counts as degrees, hence exactly 1/2 for 30.
  EXPECT_EQ(evaluate_constant_expr(expr::Trig{"sen", n(30)}), r("1", "2"));
  // x - x is refused although it is 0 for every x: the letter is not cancelled first.
  EXPECT_EQ(evaluate_constant_expr(sum({x, neg(x)})), std::nullopt);
  EXPECT_EQ(evaluate_constant_expr(quotient(n(1), n(0))), std::nullopt);
  EXPECT_EQ(evaluate_constant_expr(expr::Root{n(2)}), std::nullopt);

  const Expr tree = sum({product({n(2), x}), expr::Call{"s:f", y}});
  EXPECT_TRUE(expr_mentions_symbol(tree, "s:x"));
  EXPECT_TRUE(expr_mentions_symbol(tree, "s:f"));
  EXPECT_FALSE(expr_mentions_symbol(tree, "x"));
  EXPECT_FALSE(expr_mentions_symbol(tree, ""));
  // An empty derivative variable is no name either.
  EXPECT_FALSE(expr_mentions_symbol(expr::Derivative{make_symbol(""), "", 1, std::nullopt}, ""));
  // The letter of a trigonometric call without an exact value is part of
  // the call's own name.
  EXPECT_FALSE(expr_mentions_symbol(expr::Trig{"sen", x}, "s:x"));
  EXPECT_EQ(expr_symbol_names(tree), (std::set<std::string>{"s:f", "s:x", "s:y"}));

  const std::vector<Expr> terms{product({n(2), x}), n(3), expr::Trig{"cos", x}, power(x, 2), y};
  const auto [with, without] = partition_terms_by_symbol(terms, kX);
  // cos x falls in the group without the letter, in line with the trigonometric rule above. Both
  // groups keep the order of the input.
  EXPECT_EQ(with, (std::vector<Expr>{terms[0], terms[3]}));
  EXPECT_EQ(without, (std::vector<Expr>{terms[1], terms[2], terms[4]}));
  const auto [none, all] = partition_terms_by_symbol(terms, "");
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(all, terms);

  EXPECT_EQ(collect_sum_terms(sum({x, y})), (std::vector<Expr>{x, y}));
  EXPECT_EQ(collect_sum_terms(x), std::vector<Expr>{x});
}

TEST(ExpressionBuilders, ShapeQuestions) {
  // A trigonometric call does not count as a call here, but a named function such as f does. The
  // search goes through signs, quotients and powers, yet a sum under a root does not count.
  EXPECT_FALSE(expr_has_sum_or_call(product({power(x, 2), expr::Trig{"sen", x}})));
  EXPECT_TRUE(expr_has_sum_or_call(product({n(2), expr::Call{"s:f", x}})));
  EXPECT_TRUE(expr_has_sum_or_call(neg(quotient(n(1), power(sum({x, n(1)}), 2)))));
  EXPECT_FALSE(expr_has_sum_or_call(expr::Root{sum({x, n(1)})}));

  EXPECT_FALSE(expr_is_negative(n(0)));
  // The question is about how the tree is written, not about its value: Negate of -2 counts as
  // negative though it equals 2, and a product that merely starts with -2 does not.
  EXPECT_TRUE(expr_is_negative(neg(n(-2))));
  EXPECT_TRUE(expr_is_negative(q("-1", "2")));
  EXPECT_FALSE(expr_is_negative(product({n(-2), x})));

  EXPECT_TRUE(is_integer_rational(r("-4")));
  EXPECT_FALSE(is_integer_rational(r("1", "2")));
}

TEST(ExpressionBuilders, UnknownsOfTwoLines) {
  // x occurs in both lines and is listed once.
  EXPECT_EQ(lines_unknowns(eq(times(n(2), x), n(6)), item::Expression{expr_difference(y, x)}),
            (std::vector<std::string>{"s:x", "s:y"}));
  EXPECT_TRUE(lines_unknowns(item::Expression{n(1)}, item::Expression{n(2)}).empty());
}

// The part a note names when a line could not be weighed exactly.
TEST(ExpressionBuilders, NamesThePartTheExactArithmeticCannotWeigh) {
  // An empty part means that nothing stands in the way. The letter makes the difference: sqrt(2)
  // as a coefficient passes while sqrt(x + 1) is named, and cos(60°) passes because it has an
  // exact value.
  const struct {
    const char* text;
    std::optional<std::string_view> part;
  } cases[] = {
      {"log(2x - 2)", "logarithm"}, {"3 + ln(x)", "logarithm"}, {"e^(2x)", "power"},   {"2^x + 1", "power"},
      {"x^(1/2)", "power"},         {"sqrt(x + 1)", "root"},    {"cos(x) + x", "trigonometric"},
      {"arcsin(x)", "trigonometric"},    {"sqrt(2) x + x^2", std::nullopt}, {"cos(60°) + x", std::nullopt},
      {"(x + 1)^3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(expr_unweighable_part(read_test_expression(c.text)), c.part);
  }
}

}  // namespace
}  // namespace kelvra::core::expression_builders_test
