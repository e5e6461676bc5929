#include "app/reading/answer_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "app/reading/written_lines.h"
#include "core/parser/item_reader.h"

namespace kelvra::app::answer_lines_test {
namespace {

const core::Notation& pt() { return core::lookup_notation("pt"); }
const core::Notation& en() { return core::lookup_notation("en"); }

struct AnswerCase {
  const core::Notation& notation;
  std::string_view written;
  // The expression the checker reads; empty when the line is no answer form
  // and stays as written.
  std::string_view expression;
  bool whole = false;
};

// Every form an answer is written in, as the item reader then reads it; each
// expression is read back to be sure the reader takes it.
TEST(AnswerLines, ReadsEveryWrittenFormOfAnAnswer) {
  const AnswerCase cases[] = {
      // The notation's own words, and the signs in LaTeX.
      {en(), "x = 2 or x = 3", "x = 2 ∨ x = 3"},
      {en(), "x = 2 OR x = 3", "x = 2 ∨ x = 3"},
      {pt(), "x = 2 ou x = 3", "x = 2 ∨ x = 3"},
      {en(), "x = 2 \\lor x = 3", "x = 2 ∨ x = 3"},
      {en(), "x = 2 \\vee x = -3", "x = 2 ∨ x = -3"},
      {en(), "x = 3 and y = 1", "x = 3 ∧ y = 1"},
      {pt(), "x = 3 e y = 1", "x = 3 ∧ y = 1"},
      {en(), "x = 3 \\land y = 1", "x = 3 ∧ y = 1"},
      // Commas: values of one unknown, or the answer of a system.
      {en(), "x = 2, x = 3", "x = 2 ∨ x = 3"},
      {en(), "x = 3, y = 1", "x = 3 ∧ y = 1"},
      {pt(), "x = 2,5, x = 3", "x = 2.5 ∨ x = 3"},
      // A system written on one line; ";" parts it where the comma is the
      // decimal mark.
      {en(), "2x + y = 5, x − y = 1", "2x + y = 5 ∧ x − y = 1"},
      {en(), "2x + y = 5 and x − y = 1", "2x + y = 5 ∧ x − y = 1"},
      {pt(), "2x + y = 5; x − y = 1", "2x + y = 5 ∧ x − y = 1"},
      {pt(), "x = 2; y = 1", "x = 2 ∧ y = 1"},
      {pt(), "x + y = 2,5; x − y = 0,5", "x + y = 2.5 ∧ x − y = 0.5"},
      {pt(), "x = 2; x = 3", "x = 2 ∨ x = 3"},
      // Sets, with either separator and in LaTeX; S names the working's letter.
      {en(), "x ∈ {2, 3}", "x = 2 ∨ x = 3", true},
      {en(), "x \\in \\{2, 3\\}", "x = 2 ∨ x = 3", true},
      {en(), "S = {2, 3}", "x = 2 ∨ x = 3", true},
      {pt(), "S = {2; 3}", "x = 2 ∨ x = 3", true},
      {pt(), "S = {2,5; −1}", "x = 2.5 ∨ x = −1", true},
      {en(), "S = {2}", "x = 2", true},
      {en(), "S = {(3, 1)}", "x = 3 ∧ y = 1", true},
      {pt(), "S = (3; 1)", "x = 3 ∧ y = 1", true},
      // Intervals in both notations, bounded or not, and unions of half-lines.
      {pt(), "x ∈ ]−3, 3[", "−3 < x ∧ x < 3", true},
      {en(), "x ∈ (−3, 3)", "−3 < x ∧ x < 3", true},
      {en(), "x ∈ [−3, 3)", "−3 ≤ x ∧ x < 3", true},
      {pt(), "x ∈ ]2,5; 4]", "2.5 < x ∧ x ≤ 4", true},
      {pt(), "S = [2, +∞[", "2 ≤ x", true},
      {en(), "x \\in (-\\infty, 3]", "x ≤ 3", true},
      {pt(), "x ∈ ]−∞, −3[ ∪ ]3, +∞[", "x < −3 ∨ 3 < x", true},
      // No solution, however it is said.
      {en(), "S = ∅", "x ≠ x", true},
      {en(), "x \\in \\emptyset", "x ≠ x", true},
      {en(), "S = { }", "x ≠ x", true},
      {en(), "No solution.", "x ≠ x", true},
      {pt(), "sem solução", "x ≠ x", true},
      {pt(), "Impossível", "x ≠ x", true},
      {pt(), "equação impossível", "x ≠ x", true},
      // Every real number, the answer of an identity.
      {en(), "x ∈ ℝ", "x = x", true},
      {en(), "x ∈ R", "x = x", true},
      {en(), "S = ℝ", "x = x", true},
      {en(), "x ∈ (−∞, +∞)", "x = x", true},
      {pt(), "x ∈ ]−∞, +∞[", "x = x", true},
      // The letter written once, and one letter's values joined by "and":
      // every value listed is the letter's.
      {en(), "x = 2 or 3", "x = 2 ∨ x = 3"},
      {pt(), "x = 2 ou −3", "x = 2 ∨ x = −3"},
      {pt(), "x = 2 e 3", "x = 2 ∨ x = 3"},
      {en(), "x = 2 and x = 3", "x = 2 ∨ x = 3"},
      // ";" parts a system in English too, where it is no decimal mark.
      {en(), "x + y = 7; x − y = 3", "x + y = 7 ∧ x − y = 3"},
      {en(), "x = 2.5; y = 1", "x = 2.5 ∧ y = 1"},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(std::string(c.written));
    const std::optional<AnswerLineReading> reading = read_answer_line(c.written, c.notation, "x");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->whole_answer, c.whole);
    EXPECT_EQ(reading->empty, c.expression == "x ≠ x");
    const std::string expression = written_line_to_expression(c.written, c.notation);
    EXPECT_EQ(expression, c.expression);
    EXPECT_TRUE(core::read_scalar_item(expression, "s")) << expression;
  }
}

// A union of bounded intervals writes each as its chain, which no one item
// reads: the marker judges such a union member by member.
TEST(AnswerLines, WritesTheBoundedIntervalsOfAUnionAsChains) {
  const struct {
    const core::Notation& notation;
    std::string_view written;
    std::string_view text;
  } cases[] = {
      {en(), "x ∈ ]1, 2[ ∪ ]3, 4[", "1 < x < 2 ∨ 3 < x < 4"},
      {pt(), "S = [−1; 0[ ∪ ]2; +∞[", "−1 ≤ x < 0 ∨ 2 < x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.written));
    const std::optional<AnswerLineReading> reading = read_answer_line(c.written, c.notation, "x");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text, c.text);
    EXPECT_TRUE(reading->whole_answer);
  }
}

// A word is a joiner only between relations and in the line's own notation;
// nothing inside a name, a call or a decimal is cut.
TEST(AnswerLines, LeavesEverythingElseAsWritten) {
  const AnswerCase cases[] = {
      {en(), "x = 2 ou x = 3", ""},
      {pt(), "x = 2 or x = 3", ""},
      {en(), "2 or 3", ""},
      {pt(), "e^x = 1", ""},
      {en(), "x = 2 or y", ""},
      {en(), "x = 2 ∨ x = 3", ""},
      {pt(), "x = 2,5", ""},
      {pt(), "mdc(12, 18) = 6", ""},
      {en(), "f(x) = x², x ∈ ℝ", ""},
      {en(), "A = {2, 3}", ""},
      {en(), "x ∈ ]−∞, 3", ""},
      {en(), "the solution", ""},
      // Past the limit of values a line may give.
      {en(), "x ∈ {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, "
             "28, 29, 30, 31, 32, 33}",
       ""},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(std::string(c.written));
    EXPECT_FALSE(read_answer_line(c.written, c.notation, "x"));
  }
}

// What follows a ";" without a relation of its own goes back to the
// relation before it with the ";" it was written with, never with ",": where
// the comma is the decimal mark, x = 2;5 would become x = 2,5, a value the
// student never wrote. Such a line reads as written, which the item reader
// refuses, so the marker never takes it for an answer.
TEST(AnswerLines, TextWithoutARelationAfterASemicolonKeepsTheSemicolon) {
  const struct {
    std::string_view written;
    std::string_view reading;
  } cases[] = {
      {"x = 2;5; y = 1", "x = 2;5 ∧ y = 1"},
      {"x = 2;5; x = 3", "x = 2;5 ∨ x = 3"},
      {"x + y = 2;5; x − y = 1", "x + y = 2;5 ∧ x − y = 1"},
      {"x = 1; 2; x = 3", "x = 1; 2 ∨ x = 3"},
      // A decimal comma the student wrote stays where it was written.
      {"x = 2,5; 5; y = 1", "x = 2,5; 5 ∧ y = 1"},
      {"x = 2;5,5; y = 1", "x = 2;5,5 ∧ y = 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.written));
    const std::optional<AnswerLineReading> reading = read_answer_line(c.written, pt(), "x");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->text, c.reading);
    EXPECT_FALSE(reading->whole_answer);
    const std::string expression = written_line_to_expression(c.written, pt());
    EXPECT_FALSE(core::read_scalar_item(expression, "s")) << expression;
  }
}

TEST(AnswerLines, ASetWithoutItsLetterTakesTheWorkingsUnknown) {
  EXPECT_EQ(written_line_to_expression("S = {1; 4}", pt(), "t"), "t = 1 ∨ t = 4");
  EXPECT_EQ(written_line_to_expression("sem solução", pt(), "t"), "t ≠ t");
  EXPECT_EQ(written_line_to_expression("y ∈ {0}", pt(), "t"), "y = 0");
  EXPECT_EQ(single_unknown_of("x² − 5x + 6 = 0"), "x");
  EXPECT_EQ(single_unknown_of("sen t = 1/2"), "t");
  EXPECT_FALSE(single_unknown_of("x + y = 4"));
  EXPECT_FALSE(single_unknown_of("2 + 3 = 5"));
}

}  // namespace
}  // namespace kelvra::app::answer_lines_test
