/*
 * Checks which slip candidates detect_quadratic_side_slips proposes for a whole side, and how
 * combine_like_monomials adds up like terms. Sides are written as plain text, read into trees by
 * read_flat_expression and handed to the detector with the factoring flag and the unknown. The
 * candidates come back as trees and are compared through expect_slips or printed with expr_text.
 * One table covers the wrong form, the right form and the named values of the slips; the smaller
 * tests cover their parts, the limit on lost minuses and negative literals.
 */
#include "core/slips/quadratic_side_slips.h"

#include <gtest/gtest.h>

#include "core/expression/plain_text.h"
#include "core/testing/expr_trees.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::quadratic_side_slips_test {
namespace {

using test_support::ExpectedSlip;
// The symbol id held in the tree, not the printed letter: the texts say x, and a tree built by
// hand needs make_symbol with this same id.
constexpr std::string_view kUnknown = "s:x";

// Rows that expect few or no slips matter as much as the full ones. x^2+5x+6 gets no
// square-by-its-ends because 6 is not a square, and x^2+4x+4 gets none because (x+2)^2 is correct
// there.
TEST(QuadraticSideSlips, TableOfSides) {
  // In an expected slip the wrong form stands before the right one, then come the named values.
  // The factoring flag gates factor-signs alone: x^2-5x+4 with false still has the factored right
  // side (x-4)(x-1) for squaring by the ends.
  struct Case {
    std::string_view side;
    bool factoring;
    std::vector<ExpectedSlip> slips;
  };
  // Worked for x^2+5x+4: half of 5 is 5/2 and its square is 25/4, so the right constant is 4-25/4
  // = -9/4, while the slip keeps 4. The roots are -4 and -1, and factor-signs writes them with
  // their own signs, (x-4)(x-1). The ends x^2 and 4 give (x+2)^2, whose middle term is 4x instead
  // of 5x.
  const Case cases[] = {
      {"4x^2-9",
       false,
       {{Slip::DifferenceAsSquare,
         "(2x-3)^2",
         "(2x-3)(2x+3)",
         {{"difference", "4x^2-9"}, {"wrong", "(2x-3)^2"}, {"place", "4x^2-9"}}},
        {Slip::MinusLost, "4x^2+9", "4x^2-9", {{"term", "9"}, {"place", "-9"}}}}},
      {"x^2-4",
       false,
       {{Slip::DifferenceAsSquare,
         "(x-2)^2",
         "(x-2)(x+2)",
         {{"difference", "x^2-4"}, {"wrong", "(x-2)^2"}, {"place", "x^2-4"}}},
        {Slip::MinusLost, "x^2+4", "x^2-4", {{"term", "4"}, {"place", "-4"}}}}},
      // Both roots are numbers: arithmetic, not a difference of squares.
      {"9-4", false, {{Slip::MinusLost, "9+4", "9-4", {{"term", "4"}, {"place", "-4"}}}}},
      {"x^2+4", true, {}},
      {"x^2+6x+5", false, {{Slip::SquareNotOffset, "(x+3)^2+5", "(x+3)^2-4", {{"added", "9"}, {"place", "x^2+6x+5"}}}}},
      {"x^2+5x+4",
       true,
       {{Slip::SquareNotOffset, "(x+5/2)^2+4", "(x+5/2)^2-9/4", {{"added", "25/4"}, {"place", "x^2+5x+4"}}},
        {Slip::FactorSigns,
         "(x-4)(x-1)",
         "(x+4)(x+1)",
         {{"r1", "-4"}, {"r2", "-1"}, {"factors", "(x+4)(x+1)"}, {"place", "x^2+5x+4"}}},
        {Slip::SquareByItsEnds,
         "(x+2)^2",
         "(x+1)(x+4)",
         {{"trinomial", "x^2+5x+4"},
          {"square", "(x+2)^2"},
          {"expanded", "x^2+4x+4"},
          {"middle", "4x"},
          {"place", "x^2+5x+4"}}}}},
      {"x^2+5x+6",
       true,
       {{Slip::SquareNotOffset, "(x+5/2)^2+6", "(x+5/2)^2-1/4", {{"added", "25/4"}, {"place", "x^2+5x+6"}}},
        {Slip::FactorSigns,
         "(x-3)(x-2)",
         "(x+3)(x+2)",
         {{"r1", "-3"}, {"r2", "-2"}, {"factors", "(x+3)(x+2)"}, {"place", "x^2+5x+6"}}}}},
      // The other side is not 0: no factorising.
      {"x^2+5x+6",
       false,
       {{Slip::SquareNotOffset, "(x+5/2)^2+6", "(x+5/2)^2-1/4", {{"added", "25/4"}, {"place", "x^2+5x+6"}}}}},
      // Δ = 5 is not a square: the trinomial itself stands as the right side.
      {"x^2+3x+1",
       true,
       {{Slip::SquareNotOffset, "(x+3/2)^2+1", "(x+3/2)^2-5/4", {{"added", "9/4"}, {"place", "x^2+3x+1"}}},
        {Slip::SquareByItsEnds,
         "(x+1)^2",
         "x^2+3x+1",
         {{"trinomial", "x^2+3x+1"},
          {"square", "(x+1)^2"},
          {"expanded", "x^2+2x+1"},
          {"middle", "2x"},
          {"place", "x^2+3x+1"}}}}},
      // A perfect square: completing it is right, squaring by the ends too.
      {"x^2+4x+4", false, {{Slip::SquareNotOffset, "(x+2)^2+4", "(x+2)^2", {{"added", "4"}, {"place", "x^2+4x+4"}}}}},
      {"x^2+2x+1", true, {{Slip::SquareNotOffset, "(x+1)^2+1", "(x+1)^2", {{"added", "1"}, {"place", "x^2+2x+1"}}}}},
      // Δ < 0: no factors, and squaring by the ends keeps the trinomial.
      {"x^2+x+1",
       true,
       {{Slip::SquareNotOffset, "(x+1/2)^2+1", "(x+1/2)^2+3/4", {{"added", "1/4"}, {"place", "x^2+x+1"}}},
        {Slip::SquareByItsEnds,
         "(x+1)^2",
         "x^2+x+1",
         {{"trinomial", "x^2+x+1"},
          {"square", "(x+1)^2"},
          {"expanded", "x^2+2x+1"},
          {"middle", "2x"},
          {"place", "x^2+x+1"}}}}},
      {"x^2-3x-4",
       false,
       {{Slip::SquareNotOffset, "(x-3/2)^2-4", "(x-3/2)^2-25/4", {{"added", "9/4"}, {"place", "x^2-3x-4"}}},
        {Slip::MinusLost, "x^2+3x-4", "x^2-3x-4", {{"term", "3x"}, {"place", "-3x"}}},
        {Slip::MinusLost, "x^2-3x+4", "x^2-3x-4", {{"term", "4"}, {"place", "-4"}}}}},
      // A negative middle term: the square's end takes its sign.
      {"x^2-5x+4",
       false,
       {{Slip::SquareNotOffset, "(x-5/2)^2+4", "(x-5/2)^2-9/4", {{"added", "25/4"}, {"place", "x^2-5x+4"}}},
        {Slip::SquareByItsEnds,
         "(x-2)^2",
         "(x-4)(x-1)",
         {{"trinomial", "x^2-5x+4"},
          {"square", "(x-2)^2"},
          {"expanded", "x^2-4x+4"},
          {"middle", "-4x"},
          {"place", "x^2-5x+4"}}},
        {Slip::MinusLost, "x^2+5x+4", "x^2-5x+4", {{"term", "5x"}, {"place", "-5x"}}}}},
      {"2x^2+4x+1", true, {}},
      {"x^2+1", true, {}},
      // Not a sum: at most factor-signs.
      {"(x+2)(x+3)",
       true,
       {{Slip::FactorSigns,
         "(x-3)(x-2)",
         "(x+3)(x+2)",
         {{"r1", "-3"}, {"r2", "-2"}, {"factors", "(x+3)(x+2)"}, {"place", "(x+2)(x+3)"}}}}},
      {"(x+2)^2", false, {}},
  };
  for (const auto& [text, factoring, expected] : cases) {
    const auto found = detect_quadratic_side_slips(test_support::read_flat_expression(text), factoring, kUnknown);
    test_support::expect_slips(found, expected, text);
  }
}

// Parts split a slip's two forms into pieces that can be matched separately. The three inputs show
// a split form, a whole form as its own single part, and a slip without parts.
TEST(QuadraticSideSlips, PartsOfTheSquareSlips) {
  const auto found = detect_quadratic_side_slips(test_support::read_flat_expression("x^2+6x+5"), false, kUnknown);
  ASSERT_EQ(found.size(), 1u);
  // Must hold before the lines below dereference parts; an ASSERT leaves the test at once, where
  // an EXPECT would run on.
  ASSERT_TRUE(found[0].parts);
  // The completed square and the constant are separate parts on each side.
  ASSERT_EQ(found[0].parts->wrong.size(), 2u);
  // The slip leaves the constant 5 untouched. The right form takes off the 9 that (x+3)^2 brings
  // in: 5-9 = -4.
  EXPECT_EQ(expr_text(found[0].parts->wrong[1]), "5");
  EXPECT_EQ(expr_text(found[0].parts->right[1]), "-4");

  // Here the constant cancels, 4-4 = 0, so the right side is the square alone and has one part,
  // not a second part of 0.
  const auto perfect = detect_quadratic_side_slips(test_support::read_flat_expression("x^2+4x+4"), false, kUnknown);
  ASSERT_EQ(perfect.size(), 1u);
  EXPECT_EQ(perfect[0].parts->right.size(), 1u);

  // Without factoring the list is square-not-offset, then square-by-its-ends, which is why index 1
  // is read.
  const auto ends = detect_quadratic_side_slips(test_support::read_flat_expression("x^2+5x+4"), false, kUnknown);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[1].parts, (SlipParts{{ends[1].wrong}, {ends[1].right}}));
  const auto lost = detect_quadratic_side_slips(test_support::read_flat_expression("x-1"), false, kUnknown);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_FALSE(lost[0].parts);
}

