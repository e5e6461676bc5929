/*
 * Runs the shared coefficient, root, polynomial and line helpers on small inputs whose results can
 * be worked out by hand. Inputs are parsed from text or made by the test builders, and results are
 * compared as values or as printed text, which also fixes the order and signs of the terms.
 * Refusals stand beside successes: a double root, an irrational root, a product of letters, an
 * integer one past 64 bits. Comparing optionals lets the same kind of check cover a value and
 * none.
 */
#include "core/slips/course_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::course_helpers_test {
namespace {

using namespace test_support;

// Whole numbers only; fractions in these tests go through rational_from_parts.
BoundedRational r(std::int64_t value) { return rational_from_integer(value); }

// The helpers take the symbol id with its s: prefix, while printed text shows the bare letter.
constexpr std::string_view kX = "s:x";
constexpr std::string_view kY = "s:y";

std::string text_of(const Expr& expression) { return format_expr_text(expression, 0); }

TEST(CourseHelpers, PushEndsTheSlotsWithThePlaceAndKeepsBothParts) {
  const Expr place = read_test_expression("2x+3");
  std::vector<SlipCandidate> findings;
  const SlipSlot slots[] = {{"term", "3"}};
  // The trees 1 and 2 have nothing to do with 2x+3: the test only needs to see them come out
  // unchanged in the parts.
  push_expr_slip_finding(Slip::CommonFactorLeft, n(1), n(2), slots, place, findings);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].slots, (std::vector<SlipSlot>{{"term", "3"}, {"place", "2x+3"}}));
  EXPECT_EQ(findings[0].parts, (SlipParts{{n(1)}, {n(2)}}));
  EXPECT_EQ(findings[0].code, Slip::CommonFactorLeft);
}

TEST(CourseHelpers, LinearCoefficientsInTwoLetters) {
  struct Case {
    std::string_view text;
    std::optional<LinearPairCoefficients> expected;
  };
  // The first row has all three kinds of term and the second leaves both letters at 0. The refused
  // rows each fail for a reason of their own: a square, a product of the letters, a third letter.
  const Case cases[] = {
      {"3x-2y+5", LinearPairCoefficients{r(3), r(-2), r(5)}},
      {"4", LinearPairCoefficients{r(0), r(0), r(4)}},
      {"x^2+y", std::nullopt},
      {"x*y", std::nullopt},
      {"x+z", std::nullopt},
  };
  for (const Case& c : cases) {
    // The tree is flattened first, as read_linear_pair also does, because the reader goes through
    // the terms of one sum.
    EXPECT_EQ(linear_coefficients_in_two_letters(flatten_expr(read_test_expression(c.text)), kX, kY), c.expected)
        << c.text;
  }
}

TEST(CourseHelpers, DistinctRationalRootsInOrder) {
  using Roots = std::optional<std::pair<BoundedRational, BoundedRational>>;
  EXPECT_EQ(distinct_rational_roots(r(1), r(-5), r(6)), (Roots{{r(2), r(3)}}));
  // The same equation with every sign turned: (-5 − 1)/(-2) = 3 now comes before (-5 + 1)/(-2) =
  // 2.
  EXPECT_EQ(distinct_rational_roots(r(-1), r(5), r(-6)), (Roots{{r(3), r(2)}}));
  EXPECT_EQ(distinct_rational_roots(r(1), r(-2), r(1)), std::nullopt);  // double root
  EXPECT_EQ(distinct_rational_roots(r(1), r(0), r(-2)), std::nullopt);  // √8
  EXPECT_EQ(distinct_rational_roots(r(0), r(2), r(1)), std::nullopt);   // not a quadratic
}

TEST(CourseHelpers, SumsAndPolynomialsFromCoefficients) {
  // One term without a constant value, one literal zero and one zero that shows only on
  // evaluation.
  EXPECT_EQ(text_of(sum_without_zero_terms({make_symbol("s:x"), n(0), read_test_expression("2-2")})), "x");
  EXPECT_EQ(text_of(polynomial_from_coefficients(r(0), r(2), r(-3), kX)), "2x-3");
  EXPECT_EQ(text_of(polynomial_from_coefficients(r(0), r(5), r(0), kX)), "5x");
  EXPECT_EQ(text_of(polynomial_from_coefficients(r(0), r(0), r(0), kX)), "0");
  EXPECT_EQ(format_scalar_item_text(quadratic_equation_from_coefficients(r(1), kX, r(-5), r(6))), "x^2-5x+6=0");
  EXPECT_EQ(format_scalar_item_text(quadratic_equation_from_coefficients(r(2), kX, r(0), r(-8))), "2x^2-8=0");
  // Zero for a is accepted here, unlike in the root helper: the builder writes whatever
  // coefficients it gets.
  EXPECT_EQ(format_scalar_item_text(quadratic_equation_from_coefficients(r(0), kX, r(0), r(0))), "0=0");
}

