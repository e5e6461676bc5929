/*
 * Checks both analyses by operation name through `data_evaluate_operation`, so argument reading
 * and the recipe are exercised along with the grouping and pairing. Records are short arrays of
 * text that a helper widens to the fixture's columns and turns into rows. Successful answers are
 * compared through a compact digest plus a few full members, and refusals through tables that pair
 * a request with its exact code and message.
 */
#include "core/data/groups.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/testing/data_fixtures.h"

namespace kelvra::core::data::groups_test {
namespace {

using nlohmann::json;

// The fixture's investigation with the pets declared dog, cat and a second
// numeric column "weight".
DataSpecification groups_specification() {
  // Dog is declared before cat on purpose for the order tests: answers list cat first, which shows
  // that key order decides and not declaration order.
  DataSpecification specification = test_support::data_analysis_specification();
  specification.columns[1].category_levels = {{"dog", "Dog"}, {"cat", "Cat"}};
  specification.columns.push_back(test_support::data_column("weight", ColumnKind::Numeric));
  return specification;
}

// Records of (height, pet, indoor, weight).
MathOutcome<json> two_column_analysis(std::string_view operation,
                                      const std::vector<std::array<std::string, 4>>& records, const json& arguments,
                                      const DataSpecification& specification = groups_specification()) {
  // The "n" fills the fourth column, which the records leave out, and weight goes last because its
  // column was appended last. The field order must follow the specification's column order.
  std::vector<std::vector<std::string>> fields;
  for (const auto& [height, pet, indoor, weight] : records) fields.push_back({height, pet, indoor, "n", weight});
  const std::vector<Row> rows = test_support::data_rows_of(specification, fields);
  // Each call starts a fresh budget, so the cost of one case cannot make a later one fail.
  ComputationBudget budget = start_computation_budget();
  return data_evaluate_operation(specification, rows, operation, arguments, budget);
}

// A null `include_missing` leaves the key out altogether, which is how the absent-policy case is
// written.
json group_arguments(const char* group_column, json include_missing) {
  json arguments = {{"groupColumnId", group_column}, {"columnId", "height"}};
  if (!include_missing.is_null()) arguments["includeMissingGroup"] = std::move(include_missing);
  return arguments;
}

// Each group as (key, rows, n of its summary).
json group_digest(const json& answer) {
  // The key and row count come from the grouping walk and n from the summary, so one comparison
  // checks that a group's measured cells reached its statistics.
  json digest = json::array();
  for (const json& group : answer["groups"]) digest.push_back({group["key"], group["rows"], group["summary"]["n"]});
  return digest;
}

// The message is compared as well as the code because different refusals can share a code: both
// missing column arguments give `invalid_analysis`.
struct RefusalCase {
  std::vector<std::array<std::string, 4>> records;
  json arguments;
  const char* code;
  const char* message;
};

// The assertion leaves the helper at the first request that unexpectedly succeeds, since reading
// `error()` on a success would be invalid; the remaining cases are then not run.
void expect_refusals(std::string_view operation, const std::vector<RefusalCase>& cases) {
  for (const auto& [records, arguments, code, message] : cases) {
    auto refused = two_column_analysis(operation, records, arguments);
    ASSERT_FALSE(refused.has_value()) << arguments.dump();
    EXPECT_EQ(refused.error().code, code) << arguments.dump();
    EXPECT_EQ(refused.error().message, message) << arguments.dump();
  }
}

TEST(DataGroupSummary, GroupsInKeyOrderWithTheirSummaries) {
  // Two dogs and three blank pets, no cat. By indoor the same rows split into one false, three
  // true and one blank, so one data set serves both kinds of grouping column.
  const std::vector<std::array<std::string, 4>> dogs_and_strays = {
      {"1", "dog", "true", "1"}, {"3", "dog", "false", "1"}, {"5", "", "", "1"}, {"7", "", "true", "1"},
      {"9", "", "true", "1"}};
  struct Case {
    json arguments;
    json digest;
    std::size_t excluded;
  };
  // With the policy off, the three blank pets move from a group to the excluded count. The last
  // case starts at offset 1 and so drops the empty cat group.
  const Case cases[] = {
      {group_arguments("pet", false), {{"c:cat", 0, 0}, {"c:dog", 2, 2}}, 3},
      {group_arguments("pet", true), {{"c:cat", 0, 0}, {"c:dog", 2, 2}, {"missing", 3, 3}}, 0},
      {group_arguments("indoor", true), {{"b:false", 1, 1}, {"b:true", 3, 3}, {"missing", 1, 1}}, 0},
      {[] {
         json arguments = group_arguments("pet", true);
         arguments["offset"] = 1;
         return arguments;
       }(),
       {{"c:dog", 2, 2}, {"missing", 3, 3}},
       0},
  };
  for (const auto& [arguments, digest, excluded] : cases) {
    auto answer = two_column_analysis("data_group_summary", dogs_and_strays, arguments);
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(group_digest(*answer), digest) << arguments.dump();
    EXPECT_EQ((*answer)["excludedMissingKeys"], excluded) << arguments.dump();
  }
  auto answer = two_column_analysis("data_group_summary", dogs_and_strays, group_arguments("pet", true));
  // Index 1 is dog, because the cat group comes first even without rows. Heights 1 and 3 give the
  // mean of 2 expected below.
  const json& dogs = (*answer)["groups"][1];
  EXPECT_EQ(dogs["summary"]["mean"], test_support::data_wire_rational("2"));
  // These counts belong to the group, hence 2 rows, while the answer's outer counts below report
  // all 5.
  EXPECT_EQ(dogs["summary"]["counts"],
            json({{"totalRows", 2}, {"filterIncluded", 2}, {"filterFalse", 0}, {"filterUnknown", 0},
                  {"contributing", 2}, {"missing", 0}, {"invalid", 0}}));
  EXPECT_EQ(dogs["rowIds"], json({"S:row:0", "S:row:1"}));
  EXPECT_EQ((*answer)["groups"][2]["value"], json({{"kind", "missing"}, {"reason", "blank"}}));
  EXPECT_EQ((*answer)["totalGroups"], 3);
  EXPECT_EQ((*answer)["counts"]["totalRows"], 5);

  // A level no declaration names (rows from no checked dataset) keys a
  // group of its own, between the declared ones, as any other key does.
  const DataSpecification specification = groups_specification();
  std::vector<Row> rows =
      test_support::data_rows_of(specification, {{"1", "dog", "true", "n", "1"}, {"2", "cat", "true", "n", "1"}});
  // The cell is overwritten after the rows are built because an undeclared level in the text, like
  // emu in the refusal test, becomes an invalid cell. The row was a cat before, so the cat group
  // drops to zero.
  rows[1].cells["pet"].value = cell_value::Categorical{"cow"};
  ComputationBudget budget = start_computation_budget();
  auto undeclared =
      data_evaluate_operation(specification, rows, "data_group_summary", group_arguments("pet", false), budget);
  ASSERT_TRUE(undeclared.has_value()) << undeclared.error().message;
  EXPECT_EQ(group_digest(*undeclared), json({{"c:cat", 0, 0}, {"c:cow", 1, 1}, {"c:dog", 1, 1}}));
}

TEST(DataGroupSummary, RefusesInOrder) {
  // The cases follow the order of the checks, each getting further than the ones before: the two
  // column arguments, the grouping kind, the policy, an invalid key, and last the measured
  // column's kind and its missing values.
  expect_refusals("data_group_summary", {
      {{{"1", "dog", "true", "1"}}, {{"columnId", "height"}}, "invalid_analysis", "Choose groupColumnId."},
      {{{"1", "dog", "true", "1"}}, {{"groupColumnId", "pet"}}, "invalid_analysis", "Choose columnId."},
      {{{"1", "dog", "true", "1"}}, group_arguments("weight", true), "categorical_column_required",
       "Choose a categorical or Boolean grouping column."},
      {{{"1", "dog", "true", "1"}}, group_arguments("pet", nullptr), "group_policy_required",
       "Choose whether to include a missing-key group."},
      {{{"1", "dog", "true", "1"}}, group_arguments("pet", "yes"), "group_policy_required",
       "Choose whether to include a missing-key group."},
      {{{"1", "dog", "true", "1"}, {"1", "emu", "true", "1"}}, group_arguments("pet", true), "invalid_group",
       "Correct or exclude invalid group keys."},
      {{{"1", "dog", "true", "1"}}, {{"groupColumnId", "indoor"}, {"columnId", "pet"}, {"includeMissingGroup", true}},
       "numeric_column_required", "Choose a numeric column."},
      {{{"", "dog", "true", "1"}}, group_arguments("pet", true), "missing_policy_required",
       "Column height has 1 missing values. Choose whether this analysis excludes them."},
  });
  // No levels and no rows: no group is summarised, so a categorical
  // measured column is never refused.
  DataSpecification levelless = groups_specification();
  // Clearing the levels removes the seeded groups, which would otherwise be summarised even
  // without rows and so refuse the measured column.
  levelless.columns[1].category_levels.clear();
  auto empty = two_column_analysis(
      "data_group_summary", {}, {{"groupColumnId", "pet"}, {"columnId", "note"}, {"includeMissingGroup", false}},
      levelless);
  ASSERT_TRUE(empty.has_value()) << empty.error().message;
  EXPECT_EQ((*empty)["totalGroups"], 0);
  EXPECT_EQ((*empty)["groups"], json::array());
}

TEST(DataPairs, PointsRowByRow) {
  std::vector<std::array<std::string, 4>> complete;
  // 300 points overfill the window of 256, and the y of 1/2 shows that values travel as exact
  // fractions.
  for (int index = 0; index < 300; ++index) complete.push_back({std::to_string(index), "dog", "true", "1/2"});
  const json pairs = {{"xColumnId", "height"}, {"yColumnId", "weight"}};
  auto answer = two_column_analysis("data_pairs", complete, pairs);
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  EXPECT_EQ((*answer)["points"].size(), 256u);
  EXPECT_EQ((*answer)["counts"]["contributing"], 300);
  EXPECT_EQ((*answer)["points"][7],
            json({{"rowId", "S:row:7"},
                  {"x", test_support::data_wire_rational("7")},
                  {"y", test_support::data_wire_rational("1/2")}}));
  // Starting at 290 leaves 10 of the 300 points, fewer than a full window.
  json later = pairs;
  later["offset"] = 290;
  EXPECT_EQ(two_column_analysis("data_pairs", complete, later).value()["points"].size(), 10u);

  json excluding = pairs;
  excluding["recipe"] = {{"missing", "excludeWithCounts"}};
  // One row for each outcome, in order: complete, x missing, y missing, both missing. Each counter
  // must therefore be exactly 1.
  auto incomplete = two_column_analysis(
      "data_pairs", {{"1", "dog", "true", "2"}, {"", "dog", "true", "2"}, {"1", "dog", "true", ""}, {"", "dog", "true", ""}},
      excluding);
  ASSERT_TRUE(incomplete.has_value()) << incomplete.error().message;
  EXPECT_EQ((*incomplete)["counts"]["missingXOnly"], 1);
  EXPECT_EQ((*incomplete)["counts"]["missingYOnly"], 1);
  EXPECT_EQ((*incomplete)["counts"]["bothMissing"], 1);
  EXPECT_EQ((*incomplete)["counts"]["contributing"], 1);
  EXPECT_EQ((*incomplete)["xColumnId"], "height");

  // The third case has a blank x and an invalid y under the excluding policy, showing that the
  // policy does not cover invalid cells. The last has a blank y and no policy, so the walk
  // finishes and the policy check refuses.
  expect_refusals("data_pairs", {
      {{{"1", "dog", "true", "1"}}, {{"xColumnId", "height"}, {"yColumnId", "pet"}}, "numeric_column_required",
       "Select two numeric columns."},
      {{{"1", "dog", "true", "1"}}, {{"xColumnId", "height"}}, "invalid_analysis", "Choose yColumnId."},
      {{{"", "dog", "true", "x"}}, excluding, "invalid_cell", "Correct or exclude invalid pair values."},
      {{{"1", "dog", "true", ""}}, pairs, "missing_policy_required", "Choose whether to exclude incomplete pairs."},
  });
}

}  // namespace
}  // namespace kelvra::core::data::groups_test
