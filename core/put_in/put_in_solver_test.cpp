/*
 * Tests the solver through its text interface. Outcomes are flattened to one string, so a table
 * row can expect a refusal, a missing value, or the solutions with their exact LaTeX and order.
 * Further tests pin the symbol ids used for the unknown and the answers of the cancellation check.
 */
#include "core/put_in/put_in_solver.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace kelvra::core::put_in_solver_test {
namespace {

using put_in_solve::NotApplicable;
using put_in_solve::NoValue;
using put_in_solve::Values;

// "not applicable", "no value", or the values' LaTeX joined by " ; ".
std::string outcome_text(const PutInSolveOutcome& outcome) {
  if (std::holds_alternative<NotApplicable>(outcome)) return "not applicable";
  if (std::holds_alternative<NoValue>(outcome)) return "no value";
  std::string text;
  for (const std::string& value : std::get<Values>(outcome).latex) text += (text.empty() ? "" : " ; ") + value;
  return text;
}

TEST(SolvePutInEquation, ExactSolutionsOfDegreeAtMostTwo) {
  const PutInKey x = put_in_letter_key("x");
  struct Case {
    std::string_view expression;
    std::string_view value;
    PutInKey key;
    std::string_view expected;
  };
  // The rows reach the linear, double-root, rational and irrational cases, then the refusals. "2
  // sen x" appears twice: the key x is refused because the expression's only key is the call,
  // while the call itself as key gives 1/2.
  const Case cases[] = {
      {"2x + 1", "7", x, "3"},
      {"x^2", "4", x, "2 ; -2"},
      {"x^2 - x", "0", x, "1 ; 0"},
      {"x - x^2", "0", x, "1 ; 0"},  // a < 0: p + t is the smaller root
      {"(x - 1)^2", "0", x, "1"},
      {"x^2", "2", x, "\\sqrt{2} ; -\\sqrt{2}"},
      {"x^2 + x", "1", x,
       "-\\frac{1}{2} + \\sqrt{\\frac{5}{4}} ; -\\frac{1}{2} - "
       "\\sqrt{\\frac{5}{4}}"},
      {"x^2 - 2x", "1", x, "1 + \\sqrt{2} ; 1 - \\sqrt{2}"},
      {"x^2", "-1", x, "no value"},
      {"x - x", "5", x, "no value"},
      {"x - x", "0", x, "no value"},
      {"x^3", "8", x, "not applicable"},
      {"x + y", "1", x, "not applicable"},
      {"x", "y", x, "not applicable"},
      {"sen x + x", "1", x, "not applicable"},
      {"2 sen x", "1", x, "not applicable"},
      {"x = 1", "1", x, "not applicable"},
      {"2 sen x", "1", put_in_call_key("sen", "x"), "\\frac{1}{2}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome_text(solve_put_in_equation(c.expression, c.value, c.key)), c.expected)
        << c.expression << " = " << c.value;
  }
}

TEST(SolvePutInEquation, ACallIsSolvedAsTheOneUnknownTheta) {
  // Neither the function nor the letter of the call shows in its id, unlike the letter key below.
  EXPECT_EQ(put_in_unknown_id(put_in_call_key("cos", "t")), "put-in:\u03D1");
  EXPECT_EQ(put_in_unknown_id(put_in_letter_key("x")), "put-in:x");
  // The power applies to the call, so the symbol is squared: a = 1, b = 0, c = -1/4 give D = 1 and
  // t = 1/2.
  EXPECT_EQ(outcome_text(solve_put_in_equation("cos t ^ 2", "1/4", put_in_call_key("cos", "t"))),
            "\\frac{1}{2} ; -\\frac{1}{2}");
}

// Letters that cancel leave one number, whatever is put in for them.
TEST(PutInKeysCancel, TellsAnExpressionWhoseLettersLeaveOneNumber) {
  struct Case {
    std::string_view expression;
    bool cancels;
  };
  // The false rows fail for different reasons: "t^2 + 3 - t" and "2p + q - 2p" keep a letter, "7"
  // has none to cancel, and "t = t" is a relation, not an expression.
  const Case cases[] = {
      {"t^2 + 3 - t*t", true},        {"(a + 1)^2 - a^2 - 2a", true}, {"2p + q - 2p - q", true},
      {"(4y)/(2y)", true},            {"t^2 + 3 - t", false},         {"7", false},
      {"2p + q - 2p", false},         {"t = t", false},
  };
  for (const Case& c : cases) EXPECT_EQ(put_in_keys_cancel(c.expression), c.cancels) << c.expression;
}

}  // namespace
}  // namespace kelvra::core::put_in_solver_test
