/*
 * Runs data_evaluate_operation over small in-memory tables and checks the JSON answer, the refusal
 * codes and texts, and the operations charged. AnalysisFixture supplies a four-row table and a run
 * helper that starts a new budget per call; tests that need other rows, another specification or
 * sight of the budget call the function directly. Taken together, the refusals fix the order of
 * the checks: schema and row charge each come before the recipe's shape, which comes before the
 * filter, then the operation name.
 */
#include "core/data/analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/testing/data_fixtures.h"

namespace kelvra::core::data::analysis_test {
namespace {

using nlohmann::json;

struct AnalysisFixture {
  // Must stay declared before rows: members are initialised in declaration order, and the
  // initialiser of rows reads the specification.
  DataSpecification specification = test_support::data_analysis_specification();
  // The heights are the point of these rows: 1, missing, invalid and 4, so one column gives a
  // filter a usable, an absent and an unreadable operand. Pets alternate cat and dog, which splits
  // the table two and two.
  std::vector<Row> rows = test_support::data_rows_of(
      specification, {{"1", "cat", "true", "a"}, {"", "dog", "false", "b"}, {"x", "cat", "true", "c"},
                      {"4", "dog", "false", "d"}});

  // The budget is local, so charges never add up across calls, and a caller cannot see what was
  // charged.
  MathOutcome<json> run(std::string_view operation, const json& arguments) {
    ComputationBudget budget = start_computation_budget();
    return data_evaluate_operation(specification, rows, operation, arguments, budget);
  }
};

// The operand travels as text inside a typed value, not as a JSON number, and the comparison is
// strict: a height equal to the value does not pass.
json height_above(const char* value) {
  return {{"kind", "compare"},
          {"columnId", "height"},
          {"typedValue", {{"kind", "numeric"}, {"value", value}}},
          {"op", "gt"}};
}

TEST(DataEvaluateOperation, WrapsTheAnswerWithProfileRecipeAndCounts) {
  AnalysisFixture fixture;
  const json pet_is_cat = {{"kind", "inCategories"}, {"columnId", "pet"}, {"categoryIds", {"cat"}}};
  const json not_invalid_height = {{"kind", "not"}, {"term", {{"kind", "isInvalid"}, {"columnId", "height"}}}};
  struct Case {
    json arguments;
    json counts;
  };
  // In each case included, false and unknown add up to the four rows. An absent recipe and a null
  // filter must count alike, with all rows included; the pet filter keeps rows one and three.
  const Case cases[] = {
      {json::object(), {{"totalRows", 4}, {"filterIncluded", 4}, {"filterFalse", 0}, {"filterUnknown", 0}}},
      {{{"recipe", {{"filter", nullptr}}}},
       {{"totalRows", 4}, {"filterIncluded", 4}, {"filterFalse", 0}, {"filterUnknown", 0}}},
      {{{"recipe", {{"filter", pet_is_cat}, {"missing", "requireComplete"}}}},
       {{"totalRows", 4}, {"filterIncluded", 2}, {"filterFalse", 2}, {"filterUnknown", 0}}},
      // The first term rejects the invalid height, so no row is invalid; the
      // missing height is unknown.
      {{{"recipe", {{"filter", {{"kind", "all"}, {"terms", {not_invalid_height, height_above("0")}}}}}}},
       {{"totalRows", 4}, {"filterIncluded", 2}, {"filterFalse", 1}, {"filterUnknown", 1}}},
  };
  for (const auto& [arguments, counts] : cases) {
    auto answer = fixture.run("data_quality", arguments);
    ASSERT_TRUE(answer.has_value()) << arguments.dump() << ": " << answer.error().message;
    EXPECT_EQ((*answer)["counts"], counts) << arguments.dump();
    EXPECT_EQ((*answer)["profile"], json({{"id", "finite-data-v1"}, {"version", 1}}));
  }
  // With no recipe given, the answer still carries all six recipe keys, each null, so a reader
  // need not test for their presence.
  auto bare = fixture.run("data_quality", json::object());
  const json six_nulls = {{"filter", nullptr},  {"missing", nullptr}, {"selectedColumns", nullptr},
                          {"groupBy", nullptr}, {"binning", nullptr}, {"comparison", nullptr}};
  EXPECT_EQ(bare.value()["recipe"], six_nulls);
  // The last three values have unrelated shapes (an object, a text, a number) on purpose:
  // data_quality must hand them back unchanged rather than refuse them.
  const json echoed = {{"filter", nullptr},      {"missing", "excludeWithCounts"}, {"selectedColumns", {"pet"}},
                       {"groupBy", {{"a", 1}}}, {"binning", "any"},               {"comparison", 2}};
  auto kept = fixture.run("data_quality", {{"recipe", echoed}});
  EXPECT_EQ(kept.value()["recipe"], echoed);
}

// Several cases are wrong in two ways at once; the code that comes back shows which check ran
// first. Reordering the checks in the evaluator would change these answers even though each input
// would still be refused.
TEST(DataEvaluateOperation, RefusesInOrder) {
  AnalysisFixture fixture;
  // Forty unreadable heights exceed the 32 row ids the message lists, so the case also covers the
  // cut-off. The readable row added after them must not be named.
  std::vector<std::vector<std::string>> forty(40, {"x", "cat", "true", "n"});
  forty.push_back({"1", "dog", "true", "n"});
  const std::vector<Row> invalid_rows = test_support::data_rows_of(fixture.specification, forty);
  std::string first_32;
  // Row ids count from zero, so the list runs from S:row:0 to S:row:31, with a separator before
  // each id but the first.
  for (int index = 0; index < 32; ++index) first_32 += (index > 0 ? ", S:row:" : "S:row:") + std::to_string(index);
  struct Case {
    const char* operation;
    json arguments;
    const std::vector<Row>* rows;
    const char* code;
    std::string message;
  };
  const Case cases[] = {
      {"data_quality", {{"recipe", nullptr}}, &fixture.rows, "invalid_recipe", "Supply a supported Data recipe."},
      {"data_quality", {{"recipe", json::array()}}, &fixture.rows, "invalid_recipe", "Supply a supported Data recipe."},
      {"data_quality", {{"recipe", {{"sort", 1}}}}, &fixture.rows, "invalid_recipe", "Supply a supported Data recipe."},
      {"data_quality", {{"recipe", {{"missing", "ExcludeWithCounts"}}}}, &fixture.rows, "invalid_recipe",
       "Choose a missing-value policy."},
      {"no_such_analysis", {{"recipe", 3}}, &fixture.rows, "invalid_recipe", "Supply a supported Data recipe."},
      {"no_such_analysis", json::object(), &fixture.rows, "unavailable_operation", "Choose a supported data analysis."},
      {"data_model_comparison", json::object(), &fixture.rows, "unavailable_operation",
       "Choose a supported data analysis."},
      {"no_such_analysis", {{"recipe", {{"filter", {{"kind", "nor"}}}}}}, &fixture.rows, "invalid_filter",
       "Unknown filter form."},
      {"data_quality", {{"recipe", {{"filter", height_above("0")}}}}, &invalid_rows, "invalid_filter_value",
       "Correct or explicitly exclude invalid filter operands in rows " + first_32 + "."},
  };
  for (const auto& [operation, arguments, rows, code, message] : cases) {
    ComputationBudget budget = start_computation_budget();
    auto answer = data_evaluate_operation(fixture.specification, *rows, operation, arguments, budget);
    ASSERT_FALSE(answer.has_value()) << arguments.dump();
    EXPECT_EQ(answer.error().code, code) << arguments.dump();
    EXPECT_EQ(answer.error().message, message) << arguments.dump();
  }

  // A copy, so the fixture's own specification keeps its distinct column ids.
  DataSpecification unnamed = fixture.specification;
  unnamed.columns.push_back(unnamed.columns.front());  // a repeated column id
  ComputationBudget budget = start_computation_budget();
  // The recipe is malformed as well, so getting the schema code proves the schema is checked
  // earlier.
  auto refused = data_evaluate_operation(unnamed, fixture.rows, "data_quality", {{"recipe", 3}}, budget);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "invalid_data_schema");
}

TEST(DataEvaluateOperation, ChargesTheRowsBeforeTheRecipe) {
  AnalysisFixture fixture;
  ComputationBudget budget = start_computation_budget();
  budget.data_operations = kBudgetDataOperationLimit - 3;  // four rows take it over
  // The count starts at the limit less 3, and 4 rows bring it to the limit plus 1. Recipe 3 would
  // be refused as invalid_recipe if it were read before that charge.
  auto answer = data_evaluate_operation(fixture.specification, fixture.rows, "data_quality", {{"recipe", 3}}, budget);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, "computation_limit");
  EXPECT_EQ(answer.error().message, "Data calculation reached one million operations.");
}

