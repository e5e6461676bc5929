/*
 * Runs the moves on lines given as text and compares the result, mostly as text again. One table
 * covers the kinds of move along with lines they refuse, and later tests compare trees or call the
 * term helpers directly. The table depends on read_working_line and format_terms_equation_text, so
 * a fault in reading or writing a line shows up here too.
 */
#include "core/working/line_moves.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace kelvra::core::line_moves_test {
namespace {

// An unreadable line records a failure and yields an empty line, so the test carries on instead of
// reading a missing value.
WorkingLine line_of(std::string_view text) {
  std::optional<WorkingLine> line = read_working_line(text);
  if (!line) ADD_FAILURE() << "not a line: " << text;
  return line.value_or(WorkingLine{});
}

TEST(LineMoves, EachMoveOnItsLines) {
  struct {
    std::string_view line;
    std::uint8_t kind;
    std::uint8_t argument;
    // None means that the move must refuse the line, either because it does not fit or because it
    // would change nothing.
    std::optional<std::string_view> after;
  } const cases[] = {
      {"2(x+3)=10", kMoveExpandBrackets, 0, "2x+6=10"},
      {"-(x-1)=2(x+3)", kMoveExpandBrackets, 0, "-x+1=2x+6"},
      {"x+3=10", kMoveExpandBrackets, 0, std::nullopt},
      {"x(x+1)=10", kMoveExpandBrackets, 0, std::nullopt},
      {"x/2+x/3=5", kMoveClearDivisors, 0, "3x+2x=30"},
      {"(x+1)/4=x/6", kMoveClearDivisors, 0, "3(x+1)=2x"},
      {"x+1=2", kMoveClearDivisors, 0, std::nullopt},
      {"2x+3=x+7", kMoveTranspose, 0, "2x-x=7-3"},
      {"2x+3=x+7", kMoveXTermsLeft, 0, "2x-x+3=7"},
      {"2x+3=x+7", kMoveXTermsLeft, 1, "x+3=7"},
      {"2x+3=x+7", kMoveXTermsLeft, 2, "2x+3-x=x+7-x"},
      {"2x+3=x+7", kMoveXTermsLeft, 3, std::nullopt},
      {"2x+3=x+7", kMoveConstantsRight, 0, "2x=x+7-3"},
      {"2x+3=x+7", kMoveConstantsRight, 1, "2x=x+4"},
      {"2x+3=x+7", kMoveConstantsRight, 2, "2x+3-3=x+7-3"},
      {"2x+3=x+7", kMoveTransposeOtherWay, 0, "-7+3=x-2x"},
      {"2x+0=0", kMoveConstantsRight, 0, "2x=0"},
      {"5=2x", kMoveXTermsLeft, 0, std::nullopt},
      {"5=2x", kMoveTranspose, 0, "-2x=-5"},
      {"2x=5", kMoveTransposeOtherWay, 0, "-5=-2x"},
      {"2x=5", kMoveTranspose, 0, std::nullopt},
      {"x=3", kMoveDivideByCoefficient, 0, std::nullopt},
      {"0x=3", kMoveDivideByCoefficient, 0, std::nullopt},
      {"-x=5", kMoveDivideByCoefficient, 0, "x=-5"},
      {"3x=12", kMoveDivideByCoefficient, 0, "x=4"},
      {"12=3x", kMoveDivideByCoefficient, 0, "x=4"},
      {"2x=3", kMoveDivideByCoefficient, 0, "x=3/2"},
      {"2x+1=3", kMoveDivideByCoefficient, 0, std::nullopt},
      {"x^2+2x=x^2+4", kMoveCancelPowerTerm, 0, "2x=4"},
      {"2x=2x", kMoveCancelPowerTerm, 0, std::nullopt},
      {"x^2=x^2", kMoveCancelPowerTerm, 0, "0=0"},
      {"(x+1)(x+2)=0", kMoveMultiplyBrackets, 0, "x^2+3x+2=0"},
      {"-(x+1)(x-1)=3", kMoveMultiplyBrackets, 0, "-(x^2-1)=3"},
      {"(x+1)(x+2)(x+3)=0", kMoveMultiplyBrackets, 0, std::nullopt},
      {"x(x+2)=0", kMoveMultiplyBrackets, 0, std::nullopt},
      {"3=x", kMoveSwapAndNegate, 0, "-x=-3"},
      {"3=x", kMoveSwapSides, 0, "x=3"},
      {"x=3", kMoveNegateAll, 0, "-x=-3"},
      {"-x=-3", kMoveNegateAll, 0, "x=3"},
      {"2x+x=5+1", kMoveCollectLikeTerms, 0, "3x=6"},
      {"2x=5", kMoveCollectLikeTerms, 0, std::nullopt},
      {"2x+x=5+1", kMoveCollectAndNegate, 0, "-3x=-6"},
      {"2x=5", kMoveCollectAndNegate, 0, std::nullopt},
      {"2x=5", 14, 0, std::nullopt},
  };
  for (const auto& [text, kind, argument, after] : cases) {
    // The kind and argument are widened to int because a std::uint8_t would be streamed as a
    // character.
    SCOPED_TRACE(::testing::Message() << text << " kind " << int{kind} << "/" << int{argument});
    const WorkingLine line = line_of(text);
    const std::optional<WorkingLine> moved = apply_line_move(kind, argument, line);
    // A mismatch ends the test at this row, which also keeps the read of the expected text below
    // from touching an empty optional.
    ASSERT_EQ(moved.has_value(), after.has_value());
    if (moved) {
      EXPECT_EQ(format_terms_equation_text(*moved), *after);
    }
  }
}

TEST(LineMoves, TermListsKeepTheirOrder) {
  const WorkingLine line = line_of("2x+3=x+7");
  // Comparing with a line that was read from text checks the trees, so a moved term must have the
  // same shape as one typed by hand.
  EXPECT_EQ(apply_line_move(kMoveTranspose, 0, line), line_of("2x-x=7-3"));
  EXPECT_EQ(apply_line_move(kMoveConstantsRight, 0, line), line_of("2x=x+7-3"));
  // The three-term product keeps its constant factor after the written polynomial.
  const std::optional<Expr> multiplied = multiply_two_brackets(line_of("3(x+1)(x+2)=0").left.front());
  ASSERT_TRUE(multiplied.has_value());
  EXPECT_EQ(format_side_text({*multiplied}), "(x^2+3x+2)·3");
}

TEST(LineMoves, ZeroTermsDropOnlyFromLongerLists) {
  const Expr zero = make_integer(0);
  const Expr x = make_symbol("s:x");
  EXPECT_EQ(drop_zero_terms({zero}), std::vector<Expr>{zero});
  // The negated zero goes too, because terms are judged by their value and not by their form.
  EXPECT_EQ(drop_zero_terms({zero, x, expr::Negate{zero}}), std::vector<Expr>{x});
  EXPECT_EQ(drop_zero_terms({zero, zero}), std::vector<Expr>{});
}

TEST(LineMoves, ExpandTermBracketsRefusesANestedBracket) {
  // Writing out the outer 2 still leaves the bracket x+1 inside a term, so the whole list is
  // refused.
  const WorkingLine nested = line_of("2(x+3(x+1))=0");
  EXPECT_EQ(expand_term_brackets(nested.left), std::nullopt);
  // A list without brackets succeeds with the flag unset; it is kMoveExpandBrackets that turns two
  // unchanged sides into a refusal.
  const auto unchanged = expand_term_brackets(line_of("x+1=0").left);
  ASSERT_TRUE(unchanged.has_value());
  EXPECT_FALSE(unchanged->second);
}

}  // namespace
}  // namespace kelvra::core::line_moves_test
