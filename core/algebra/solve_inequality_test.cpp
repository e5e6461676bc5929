/*
 * Runs the inequality solver on relations in x with optional assumptions and checks the intervals
 * it answers, their LaTeX notation, one whole record and the refusals. Small helpers assemble the
 * expected JSON as text, from a number up to an interval, and solve reads the relation texts and
 * supplies a fresh budget. Because the intervals are compared as dumped text, their order and the
 * key order count. The refusals cover degree, foreign symbols, the number of critical points, an
 * unknown operator and cancellation.
 */
#include "core/algebra/solve_inequality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/testing/relation_forms.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::solve_inequality_test {
namespace {

using testing::failure_of;
using testing::relation_of;

// Assumptions are read by the same function as the relation, so an assumption too brings its own
// denominator and conditions into the chart.
MathOutcome<nlohmann::json> solve(std::string_view relation, const std::vector<std::string_view>& assumptions = {}) {
  const RelationSet read = relation_of(relation);
  std::vector<AssumptionForm> forms;
  for (std::string_view assumption : assumptions) forms.push_back(relation_of(assumption));
  ComputationBudget budget = start_computation_budget();
  return solve_inequality_by_signs(read.form, read.op, "s:x", forms, budget);
}

// An integer as a fraction over 1, with the keys in the sorted order of the dump.
std::string number(std::string_view integer) {
  return R"({"denominator":"1","numerator":")" + std::string(integer) + R"("})";
}
std::string rational(std::string_view integer) {
  return R"({"kind":"rational","value":)" + number(integer) + "}";
}
// A root of x² + b·x + c.
std::string root(std::string_view b, std::string_view c, std::string_view branch) {
  // The leading coefficient is fixed at 1, so root("0", "-2", "plus") is the positive root of x² −
  // 2, that is √2.
  return R"({"a":)" + number("1") + R"(,"b":)" + number(b) + R"(,"branch":")" + std::string(branch) +
         R"(","c":)" + number(c) + R"(,"kind":"quadraticRoot"})";
}
// An end without a bound is the bare JSON null, not a quoted string, and the tests pair it with an
// open end.
const std::string kUnbounded = "null";
// Both bounds are pasted in as finished JSON, so they must come from the helpers above or be
// kUnbounded.
std::string interval(const std::string& lower, bool lower_closed, const std::string& upper, bool upper_closed) {
  return R"({"lower":)" + lower + R"(,"lowerClosed":)" + (lower_closed ? "true" : "false") + R"(,"upper":)" +
         upper + R"(,"upperClosed":)" + (upper_closed ? "true" : "false") + "}";
}

TEST(SolveInequality, SolutionSets) {
  // The root formula is expected with its numbers filled in but not simplified: a = 1, b = 0, c =
  // −2.
  const std::string minus_sqrt2 = R"(\frac{-(0) - \sqrt{(0)^2-4(1)(-2)}}{2(1)})";
  const std::string plus_sqrt2 = R"(\frac{-(0) + \sqrt{(0)^2-4(1)(-2)}}{2(1)})";
  struct Case {
    std::string_view relation;
    std::vector<std::string_view> assumptions;
    // The intervals are listed without the surrounding brackets, so an empty string stands for an
    // empty list; the comparison adds the brackets.
    std::string intervals;
    std::string notation;
  };
  // Strict and non-strict relations are paired to show the handling of cut points: x² < 0 is
  // empty, while x² ≤ 0 keeps the single point 0. In the last case the points are −√2, 0, 1 and
  // √2. The piece (0, 1) joins the included 0, x ≠ 1 splits the set at 1, and √2 closes the right
  // end.
  const Case cases[] = {
      {"x^2 < 1", {}, interval(rational("-1"), false, rational("1"), false), "(-1, 1)"},
      {"x^2 >= 1",
       {},
       interval(kUnbounded, false, rational("-1"), true) + "," + interval(rational("1"), true, kUnbounded, false),
       R"((-\infty, -1] \cup [1, \infty))"},
      // 0 comes from the denominator and fails its own test.
      {"1/x > 0", {}, interval(rational("0"), false, kUnbounded, false), R"((0, \infty))"},
      {"x \\ne 2",
       {},
       interval(kUnbounded, false, rational("2"), false) + "," + interval(rational("2"), false, kUnbounded, false),
       R"((-\infty, 2) \cup (2, \infty))"},
      // The included point 1 fuses both sides into the whole line.
      {"(x - 1)^2 >= 0", {}, interval(kUnbounded, false, kUnbounded, false), R"((-\infty, \infty))"},
      {"x^2 + 1 > 0", {}, interval(kUnbounded, false, kUnbounded, false), R"((-\infty, \infty))"},
      {"x^2 < 0", {}, "", R"(\varnothing)"},
      {"x^2 <= 0", {}, interval(rational("0"), true, rational("0"), true), R"(\{0\})"},
      // x/x − 1 has the numerator 0 but stays undefined at 0.
      {"x/x >= 1",
       {},
       interval(kUnbounded, false, rational("0"), false) + "," + interval(rational("0"), false, kUnbounded, false),
       R"((-\infty, 0) \cup (0, \infty))"},
      {"x^2 > 2",
       {},
       interval(kUnbounded, false, root("0", "-2", "minus"), false) + "," +
           interval(root("0", "-2", "plus"), false, kUnbounded, false),
       R"((-\infty, )" + minus_sqrt2 + R"() \cup ()" + plus_sqrt2 + R"(, \infty))"},
      {"x^2 = 2",
       {},
       interval(root("0", "-2", "minus"), true, root("0", "-2", "minus"), true) + "," +
           interval(root("0", "-2", "plus"), true, root("0", "-2", "plus"), true),
       R"(\{)" + minus_sqrt2 + R"(\} \cup \{)" + plus_sqrt2 + R"(\})"},
      // The assumption's root 0 is a critical point too.
      {"x^2 - 4 >= 0", {"x > 0"}, interval(rational("2"), true, kUnbounded, false), R"([2, \infty))"},
      {"x^2 = 4", {"x > 0"}, interval(rational("2"), true, rational("2"), true), R"(\{2\})"},
      {"x^2 <= 2", {"x >= 0", "x \\ne 1"},
       interval(rational("0"), true, rational("1"), false) + "," +
           interval(rational("1"), false, root("0", "-2", "plus"), true),
       R"([0, 1) \cup (1, )" + plus_sqrt2 + "]"},
  };
  for (const Case& c : cases) {
    auto answer = solve(c.relation, c.assumptions);
    ASSERT_TRUE(answer) << c.relation << ": " << answer.error();
    EXPECT_EQ(answer->at("intervals").dump(), "[" + c.intervals + "]") << c.relation;
    // The notation is compared as a string value and not as a dump, so its backslashes are single
    // here, unlike in the record below.
    EXPECT_EQ(answer->at("notation"), c.notation) << c.relation;
  }
}

