/*
 * Runs the solver on equations written as text and compares complete answer records, including the
 * order of the logged row operations. Further tests cover several free unknowns, each kind of
 * refusal with its exact message, and a canceled budget. The small builders below put the expected
 * JSON together by hand.
 */
#include "core/algebra/linear_system.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/testing/relation_forms.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::linear_system_test {
namespace {

using nlohmann::json;
using testing::failure_of;

// The order fixes the matrix columns: x is column 0 and y is column 1 in the expected records.
const std::vector<std::string> kXY = {"s:x", "s:y"};

std::vector<RationalForm> forms_of(const std::vector<std::string_view>& texts) {
  std::vector<RationalForm> forms;
  for (std::string_view text : texts) forms.push_back(testing::relation_of(text).form);
  return forms;
}

// Each call starts a budget of its own, so one case cannot use up what another needs.
MathOutcome<json> solve(const std::vector<std::string_view>& texts) {
  ComputationBudget budget = start_computation_budget();
  return solve_linear_system(forms_of(texts), kXY, false, budget);
}

// A wire rational written out by hand, so that the expected records do not
// go through the writer under test.
json q(std::string_view numerator, std::string_view denominator = "1") {
  return {{"denominator", denominator}, {"numerator", numerator}};
}

json scale(std::size_t row, json value) { return {{"kind", "scale"}, {"row", row}, {"value", std::move(value)}}; }

// Stands for the step in which row gains factor times from.
json add(std::size_t row, std::size_t from, json factor) {
  return {{"factor", std::move(factor)}, {"from", from}, {"kind", "add"}, {"row", row}};
}

// The argument order matters because the array is compared in order: first the row where the pivot
// was found, then the row it is brought up to.
json swap(std::size_t pivot_row, std::size_t current_row) {
  return {{"kind", "swap"}, {"rows", {pivot_row, current_row}}};
}

// The verification sentence is written out instead of taken from the constant, so a change of the
// wording shows up as a failing test.
json affine(json origin, json basis, json parameters, json reduced, json operations) {
  return {{"basis", std::move(basis)},
          {"domain", "real"},
          {"kind", "systemSolutions"},
          {"origin", std::move(origin)},
          {"parameters", std::move(parameters)},
          {"reducedMatrix", std::move(reduced)},
          {"rowOperations", std::move(operations)},
          {"set", "affine"},
          {"unknowns", kXY},
          {"verification", "Every original equation holds identically under this exact parametrisation."}};
}

TEST(LinearSystem, SolutionRecords) {
  struct Case {
    std::string_view name;
    std::vector<std::string_view> equations;
    json expected;
  };
  // In the first case row 1 minus row 0 gives 0 −2 | −2, scaling by −1/2 gives 0 1 | 1, and row 0
  // minus row 1 gives 1 0 | 2. In the zero row case 3y = 2x is the row −2 3 | 0; adding 2 times 1
  // 0 | 1/2 makes it 0 3 | 1, which is swapped above the zero row and scaled to 0 1 | 1/3.
  const Case cases[] = {
      // Every pivot is scaled, also a pivot that is already 1, and rows above
      // the pivot are cleared too.
      {"unique point",
       {"x + y = 3", "x - y = 1"},
       affine({q("2"), q("1")}, json::array(), json::array(), {{q("1"), q("0"), q("2")}, {q("0"), q("1"), q("1")}},
              {scale(0, q("1")), add(1, 0, q("-1")), scale(1, q("-1", "2")), add(0, 1, q("-1"))})},
      {"the pivot of column 0 lies below",
       {"y = 1", "x + y = 2"},
       affine({q("1"), q("1")}, json::array(), json::array(), {{q("1"), q("0"), q("1")}, {q("0"), q("1"), q("1")}},
              {swap(1, 0), scale(0, q("1")), scale(1, q("1")), add(0, 1, q("-1"))})},
      {"one free parameter",
       {"x + y = 1"},
       affine({q("1"), q("0")}, {{q("-1"), q("1")}}, {{{"id", "result:parameter:0"}, {"name", "s_1"}}},
              {{q("1"), q("1"), q("1")}}, {scale(0, q("1"))})},
      // An equation without terms is a zero row: no pivot, no operation.
      {"a zero row",
       {"x = x", "2x = 1", "3y = 2x"},
       affine({q("1", "2"), q("1", "3")}, json::array(), json::array(),
              {{q("1"), q("0"), q("1", "2")}, {q("0"), q("1"), q("1", "3")}, {q("0"), q("0"), q("0")}},
              {swap(1, 0), scale(0, q("1", "2")), add(2, 0, q("2")), swap(2, 1), scale(1, q("1", "3"))})},
      {"the contradiction",
       {"x + y = 1", "x + y = 2"},
       {{"basis", json::array()},
        {"contradiction", {q("0"), q("0"), q("1")}},
        {"domain", "real"},
        {"kind", "systemSolutions"},
        {"origin", json::array()},
        {"parameters", json::array()},
        {"reducedMatrix", {{q("1"), q("1"), q("1")}, {q("0"), q("0"), q("1")}}},
        {"rowOperations", {scale(0, q("1")), add(1, 0, q("-1"))}},
        {"set", "empty"},
        {"unknowns", kXY}}},
  };
  for (const Case& c : cases) {
    auto answer = solve(c.equations);
    ASSERT_TRUE(answer) << c.name << ": " << answer.error();
    // Comparing the dumped text also catches surplus keys, such as a verification entry in the
    // contradictory record.
    EXPECT_EQ(answer->dump(), c.expected.dump()) << c.name;
  }
}

// Two free columns in three unknowns, with fractional pivots: every basis
// direction and the origin satisfy the equations as given, and the domain
// flag only names the domain.
TEST(LinearSystem, SeveralParametersInColumnOrder) {
  const std::vector<std::string> xyz = {"s:x", "s:y", "s:z"};
  ComputationBudget budget = start_computation_budget();
  auto answer = solve_linear_system(forms_of({"x/2 + y/3 - z = 1"}), xyz, true, budget);
  ASSERT_TRUE(answer) << answer.error();
  // The row 1/2, 1/3, −1 | 1 is scaled by 2 to 1, 2/3, −2 | 2, so x = 2 when y and z are zero.
  EXPECT_EQ(answer->at("origin").dump(), json({q("2"), q("0"), q("0")}).dump());
  // The first direction belongs to y and the second to z; their x entries are the negated
  // coefficients 2/3 and −2.
  EXPECT_EQ(answer->at("basis").dump(),
            json({{q("-2", "3"), q("1"), q("0")}, {q("2"), q("0"), q("1")}}).dump());
  EXPECT_EQ(answer->at("parameters").dump(),
            json({{{"id", "result:parameter:0"}, {"name", "s_1"}}, {{"id", "result:parameter:1"}, {"name", "s_2"}}})
                .dump());
  EXPECT_EQ(answer->at("domain"), "complex");
}

TEST(LinearSystem, Refusals) {
  const MathError selection{"needs_context", "Select equations and their ordered unknowns."};
  const MathError size{"computation_limit", "A linear system admits eight equations and eight unknowns."};
  const MathError affine_terms{"linear_system_required", "Every selected equation must be affine in the unknowns."};
  const MathError constant_denominator{"linear_system_required",
                                       "The system needs affine equations with rational coefficients."};
  const MathError foreign{"needs_context",
                          "Give remaining coefficients exact values or include the symbol among the unknowns."};
  const MathError restriction{"system_domain_unavailable",
                              "Supply values for denominator restrictions before solving this linear system."};

  // A denominator that is not constant and carries no condition: the forms
  // the reader makes always record such a denominator as a condition.
  RationalForm over_x = testing::relation_of("x = 1").form;
  // The conditions of the form stay empty, so the test for conditions lets it through and the test
  // for a constant denominator is the one that refuses.
  over_x.denominator = polynomial_from_symbol("s:y");

  // One more than the limit, used with a single equation, so that the limit on unknowns is tested
  // apart from the limit on equations.
  const std::vector<std::string> nine_unknowns = {"s:a", "s:b", "s:c", "s:d", "s:f", "s:g", "s:h", "s:k", "s:m"};
  struct Case {
    std::string_view name;
    std::vector<RationalForm> equations;
    std::vector<std::string> unknowns;
    MathError expected;
  };
  // Some cases could be refused in more than one way and pin which answer wins. In a·x² the square
  // outweighs the foreign letter. In x + a·y = b the expected text needs the term a·y to be
  // reached before the lone b, which would give the shorter refusal; the name c shows that the
  // second equation is searched too.
  const Case cases[] = {
      {"no equation", {}, kXY, selection},
      {"no unknown", forms_of({"x = 1"}), {}, selection},
      {"nine equations", std::vector<RationalForm>(9, testing::relation_of("x = 1").form), kXY, size},
      {"nine unknowns", forms_of({"a = 1"}), nine_unknowns, size},
      {"an unknown twice", forms_of({"x = 1"}), {"s:x", "s:x"}, {"invalid_unknowns", "Select each unknown once."}},
      {"a product of unknowns", forms_of({"x*y = 1"}), kXY, affine_terms},
      {"a square", forms_of({"x + y = 3", "x^2 = 1"}), kXY, affine_terms},
      {"a letter not among the unknowns", forms_of({"x + a = 1"}), {"s:x"}, foreign},
      // Affine once the letters are numbers: every letter of the selection is named.
      {"a letter times an unknown", forms_of({"x + a*y = b", "x - y = c"}), kXY,
       {"needs_context", "Symbols other than the unknowns are not supported here: a, b, c. Give them exact values or "
                         "include them among the unknowns."}},
      {"a letter times the only unknown", forms_of({"a*x = 1"}), {"s:x"},
       {"needs_context", "Symbols other than the unknowns are not supported here: a. Give them exact values or "
                         "include them among the unknowns."}},
      {"a letter times a square", forms_of({"a*x^2 = 1"}), {"s:x"}, affine_terms},
      {"a definedness condition", forms_of({"x + y = 3", "1/x = 2"}), kXY, restriction},
      {"a denominator that is not constant", {over_x}, kXY, constant_denominator},
  };
  for (const Case& c : cases) {
    // A new budget for each case keeps the refusals independent of the order of the table.
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(failure_of(solve_linear_system(c.equations, c.unknowns, false, budget)), c.expected) << c.name;
  }
}

TEST(LinearSystem, CanceledBudgetIsPassedOn) {
  ComputationBudget canceled = start_computation_budget();
  // The flag is set before the call and the selection itself is valid, so the refusal comes from
  // the first budget check, made while the first row is built.
  canceled.cancel_flag->store(true);
  EXPECT_EQ(failure_of(solve_linear_system(forms_of({"x + y = 3", "x - y = 1"}), kXY, false, canceled)).code,
            "canceled");
}

}  // namespace
}  // namespace kelvra::core::linear_system_test
