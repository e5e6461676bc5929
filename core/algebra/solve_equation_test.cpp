/*
 * Runs the exact equation solver on equations in x, given as text or as hand-built forms, and
 * compares its JSON answer with expected text. Text equations pass through form_of, which yields
 * the form of left minus right, and solve supplies a fresh budget. Most comparisons are on dumped
 * JSON, so key order, escaping and the order of the roots matter. The hand-built forms reach
 * states that the reader of text would simplify away.
 */
#include "core/algebra/solve_equation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/algebra/testing/relation_forms.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::solve_equation_test {
namespace {

using testing::failure_of;
using testing::poly;

// The form of left − right of an equation.
RationalForm form_of(std::string_view text) { return testing::relation_of(text).form; }

// The target is fixed to "s:x", so another letter in an equation counts as a foreign symbol.
MathOutcome<nlohmann::json> solve(const RationalForm& form, bool complex = false) {
  ComputationBudget budget = start_computation_budget();
  return solve_equation_exact(form, "s:x", complex, budget);
}

// The set and the values of the answer, the rest being the same for every
// case below.
std::string set_and_values(const nlohmann::json& answer) {
  // The default nlohmann::json object keeps its keys sorted, which makes the dump comparable with
  // a fixed string.
  return nlohmann::json{{"set", answer.at("set")}, {"values", answer.at("values")}}.dump();
}

// The pieces are pasted in as raw JSON text with the keys in sorted order. A backslash in the
// notation must therefore arrive already doubled, as in the case 2x = 3.
std::string rational_value(std::string_view numerator, std::string_view denominator, int multiplicity,
                           std::string_view notation) {
  return std::string(R"({"exact":{"kind":"rational","value":{"denominator":")") + std::string(denominator) +
         R"(","numerator":")" + std::string(numerator) + R"("}},"multiplicity":)" + std::to_string(multiplicity) +
         R"(,"notation":")" + std::string(notation) + R"("})";
}

TEST(SolveEquation, SolutionSets) {
  // The coefficients are a = 1, b = 0, c = 1, and `%s` marks the place of the branch name.
  const std::string root_of_x2_plus_1 =
      R"({"a":{"denominator":"1","numerator":"1"},"b":{"denominator":"1","numerator":"0"},"branch":"%s",)"
      R"("c":{"denominator":"1","numerator":"1"},"kind":"quadraticRoot"})";
  // The branch and the sign are passed separately and have to agree: "minus" goes with "-" in the
  // formula.
  auto complex_root = [&](std::string_view branch, std::string_view sign) {
    // Works on a copy, so the placeholder is still there for the second root.
    std::string exact = root_of_x2_plus_1;
    exact.replace(exact.find("%s"), 2, branch);
    return R"({"exact":)" + exact + R"(,"multiplicity":1,"notation":"\\frac{-(0) )" + std::string(sign) +
           R"( \\sqrt{(0)^2-4(1)(1)}}{2(1)}"})";
  };
  struct Case {
    std::string_view text;
    bool complex;
    std::string expected;
  };
  // The cases cover the three values of `set`. A zero numerator gives "domain", as in x/x = 1; a
  // nonzero constant one gives "empty", as in 3 = 0 and 1/x = 0. x² + 1 is empty over the reals
  // but has two roots over the complex numbers, and (x − 1)² gives the root 1 once with
  // multiplicity 2.
  const Case cases[] = {
      {"x^2 = x", false,
       R"({"set":"finite","values":[)" + rational_value("0", "1", 1, "0") + "," + rational_value("1", "1", 1, "1") +
           "]}"},
      {"(x^2 - 1)/(x - 1) = 0", false, R"({"set":"finite","values":[)" + rational_value("-1", "1", 1, "-1") + "]}"},
      {"x^2 + 1 = 0", false, R"({"set":"empty","values":[]})"},
      {"x^2 + 1 = 0", true,
       R"({"set":"finite","values":[)" + complex_root("minus", "-") + "," + complex_root("plus", "+") + "]}"},
      {"x^2 - 2x + 1 = 0", false, R"({"set":"finite","values":[)" + rational_value("1", "1", 2, "1") + "]}"},
      {"2x = 3", false, R"({"set":"finite","values":[)" + rational_value("3", "2", 1, "\\\\frac{3}{2}") + "]}"},
      {"x - x = 0", false, R"({"set":"domain","values":[]})"},
      {"x/x = 1", false, R"({"set":"domain","values":[]})"},
      {"3 = 0", false, R"({"set":"empty","values":[]})"},
      {"1/x = 0", false, R"({"set":"empty","values":[]})"},
  };
  for (const Case& c : cases) {
    auto answer = solve(form_of(c.text), c.complex);
    // Stops at the first failed solve, because the answer is dereferenced below.
    ASSERT_TRUE(answer) << c.text << ": " << answer.error();
    EXPECT_EQ(set_and_values(*answer), c.expected) << c.text << (c.complex ? " (complex)" : "");
  }
}

