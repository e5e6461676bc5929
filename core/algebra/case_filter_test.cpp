/*
 * Runs the case filter on results of solve_symbolic_linear and on JSON records written by hand,
 * and checks the constraint list underneath it directly. The table test solves an equation,
 * filters the record in place and reduces what is left to one string, so that order, kind and
 * admissible domain are compared together. Solving and filtering each start their own budget, so
 * the work of one does not count against the other. The refusal tests compare the record with an
 * untouched copy, because a failed call must change nothing.
 */
#include "core/algebra/case_filter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/symbolic_cases.h"
#include "core/algebra/testing/relation_forms.h"
#include "core/json/format.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/value_json/expr_json.h"

namespace kelvra::core::case_filter_test {
namespace {

using testing::failure_of;
using testing::var;

std::vector<AssumptionForm> assumptions_of(const std::vector<std::string_view>& texts) {
  std::vector<AssumptionForm> assumptions;
  for (std::string_view text : texts) assumptions.push_back(testing::relation_of(text));
  return assumptions;
}

// Solves for s:x, which leaves k and m as parameters to be split into cases. A solver failure is
// recorded without ending the test and gives an empty object, on which a later at("cases") would
// throw.
nlohmann::json symbolic_cases(std::string_view equation) {
  ComputationBudget budget = start_computation_budget();
  auto answer = solve_symbolic_linear(testing::relation_of(equation).form, "s:x", false, budget);
  if (!answer) ADD_FAILURE() << equation << ": " << answer.error();
  return answer.value_or(nlohmann::json::object());
}

// What is left of the cases: "regular", "domain" or "empty" per kept case,
// then the admissible domain when one was written.
std::string kept(const nlohmann::json& record) {
  std::string out;
  for (const nlohmann::json& entry : record.at("cases")) {
    // Only a result of another kind than symbolicSolution is asked for its `set`, which must then
    // be a string.
    const nlohmann::json& result = entry.at("result");
    out += (out.empty() ? "" : " ") +
           (result.at("kind") == "symbolicSolution" ? std::string("regular") : result.at("set").get<std::string>());
  }
  // The separator is added even when no case was kept, which is why the expected strings for a
  // contradiction begin with a space.
  if (record.contains("admissibleDomain")) out += " | admissible " + record.at("admissibleDomain").get<std::string>();
  return out;
}

// For k*x + m = 0 the three cases are k ≠ 0 (regular), k = 0 with m = 0 (domain) and k = 0 with m
// ≠ 0 (empty). The assumption m ≠ 0 allows the signs negative and positive, which do not meet the
// zero of m = 0, so only the domain case goes. With k >= 0 the allowed signs are zero and
// positive; they meet both k = 0 and k ≠ 0, so nothing is dropped.
TEST(CaseFilter, SymbolicCasesUnderAssumptions) {
  struct Case {
    std::string_view equation;
    std::vector<std::string_view> assumptions;
    std::string expected;
  };
  const Case cases[] = {
      {"k*x + m = 0", {}, "regular domain empty"},
      {"k*x + m = 0", {"k > 0"}, "regular"},
      // Stored as k > 0: the negative first coefficient mirrors the signs.
      {"k*x + m = 0", {"-k < 0"}, "regular"},
      {"k*x + m = 0", {"2*k > 0"}, "regular"},
      {"k*x + m = 0", {"k >= 0"}, "regular domain empty"},
      {"k*x + m = 0", {"m ≠ 0"}, "regular empty"},
      {"k*x + m = 0", {"k = 0", "m = 0"}, "domain"},
      // 1/k > 0: its condition k ≠ 0, and the sign of 1·k.
      {"k*x + m = 0", {"1/k > 0"}, "regular"},
      {"k*x + m = 0", {"k > 0", "k < 0"}, " | admissible empty"},
      {"k*x + m = 0", {"k > 0", "3 < 0"}, " | admissible empty"},
      // Different polynomials are never weighed against each other: no
      // contradiction, only k < 0 against the cases' k = 0.
      {"k*x + m = 0", {"k > 1", "k < 0"}, "regular"},
      // The result's own condition k ≠ 0 rules out k = 0.
      {"x + 1/k = 0", {}, "regular"},
      {"x + 1/k = 0", {"k = 0"}, " | admissible empty"},
  };
  for (const Case& c : cases) {
    // The filter rewrites its record, so every row solves its equation afresh.
    nlohmann::json record = symbolic_cases(c.equation);
    ComputationBudget budget = start_computation_budget();
    auto filtered = filter_cases_by_assumptions(record, assumptions_of(c.assumptions), budget);
    // A failed filter leaves the record unfiltered, so the test stops here and does not compare
    // cases that mean nothing.
    ASSERT_TRUE(filtered) << c.equation << ": " << filtered.error();
    EXPECT_EQ(kept(record), c.expected) << c.equation << " with " << c.assumptions.size() << " assumptions";
  }
}

TEST(CaseFilter, ConstraintsAreNormalised) {
  ComputationBudget budget = start_computation_budget();
  std::vector<SignConstraint> constraints;
  // Dividing -k by its coefficient -1 gives k and turns "negative" into "positive". The next call
  // scales 2k to k with negative or zero allowed; the two sets share no sign, hence false.
  EXPECT_EQ(add_sign_constraint(constraints, testing::relation_of("-k < 0").form, "lt", budget), true);
  EXPECT_EQ(add_sign_constraint(constraints, testing::relation_of("2*k <= 0").form, "le", budget), false);
  ASSERT_EQ(constraints.size(), 1u);
  EXPECT_EQ(constraints[0].polynomial, var("s:k"));
  // The contradictory entry stays in the list with no sign allowed, which is what a default
  // SignSet says.
  EXPECT_EQ(constraints[0].signs, SignSet{});
  // Constants are judged, not stored.
  EXPECT_EQ(add_sign_constraint(constraints, testing::relation_of("0 = 0").form, "eq", budget), true);
  // 2 is positive and "eq" allows zero alone, so the answer is false whatever the list holds.
  EXPECT_EQ(add_sign_constraint(constraints, testing::relation_of("2 = 0").form, "eq", budget), false);
  EXPECT_EQ(constraints.size(), 1u);
  // An unknown operator is a failure, which a caller can tell apart from the false of a
  // contradiction.
  EXPECT_EQ(failure_of(add_sign_constraint(constraints, testing::relation_of("k = 0").form, "xy", budget)),
            (MathError{"relation_required", "Choose an equality or order relation."}));
}

// With no `op` the key "operator" is left out altogether, which is how the tests reach the default
// operator of each kind of condition.
nlohmann::json condition(const Expr& left, const Expr& right, std::string_view op = {}) {
  nlohmann::json out = {{"left", wire_write_expr_value(left)}, {"right", wire_write_expr_value(right)}};
  if (!op.empty()) out["operator"] = std::string(op);
  return out;
}

// The name plays no part in the conditions; it identifies the case after filtering and shows that
// the rest of a kept entry survives.
nlohmann::json case_with(nlohmann::json conditions, std::string_view name) {
  return {{"conditions", std::move(conditions)}, {"name", std::string(name)}};
}

// Records written by hand: a missing operator reads as "ne" among the
// definedness conditions and "eq" in a case; a case without conditions is
// kept; constant conditions are judged on the spot.
TEST(CaseFilter, HandWrittenRecords) {
  const Expr k = make_symbol("s:k");
  // The definedness condition reads as k ≠ 0 and so removes the case k = 0. The case k = 1
  // concerns k − 1, a different polynomial, and passes unweighed. 0 = 0 holds and 2 = 0 does not,
  // while k > 0 still shares the sign "positive" with k ≠ 0.
  nlohmann::json record = {
      {"conditions", nlohmann::json::array({condition(k, make_integer(0))})},
      {"cases", nlohmann::json::array({
                    case_with(nlohmann::json::array({condition(k, make_integer(0))}), "k = 0"),
                    case_with(nlohmann::json::array({condition(k, make_integer(1))}), "k = 1"),
                    case_with(nlohmann::json::array({condition(make_integer(0), make_integer(0))}), "0 = 0"),
                    case_with(nlohmann::json::array({condition(make_integer(2), make_integer(0))}), "2 = 0"),
                    case_with(nlohmann::json::array({condition(k, make_integer(0), "gt")}), "k > 0"),
                    {{"name", "none"}},
                })},
  };
  ComputationBudget budget = start_computation_budget();
  ASSERT_TRUE(filter_cases_by_assumptions(record, {}, budget));
  std::vector<std::string> names;
  for (const nlohmann::json& entry : record.at("cases")) names.push_back(entry.at("name").get<std::string>());
  EXPECT_EQ(names, (std::vector<std::string>{"k = 1", "0 = 0", "k > 0", "none"}));
  // The key is written only when assumptions and definedness conditions contradict each other, and
  // k ≠ 0 alone does not.
  EXPECT_FALSE(record.contains("admissibleDomain"));
}

TEST(CaseFilter, RefusalsLeaveTheRecord) {
  // Both sides are present here, but the left one is an object that does not read as an
  // expression; the next record lacks its right side.
  const nlohmann::json unreadable = {{"left", {{"kind", "nothing"}}}, {"right", 0}};
  const nlohmann::json one_side = {{"left", wire_write_expr_value(make_symbol("s:k"))}};
  using Array = std::vector<nlohmann::json>;
  struct Case {
    std::string_view what;
    nlohmann::json record;
    MathError expected;
  };
  const MathError definedness{"invalid_condition", "The definedness condition is invalid."};
  // This message also answers for a record that is not an object at all, as the last row shows.
  const MathError case_condition{"invalid_condition", "The case condition is invalid."};
  // A vector always converts to a JSON array, whereas nested braces that look like key and value
  // pairs would become an object.
  const Case cases[] = {
      {"unreadable definedness condition", {{"conditions", Array{unreadable}}, {"cases", Array{}}}, definedness},
      {"definedness condition without a side", {{"conditions", Array{one_side}}}, definedness},
      // Checked even after an earlier condition ruled the case out.
      {"unreadable case condition",
       {{"cases", Array{case_with(Array{condition(make_integer(2), make_integer(0)), unreadable}, "bad")}}},
       case_condition},
      {"case condition that is not an object", {{"cases", Array{case_with(Array{7}, "bad")}}}, case_condition},
      {"unknown operator",
       {{"cases", Array{case_with(Array{condition(make_symbol("s:k"), make_integer(0), "xy")}, "bad")}}},
       MathError{"relation_required", "Choose an equality or order relation."}},
      {"record that is not an object", nlohmann::json::array(), case_condition},
  };
  for (const Case& c : cases) {
    // The filter works on a copy, so the row keeps the original for the comparison below.
    nlohmann::json record = c.record;
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(failure_of(filter_cases_by_assumptions(record, {}, budget)), c.expected) << c.what;
    EXPECT_EQ(record, c.record) << c.what;
  }

  // An assumption with an operator outside the six.
  AssumptionForm odd = testing::relation_of("k > 0");
  // The operator is replaced after reading, so the form is still that of a valid relation and the
  // operator alone can cause the refusal.
  odd.op = "xy";
  nlohmann::json record = symbolic_cases("k*x = 1");
  const nlohmann::json before = record;
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(failure_of(filter_cases_by_assumptions(record, std::vector<AssumptionForm>{odd}, budget)).code,
            "relation_required");
  EXPECT_EQ(record, before);
}

}  // namespace
}  // namespace kelvra::core::case_filter_test