// Of the negative terms 1, 0, 2 to 7, the zero is passed over without using up a place, since +0
// and -0 are equal. The six places go to 1 to 6, so the last candidate flips 6 and the 7 gets
// none.
TEST(QuadraticSideSlips, MinusLostStopsAtSixAndSkipsZero) {
  const auto found =
      detect_quadratic_side_slips(test_support::read_flat_expression("x-1-0-2-3-4-5-6-7"), false, kUnknown);
  ASSERT_EQ(found.size(), kMinusLostLimit);
  EXPECT_EQ(expr_text(found.front().wrong), "x+1-0-2-3-4-5-6-7");
  EXPECT_EQ(expr_text(found.back().wrong), "x-1-0-2-3-4-5+6-7");
  // A negative literal built into a tree loses its sign too.
  const auto literal =
      detect_quadratic_side_slips(test_support::sum({make_symbol("s:x"), test_support::n(-2)}), false, kUnknown);
  ASSERT_EQ(literal.size(), 1u);
  EXPECT_EQ(expr_text(literal[0].wrong), "x+2");
}

TEST(QuadraticSideSlips, CombineLikeMonomials) {
  struct Case {
    std::vector<std::string_view> terms;
    std::string_view combined;
  };
  // The rows cover full cancelling, a term in another letter that leaves the list joined in its
  // given order, sorting by power with 1+1 = 2 for x^2, and halves adding up to a coefficient 1
  // that is not written.
  const Case cases[] = {
      {{"3x", "-3x"}, "0"},
      {{"x", "2", "y"}, "x+2+y"},
      {{"2", "x^2", "3x", "x^2"}, "2x^2+3x+2"},
      {{"x/2", "x/2", "-1"}, "x-1"},
  };
  for (const auto& [texts, combined] : cases) {
    std::vector<Expr> terms;
    // Each term is read on its own, so the function receives a list of separate terms and not one
    // sum.
    for (const auto text : texts) terms.push_back(test_support::read_flat_expression(text));
    EXPECT_EQ(expr_text(combine_like_monomials(terms, kUnknown)), combined);
  }
}

}  // namespace
}  // namespace kelvra::core::quadratic_side_slips_test