// The rational forms cancel x − 1 from (x² − 1)/(x − 1); kept uncancelled,
// the root 1 is rejected by its condition. The whole record, with the
// conditions twice and the domain.
TEST(SolveEquation, ConditionsRejectRootsAndAreWrittenTwice) {
  RationalForm form;
  // x² − 1 has the roots −1 and 1. The condition x − 1 is −2 at the first and 0 at the second, so
  // only −1 may remain.
  form.numerator = poly({{1, Monomial{{"s:x", 2}}}, {-1}});
  form.conditions = {poly({{1, Monomial{{"s:x", 1}}}, {-1}})};
  auto answer = solve(form);
  ASSERT_TRUE(answer) << answer.error();
  // One condition as the record writes it: x − 1 ≠ 0, held as a sum with the term −1, which is why
  // the notation reads "x + -1".
  const std::string condition =
      R"({"left":{"kind":"add","terms":[{"id":"s:x","kind":"symbol"},)"
      R"({"kind":"rational","value":{"denominator":"1","numerator":"-1"}}]},"notation":"x + -1 \\ne 0",)"
      R"("operator":"ne","right":{"kind":"rational","value":{"denominator":"1","numerator":"0"}}})";
  // Comparing the full dump also pins the constant fields and rules out extra keys.
  EXPECT_EQ(answer->dump(),
            R"({"conditions":[)" + condition + R"(],"domain":"real","kind":"solutions","restrictions":[)" + condition +
                R"(],"set":"finite","targetSymbolId":"s:x","values":[)" + rational_value("-1", "1", 1, "-1") +
                R"(],"verification":"Exact substitution in the original rational expression and every definedness )"
                R"(condition."})");
  EXPECT_EQ(solve(form, true).value().at("domain"), "complex");

  // Both roots of x² − 2 are rejected by x² − 2 itself, none by x² − 3.
  RationalForm irrational;
  irrational.numerator = poly({{1, Monomial{{"s:x", 2}}}, {-2}});
  // The order matters: at ±√2 the first condition x² − 3 is −1 and lets the root through, so the
  // check has to go on to the second one to reject it.
  irrational.conditions = {poly({{1, Monomial{{"s:x", 2}}}, {-3}}), irrational.numerator};
  EXPECT_EQ(solve(irrational).value().at("set"), "empty");
  // Removes x² − 2 and leaves x² − 3, which rejects neither root.
  irrational.conditions.pop_back();
  EXPECT_EQ(solve(irrational).value().at("values").size(), 2u);
}

TEST(SolveEquation, Refusals) {
  const MathError needs_context{"needs_context",
                                "Give values to the remaining parameters or choose a symbolic operation."};
  // k is not the target, so the numerator kx − 1 is not a polynomial in x alone.
  EXPECT_EQ(failure_of(solve(form_of("k*x = 1"))), needs_context);
  // A condition in another symbol is refused even when the numerator has
  // no root to check.
  RationalForm other_condition;
  other_condition.numerator = poly({{1}});
  other_condition.conditions = {poly({{1, Monomial{{"s:y", 1}}}})};
  EXPECT_EQ(failure_of(solve(other_condition)), needs_context);
  // Degree three is refused outright, although x = 1 is an easy rational root.
  EXPECT_EQ(failure_of(solve(form_of("x^3 = 1"))),
            (MathError{"degree_unavailable", "Exact solving admits degree at most two."}));

  ComputationBudget canceled = start_computation_budget();
  // The flag is raised before the call, so the outcome does not depend on timing.
  canceled.cancel_flag->store(true);
  EXPECT_EQ(failure_of(solve_equation_exact(form_of("x^2 = 2"), "s:x", false, canceled)).code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::solve_equation_test