TEST(DataEvaluateOperation, WideFilterOverTheLargestDatasetFitsTheBudget) {
  const DataSpecification specification = test_support::data_analysis_specification();
  const std::vector<Row> rows =
      test_support::data_rows_of(specification, std::vector<std::vector<std::string>>(10'000, {"5", "cat", "true", "n"}));
  // 64 objects: an "all" of seven "all"s of eight comparisons.
  const json leaf = height_above("1");
  // Building the terms from a vector makes them a JSON array of copies. The nodes come to 1 outer
  // group, 7 inner groups and 7 * 8 = 56 comparisons, 64 in all.
  json group = {{"kind", "all"}, {"terms", std::vector<json>(8, leaf)}};
  json filter = {{"kind", "all"}, {"terms", std::vector<json>(7, group)}};
  ComputationBudget budget = start_computation_budget();
  auto answer = data_evaluate_operation(specification, rows, "data_rows", {{"recipe", {{"filter", filter}}}}, budget);
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ((*answer)["total"], 10'000);
  // One operation per row, then one per filter node per row: 10,000 + 64 * 10,000 = 650,000, under
  // the million allowed. The check is exact, so a change in how filters are charged shows here.
  EXPECT_EQ(budget.data_operations, 10'000u + 640'000u);
}

}  // namespace
}  // namespace kelvra::core::data::analysis_test