// The whole record: the relation's conditions are listed, an assumption's
// are not.
TEST(SolveInequality, Record) {
  // The assumption 1/x > −1 holds for x < −1 and for x > 0, while the relation needs x > 1. The
  // points −1, 0 and 1 therefore leave just (1, ∞), with 1 excluded because the relation is
  // undefined there.
  auto answer = solve("1/(x - 1) >= 0", {"1/x > -1"});
  ASSERT_TRUE(answer) << answer.error();
  // This is x − 1 ≠ 0, from the relation's denominator. The assumption's x ≠ 0 shapes the chart
  // but must not appear in the list.
  const std::string condition =
      R"({"left":{"kind":"add","terms":[{"id":"s:x","kind":"symbol"},)"
      R"({"kind":"rational","value":{"denominator":"1","numerator":"-1"}}]},"notation":"x + -1 \\ne 0",)"
      R"("operator":"ne","right":{"kind":"rational","value":{"denominator":"1","numerator":"0"}}})";
  EXPECT_EQ(answer->dump(), R"({"conditions":[)" + condition + R"(],"intervals":[)" +
                                interval(rational("1"), false, kUnbounded, false) +
                                R"(],"kind":"intervals","method":"exactSignDecomposition",)"
                                R"json("notation":"(1, \\infty)","targetSymbolId":"s:x"})json");
}

TEST(SolveInequality, Refusals) {
  const MathError degree{"degree_unavailable", "Sign analysis admits degree at most two in the target."};
  // The degree limit covers the assumptions as well: in the next check the relation is linear and
  // x³ < 8 alone causes the refusal.
  EXPECT_EQ(failure_of(solve("x^3 > 1")), degree);
  EXPECT_EQ(failure_of(solve("x > 1", {"x^3 < 8"})), degree);
  EXPECT_EQ(failure_of(solve("x > k")).code, "needs_context");

  // x > 0 and x ≠ 1, …, x ≠ n: n + 1 critical points; sixteen are solved,
  // seventeen refused.
  std::vector<std::string> texts;
  // All the strings are stored before views of them are taken, since a growing vector may move its
  // strings and leave the views dangling.
  for (int n = 1; n <= 16; ++n) texts.push_back("x \\ne " + std::to_string(n));
  // Leaves out x ≠ 16. The points are then 0, 1, …, 15, exactly sixteen.
  std::vector<std::string_view> assumptions(texts.begin(), texts.end() - 1);
  auto sixteen = solve("x > 0", assumptions);
  ASSERT_TRUE(sixteen) << sixteen.error();
  // The points 1 to 15 split (0, ∞) into sixteen open pieces: (0, 1) up to (14, 15), and (15, ∞).
  EXPECT_EQ(sixteen->at("intervals").size(), 16u);
  // Adds 16 as the seventeenth point, one past the limit.
  assumptions.push_back(texts.back());
  EXPECT_EQ(failure_of(solve("x > 0", assumptions)),
            (MathError{"computation_limit", "The sign decomposition exceeds sixteen critical points."}));

  // An operator outside the six is refused when it is tested: the relation
  // holds at the sample, so the assumption after it is read.
  const RelationSet relation = relation_of("x > 0");
  AssumptionForm odd = relation_of("x < 5");
  // Only the operator is changed; the form of x < 5 stays valid, so the points 0 and 5 are found
  // before the refusal. The relation fails below 0 and at 0, which makes the sample from (0, 5)
  // the first to reach this entry.
  odd.op = "lte";
  ComputationBudget budget = start_computation_budget();
  // The braces make a span of one element over `odd`, without a vector.
  EXPECT_EQ(failure_of(solve_inequality_by_signs(relation.form, relation.op, "s:x", {&odd, 1}, budget)),
            (MathError{"relation_required", "Choose an equality or order relation."}));

  ComputationBudget canceled = start_computation_budget();
  // The flag is already up when solving starts, so the solver has to report "canceled" rather than
  // an answer.
  canceled.cancel_flag->store(true);
  EXPECT_EQ(failure_of(solve_inequality_by_signs(relation_of("x^2 < 2").form, "lt", "s:x", {}, canceled)).code,
            "canceled");
}

}  // namespace
}  // namespace kelvra::core::solve_inequality_test