TEST(CourseHelpers, SolutionBetweenOrOutsideTheRoots) {
  // One solution in two printed forms: the text has a single x between the signs, the item prints
  // two relations joined by ∧.
  const InequalitySolution inside = roots_inequality_solution(true, true, r(-3), r(9), kX);
  EXPECT_EQ(inside.text, "-3\u2264x\u22649");
  EXPECT_EQ(format_scalar_item_text(inside.item), "-3\u2264x\u2227x\u22649");
  EXPECT_EQ(std::get<item::Joined>(inside.item).joiner, "and");
  const InequalitySolution outside = roots_inequality_solution(false, false, r(-3), r(9), kX);
  EXPECT_EQ(outside.text, "x<-3 \u2228 x>9");
  EXPECT_EQ(std::get<item::Joined>(outside.item).joiner, "or");
}

TEST(CourseHelpers, MachineReadings) {
  EXPECT_EQ(integer_magnitude_u64(r(-12)), 12u);
  EXPECT_EQ(integer_magnitude_u64(r(0)), 0u);
  EXPECT_EQ(integer_magnitude_u64(rational_from_parts("7", "2").value()), std::nullopt);
  // 2^64 − 1, the largest magnitude accepted; the number checked after it needs a 65th bit.
  EXPECT_EQ(integer_magnitude_u64(rational_from_parts("18446744073709551615", "1").value()),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(integer_magnitude_u64(rational_from_parts("18446744073709551616", "1").value()), std::nullopt);

  // The readings below share this budget in turn. That 1-x^2 still succeeds after the two refusals
  // shows that those did not come from a budget already used up.
  ComputationBudget budget = start_computation_budget();
  const auto cube = polynomial_of_expr(budget, read_test_expression("(x+2)^3"));
  ASSERT_TRUE(cube);
  // (x+2)³ = x³ + 3·2·x² + 3·4·x + 8.
  EXPECT_EQ(text_of(polynomial_to_sorted_sum(*cube, kX)), "x^3+6x^2+12x+8");
  EXPECT_EQ(polynomial_of_expr(budget, read_test_expression("1/x")), std::nullopt);
  EXPECT_EQ(polynomial_of_expr(budget, read_test_expression("\u221a2*x")), std::nullopt);
  const auto minus = polynomial_of_expr(budget, read_test_expression("1-x^2"));
  ASSERT_TRUE(minus);
  // The square leads although 1 was written first, and its minus sign goes with it.
  EXPECT_EQ(text_of(polynomial_to_sorted_sum(*minus, kX)), "-x^2+1");
  // Equal powers of x keep the monomials' own order: the constant, whose
  // monomial is empty, comes before y.
  const auto mixed = polynomial_of_expr(budget, read_test_expression("y+1+x*y+x^2"));
  ASSERT_TRUE(mixed);
  EXPECT_EQ(text_of(polynomial_to_sorted_sum(*mixed, kX)), "x^2+x\u00B7y+1+y");
}

TEST(CourseHelpers, LinearPairNeedsNoLeftConstantAndAConstantRight) {
  const auto pair = [](std::string_view text) {
    // std::get throws when the text does not parse to a relation, so a mistyped case cannot pass
    // unnoticed.
    return read_linear_pair(kX, kY, std::get<item::Relation>(read_test_item(text)));
  };
  EXPECT_EQ(pair("2x+3y=7"), (LinearPair{r(2), r(3), r(0), r(7)}));
  EXPECT_EQ(pair("2x+3y+1=7"), std::nullopt);
  EXPECT_EQ(pair("2x=y"), std::nullopt);
  const BoundedRational p[] = {r(1), r(2)};
  const BoundedRational q[] = {r(3), r(4)};
  // 2 + 4·(-2) = -6, taken from index 1 of both lists.
  EXPECT_EQ(add_scaled_coefficient(p, q, r(-2), 1), r(-6));
}

TEST(CourseHelpers, LinesWithTermsReplaced) {
  // The terms are 2x, 3 and -y at indices 0 to 2; the minus sign belongs to the last term.
  const std::vector<Expr> terms = collect_sum_terms(flatten_expr(read_test_expression("2x+3-y")));
  EXPECT_EQ(format_scalar_item_text(equation_with_term_replaced(terms, 1, true, n(5), read_test_expression("a+b"))),
            "2x+a+b-y=5");
  // With the flag false the untouched member 5 moves to the left and the rebuilt sum stands on the
  // right.
  EXPECT_EQ(format_scalar_item_text(equation_with_term_replaced(terms, 0, false, n(5), n(7))), "5=7+3-y");
  EXPECT_EQ(text_of(sum_with_pair_replaced(terms, 0, n(9))), "9-y");
  // Compared as a tree because the nesting matters: a negation around a product of 3 and an
  // unexpanded sum.
  EXPECT_EQ(negated_scaled_sum(3, read_test_expression("-2x"), n(3)),
            Expr(expr::Negate{product({n(3), sum({read_test_expression("-2x"), n(3)})})}));
  EXPECT_EQ(
      format_scalar_item_text(relation_to_rational("le", make_symbol("s:x"), rational_from_parts("-1", "2").value())),
      "x\u2264-1/2");
  EXPECT_EQ(inequality_symbol("ge"), "\u2265");
  EXPECT_EQ(inequality_symbol("eq"), std::nullopt);
  EXPECT_EQ(count_exprs_mentioning_symbol(terms, "s:y"), 1u);
}

}  // namespace
}  // namespace kelvra::core::course_helpers_test
