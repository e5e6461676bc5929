#include "app/marking/statements.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::app::statements_test {
namespace {

using core::put_in_call_key;
using core::put_in_letter_key;

TEST(Statements, StatementTextIsTheWholeTextOrTheNearestPieceThatReads) {
  struct StatementCase {
    std::string_view text;
    std::optional<std::string> statement;
  };
  const StatementCase cases[] = {
      {"  x = π/3 + kπ  ", "x = π/3 + kπ"},
      {"x = π/6 + 2kπ, k ∈ ℤ", "x = π/6 + 2kπ, k ∈ ℤ"},
      // The pieces after a separator, from the last back, come first.
      {"Resolve sen x = 1/2; x = π/6 + 2kπ, k ∈ ℤ", "x = π/6 + 2kπ, k ∈ ℤ"},
      {"x = π/4 + kπ ∧ o ângulo é agudo", "x = π/4 + kπ"},
      {"x = π/4 + kπ, onde k é inteiro", "x = π/4 + kπ"},
      {"o ângulo é agudo", std::nullopt},
      {"", std::nullopt},
      {",;", std::nullopt},
  };
  for (const StatementCase& c : cases) EXPECT_EQ(read_statement_text(c.text), c.statement) << c.text;
}

TEST(Statements, ALineSplitsOffAStatementOnlyAfterASeparatorWithSetMembership) {
  struct SplitCase {
    std::string_view line;
    std::optional<LineStatementSplit> split;
  };
  const SplitCase cases[] = {
      // "k ∈ ℤ" alone does not read; the tail after the first comma does.
      {"sen x = 1/2, x = π/6 + 2kπ, k ∈ ℤ", LineStatementSplit{"sen x = 1/2", "x = π/6 + 2kπ, k ∈ ℤ"}},
      {"cos x = 0 ∧ x = π/2 + k\\pi, k \\in \\mathbb{Z}",
       LineStatementSplit{"cos x = 0", "x = π/2 + k\\pi, k \\in \\mathbb{Z}"}},
      // A periodic solution without ∈ stays part of the line.
      {"sen x = 1/2, x = π/6 + 2kπ", std::nullopt},
      // \infty is no membership.
      {"sen x = 1/2, x = π/6 + 2kπ \\infty", std::nullopt},
      // The first passing tail has nothing before it: no earlier separator is tried.
      {" , x = π/6 + 2kπ, k ∈ ℤ", std::nullopt},
      {"x = π/6 + 2kπ, k ∈ ℤ", std::nullopt},
      {"2x + 1 = 5", std::nullopt},
      // A chain on the letter bounds it to an interval, in either direction,
      // after the words a condition opens with.
      {"2sen x = 1, 0 ≤ x < 2π", LineStatementSplit{"2sen x = 1", "x ∈ [0; 2π["}},
      {"cos t = 0, pour −π < t <= π", LineStatementSplit{"cos t = 0", "t ∈ ]−π; π]"}},
      {"tg x = 1, Para 180° ≥ x > 0°", LineStatementSplit{"tg x = 1", "x ∈ ]0°; 180°]"}},
      {"sin x = 0, avec 0 ≤ x ≤ 360°", LineStatementSplit{"sin x = 0", "x ∈ [0; 360°]"}},
      // The word alone parts it as a comma does, its degrees kept.
      {"tg x = 1 for 0° ≤ x < 360°", LineStatementSplit{"tg x = 1", "x ∈ [0°; 360°["}},
      {"cos t = 0 Pour −π < t <= π", LineStatementSplit{"cos t = 0", "t ∈ ]−π; π]"}},
      // No chain of one letter, or ends that are no angles.
      {"sen x = 1/2, 0 ≤ x > 2π", std::nullopt},
      {"sen x = 1/2, 0 ≤ 2x < 2π", std::nullopt},
      {"x^2 = 4, 0 < x < 5", std::nullopt},
      {"sen x = 1/2, quand 0 ≤ x < 2π", std::nullopt},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(split_line_statement(c.line), c.split) << c.line;
}

TEST(Statements, ALineSplitsOffAConditionOnTheLetterOfItsEquation) {
  struct ConditionCase {
    const char* notation;
    std::string_view line;
    std::optional<LineStatementSplit> split;
  };
  const ConditionCase cases[] = {
      {"en", "3y + 1 = 7, y > 0", LineStatementSplit{"3y + 1 = 7", "y > 0"}},
      {"en", "y² = 16 and -5 < y ≤ 0", LineStatementSplit{"y² = 16", "-5 < y ∧ y ≤ 0"}},
      {"en", "y² = 16 With y ≥ 1", LineStatementSplit{"y² = 16", "y ≥ 1"}},
      {"pt", "2/(y − 3) = 1; y ≠ 3", LineStatementSplit{"2/(y − 3) = 1", "y ≠ 3"}},
      {"pt", "y² = 0,36 e y < 0", LineStatementSplit{"y² = 0,36", "y < 0"}},
      {"pt", "y² = 4, y ∈ ]0; +∞[", LineStatementSplit{"y² = 4", "0 < y"}},
      {"fr", "y² = 4 et y ∈ [−3 ; 1]", LineStatementSplit{"y² = 4", "−3 ≤ y ∧ y ≤ 1"}},
      // The number sets by the row: ℕ from 1 in Portuguese, from 0 in French;
      // ℝ⁺ holds 0 in French only.
      {"pt", "y² = y, y ∈ ℕ", LineStatementSplit{"y² = y", "y ≥ 1 ∧ y ∈ ℤ"}},
      {"fr", "y² = y, y ∈ \\mathbb{N}", LineStatementSplit{"y² = y", "y ≥ 0 ∧ y ∈ ℤ"}},
      {"pt", "y² = y, y ∈ ℕ₀", LineStatementSplit{"y² = y", "y ≥ 0 ∧ y ∈ ℤ"}},
      {"en", "y² = y, y \\in \\mathbb{Z}", LineStatementSplit{"y² = y", "y ∈ ℤ"}},
      {"fr", "y² = 1 avec y ∈ ℝ+", LineStatementSplit{"y² = 1", "y ≥ 0"}},
      {"fr", "y² = 1, y ∈ ℝ+*", LineStatementSplit{"y² = 1", "y > 0"}},
      {"pt", "y² = 1, y ∈ ℝ⁻", LineStatementSplit{"y² = 1", "y < 0"}},
      {"pt", "y² = 1, y ∈ ℝ^+_0", LineStatementSplit{"y² = 1", "y ≥ 0"}},
      // After an inequality; several conditions, each after its separator.
      {"en", "y² > 16, y > 0", LineStatementSplit{"y² > 16", "y > 0"}},
      {"pt", "(y − 1)/(y + 2) ≤ 0 com y ∈ ]0; +∞[", LineStatementSplit{"(y − 1)/(y + 2) ≤ 0", "0 < y"}},
      {"en", "y² = 81, y > 0, y < 5", LineStatementSplit{"y² = 81", "y > 0 ∧ y < 5"}},
      {"fr", "y² = 81 ; y ≠ 9 et y ∈ [−10 ; 10]", LineStatementSplit{"y² = 81", "y ≠ 9 ∧ −10 ≤ y ∧ y ≤ 10"}},
      {"en", "y² ≥ 4 with y > 0, with y ≤ 7", LineStatementSplit{"y² ≥ 4", "y > 0 ∧ y ≤ 7"}},
      {"en", "y² = 81, y > 0, z < 5", std::nullopt},
      // Answers, other letters, no equation before, ℝ itself, no condition.
      {"en", "y = 2, y = 3", std::nullopt},
      {"en", "y² = 4, z > 0", std::nullopt},
      {"en", "y > 2, y < 5", std::nullopt},
      {"en", "y² = 4, y ∈ ℝ", std::nullopt},
      {"en", "y² + z = 4, y > 0", std::nullopt},
      {"en", "y² = 4, 2y > 0 or y < 3", std::nullopt},
      {"en", "y² = 4 andy > 0", std::nullopt},
      {"en", "y² = 16and y > 0", std::nullopt},
      {"en", "2y + 1 = 5", std::nullopt},
  };
  for (const ConditionCase& c : cases) {
    const std::optional<LineConditionSplit> split = split_line_condition(c.line, core::lookup_notation(c.notation));
    const std::optional<LineStatementSplit> texts =
        split ? std::optional(LineStatementSplit{split->head, split->statement}) : std::nullopt;
    EXPECT_EQ(texts, c.split) << c.notation << ": " << c.line;
    // The condition is the one its text reads as.
    if (split) {
      EXPECT_EQ(core::read_letter_condition(split->statement, core::kConditionScope), split->condition);
    }
  }
}

TEST(Statements, PartsAreCutOutsideBracketsKeepingDecimalCommas) {
  struct PartsCase {
    std::string_view text;
    std::vector<std::string> parts;
  };
  const PartsCase cases[] = {
      {"x = 1,5; y = 2", {"x = 1,5", "y = 2"}},
      {"x = 1, y = 2", {"x = 1", "y = 2"}},
      {"x = 1,  5", {"x = 1,  5"}},
      {"f(1, 2) = 3; x = 0", {"f(1, 2) = 3", "x = 0"}},
      {"A = [0; 1], B = {2, a}", {"A = [0; 1]", "B = {2, a}"}},
      // A closing bracket without its partner leaves the rest in one part.
      {"x) = 1, y = 2; z", {"x) = 1, y = 2; z"}},
      {" sen x = 1/2 ;; ", {"sen x = 1/2"}},
      {", ; ,", {}},
      {"", {}},
  };
  for (const PartsCase& c : cases) EXPECT_EQ(split_statement_parts(c.text), c.parts) << c.text;
}

TEST(Statements, TrigCaseStepNamesAValueOrChoosesOneCaseOfAPlusMinus) {
  struct StepCase {
    std::string_view earlier;
    std::string_view next;
    std::optional<TrigCaseStep> step;
  };
  const StepCase cases[] = {
      {"sen x", "1/2", TrigCaseStep{put_in_call_key("sen", "x"), "\\frac{1}{2}"}},
      {"x", "3", TrigCaseStep{put_in_letter_key("x"), "3"}},
      {"sen x", "y", std::nullopt},
      {"sen x = ±1/2", "sen x = -1/2", TrigCaseStep{put_in_call_key("sen", "x"), "-\\frac{1}{2}"}},
      {"sen x = ±1/2", "sen x = 1/2", TrigCaseStep{put_in_call_key("sen", "x"), "\\frac{1}{2}"}},
      // One root of the unknown itself is an answer that drops the other.
      {"x = ±3", "-3 = x", std::nullopt},
      // One case only: nothing is chosen.
      {"sen x = 1/2", "sen x = 1/2", std::nullopt},
      // Another letter, another function, another value.
      {"cos x = ±√3/2", "cos y = √3/2", std::nullopt},
      {"cos x = ±1/2", "sen x = 1/2", std::nullopt},
      {"sen x = ±1/2", "sen x = 1/3", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const StepCase& c : cases) EXPECT_EQ(match_trig_case_step(c.earlier, c.next), c.step) << c.earlier << " / " << c.next;
}

}  // namespace
}  // namespace kelvra::app::statements_test
