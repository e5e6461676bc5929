#include "core/algebra/symbolic_cases.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/testing/relation_forms.h"
#include "core/json/format.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::symbolic_cases_test {
namespace {

using testing::failure_of;

MathOutcome<nlohmann::json> solve(std::string_view equation, bool complex = false) {
  ComputationBudget budget = start_computation_budget();
  return solve_symbolic_linear(testing::relation_of(equation).form, "s:x", complex, budget);
}

// Each case as its conditions' notations, then the solution's notation or
// set: "k \ne 0 => x = \frac{1}{k}".
std::vector<std::string> case_lines(const nlohmann::json& answer) {
  std::vector<std::string> lines;
  for (const nlohmann::json& entry : answer.at("cases")) {
    std::string line;
    for (const nlohmann::json& condition : entry.at("conditions")) {
      line += (line.empty() ? "" : ", ") + condition.at("notation").get<std::string>();
    }
    const nlohmann::json& result = entry.at("result");
    line += " => " + (result.at("kind") == "symbolicSolution" ? result.at("notation").get<std::string>()
                                                              : "set " + result.at("set").get<std::string>());
    lines.push_back(line);
  }
  return lines;
}

TEST(SymbolicCases, CasesInTheirOrder) {
  struct Case {
    std::string_view equation;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // A nonzero constant coefficient: no degenerate case, the quotient unsimplified.
      {"2x + 4 = 0", {"2 \\ne 0 => x = \\frac{-4}{2}"}},
      // A nonzero constant rest: no "every value" case.
      {"k*x = 1", {"k \\ne 0 => x = \\frac{1}{k}", "k = 0, -1 \\ne 0 => set empty"}},
      {"k*x + m = 0",
       {"k \\ne 0 => x = \\frac{-1 \\cdot m}{k}", "k = 0, m = 0 => set domain", "k = 0, m \\ne 0 => set empty"}},
      // No target: no regular case, the coefficient is the zero polynomial.
      {"m = 0", {"0 = 0, m = 0 => set domain", "0 = 0, m \\ne 0 => set empty"}},
      {"x = x", {"0 = 0, 0 = 0 => set domain"}},
      {"3 = 0", {"0 = 0, 3 \\ne 0 => set empty"}},
  };
  for (const Case& c : cases) {
    auto answer = solve(c.equation);
    ASSERT_TRUE(answer) << c.equation << ": " << answer.error();
    EXPECT_EQ(case_lines(*answer), c.expected) << c.equation;
  }
}

// The whole record of k·x = 1 over the complex numbers, with the display
// name of the target and its full id.
TEST(SymbolicCases, WholeRecord) {
  auto answer = solve("k*x = 1", true);
  ASSERT_TRUE(answer) << answer.error();
  const std::string k = R"({"id":"s:k","kind":"symbol"})";
  const std::string zero = R"({"kind":"rational","value":{"denominator":"1","numerator":"0"}})";
  const std::string one = R"({"kind":"rational","value":{"denominator":"1","numerator":"1"}})";
  const std::string minus_one = R"({"kind":"rational","value":{"denominator":"1","numerator":"-1"}})";
  EXPECT_EQ(print_json_value(*answer),
            R"({"cases":[{"conditions":[{"left":)" + k + R"(,"notation":"k \\ne 0","operator":"ne","right":)" + zero +
                R"(}],"result":{"domain":"complex","kind":"symbolicSolution","notation":"x = \\frac{1}{k}",)" +
                R"("restrictions":[],"targetSymbolId":"s:x","value":{"denominator":)" + k +
                R"(,"kind":"divide","numerator":)" + one + R"(}}},)" + R"({"conditions":[{"left":)" + k +
                R"(,"notation":"k = 0","operator":"eq","right":)" + zero + R"(},{"left":)" + minus_one +
                R"(,"notation":"-1 \\ne 0","operator":"ne","right":)" + zero +
                R"(}],"result":{"domain":"complex","kind":"solutions","restrictions":[],"set":"empty",)" +
                R"("targetSymbolId":"s:x","values":[]}}],)" +
                R"("claim":"completeConditionalSolutions","conditions":[],"exhaustive":true,"kind":"cases"})");
}

// A definedness condition on the parameters is written at the top and in
// every solution.
TEST(SymbolicCases, ParameterConditionsAreRestrictions) {
  auto answer = solve("x + 1/k = 0");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(case_lines(*answer),
            (std::vector<std::string>{"k \\ne 0 => x = \\frac{-1}{k}", "k = 0, 1 \\ne 0 => set empty"}));
  const std::string restrictions = print_json_value(answer->at("conditions"));
  EXPECT_NE(restrictions.find(R"("notation":"k \\ne 0")"), std::string::npos) << restrictions;
  for (const nlohmann::json& entry : answer->at("cases")) {
    EXPECT_EQ(print_json_value(entry.at("result").at("restrictions")), restrictions);
    EXPECT_EQ(entry.at("result").at("domain"), "real");
  }
}

TEST(SymbolicCases, Refusals) {
  const MathError not_linear{"symbolic_linear_required",
                             "Use a linear polynomial in the chosen target with parameter-only restrictions."};
  // Degree two; the target in the denominator; the target only in a
  // definedness condition (x/x cancels to 1).
  for (std::string_view equation : {"x^2 = k", "x/(x - 1) = k", "x/x = k"}) {
    EXPECT_EQ(failure_of(solve(equation)), not_linear) << equation;
  }

  ComputationBudget budget = start_computation_budget();
  budget.cancel_flag->store(true);
  EXPECT_EQ(failure_of(solve_symbolic_linear(testing::relation_of("k*x = 1").form, "s:x", false, budget)).code,
            "canceled");
}

}  // namespace
}  // namespace kelvra::core::symbolic_cases_test
