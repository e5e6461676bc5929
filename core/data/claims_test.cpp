/*
 * Tests claim checking through data_evaluate_operation rather than by calling data_check_claim
 * directly. Helpers build the rows and a data_summary claim on the height column, and check_claim
 * runs each claim on a budget of its own. The tests cover the comparison and the shape of the
 * answer, the order of refusals, and the budget a claim shares with the request around it.
 */
#include "core/data/claims.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/testing/data_fixtures.h"

namespace kelvra::core::data::claims_test {
namespace {

using nlohmann::json;

// Twelve heights 1 … 12, the last two of them missing in "more".
std::vector<Row> twelve_heights(bool with_missing = false) {
  // The flag adds a thirteenth record and leaves the first twelve as they are, so a summary that
  // excludes missing values still has n = 12.
  std::vector<std::vector<std::string>> records;
  for (int index = 1; index <= 12; ++index) records.push_back({std::to_string(index), "cat", "true", "n"});
  if (with_missing) records.push_back({"", "cat", "true", "n"});
  return test_support::data_rows_of(test_support::data_analysis_specification(), records);
}

MathOutcome<json> check_claim(const std::vector<Row>& rows, json claim) {
  ComputationBudget budget = start_computation_budget();
  return data_evaluate_operation(test_support::data_analysis_specification(), rows, "check_data_claim",
                                 {{"claim", std::move(claim)}}, budget);
}

json summary_claim(const char* path, json value, json relation = nullptr) {
  json claim = {{"operation", "data_summary"},
                {"arguments", {{"columnId", "height"}, {"recipe", {{"missing", "excludeWithCounts"}}}}},
                {"path", path},
                {"value", std::move(value)}};
  // A null relation leaves the member out, so cases without a third argument test the default
  // "eq".
  if (!relation.is_null()) claim["relation"] = std::move(relation);
  return claim;
}

TEST(DataCheckClaim, ComparesTheFoundNumberExactly) {
  const std::vector<Row> rows = twelve_heights(true);
  struct Case {
    json claim;
    const char* status;
    const char* relation;
  };
  // The median of 1 … 12 is (6 + 7) / 2 = 13/2, so "gt" 6 holds and "lt" 6 is refuted. The first
  // quartile sits at (12 - 1) / 4 = 2.75, three quarters of the way from one value to the next, so
  // the lower one weighs 1/4.
  const Case cases[] = {
      {summary_claim("/n", "12"), "checked", "eq"},
      {summary_claim("/n", "24/2"), "checked", "eq"},
      {summary_claim("/n", {{"numerator", "12"}, {"denominator", "1"}}), "checked", "eq"},
      {summary_claim("/n", "12", 5), "checked", "eq"},  // a relation that is no text is "eq"
      {summary_claim("/n", "12", "ne"), "refuted", "ne"},
      {summary_claim("/median", "13/2"), "checked", "eq"},
      {summary_claim("/median", "6", "gt"), "checked", "gt"},
      {summary_claim("/median", "6", "lt"), "refuted", "lt"},
      {summary_claim("/counts/missing", "1", "le"), "checked", "le"},
      {summary_claim("/quantileEvidence/q1/weights/0", "1/4"), "checked", "eq"},  // position 2.75
      {summary_claim("/quantileEvidence/q1/positions/1", "3", "ge"), "checked", "ge"},
  };
  for (const auto& [claim, status, relation] : cases) {
    auto answer = check_claim(rows, claim);
    ASSERT_TRUE(answer.has_value()) << claim.dump() << ": " << answer.error().message;
    EXPECT_EQ((*answer)["status"], status) << claim.dump();
    EXPECT_EQ((*answer)["relation"], relation) << claim.dump();
  }
  auto answer = check_claim(rows, summary_claim("/n", "12"));
  EXPECT_EQ((*answer)["actual"], test_support::data_wire_rational("12"));
  EXPECT_EQ((*answer)["proposed"], test_support::data_wire_rational("12"));
  EXPECT_EQ((*answer)["evidence"]["n"], 12);
  EXPECT_EQ((*answer)["evidence"]["recipe"]["missing"], "excludeWithCounts");
  // The claim's recipe stays inside evidence. Out here the value reads as null, which the
  // non-const operator[] also gives for an absent key, so this line accepts either.
  EXPECT_EQ((*answer)["recipe"]["missing"], nullptr);
  // data_check_claim writes no profile; the entry around it adds this one.
  EXPECT_EQ((*answer)["profile"]["id"], "finite-data-v1");
}

TEST(DataCheckClaim, RefusesInOrder) {
  const std::vector<Row> rows = twelve_heights();
  json rows_claim = summary_claim("/total", "1");
  rows_claim["operation"] = "data_rows";
  json comparison_claim = summary_claim("/n", "1");
  comparison_claim["operation"] = "data_model_comparison";
  json unnamed_column = summary_claim("/n", "1");
  unnamed_column["arguments"] = json::object();
  json without_path = summary_claim("/n", "1");
  without_path.erase("path");
  struct Case {
    json claim;
    const char* code;
    const char* message;
  };
  // Each claim passes the checks that come before the one refusing it. The model comparison is on
  // the claim list and is turned away by the entry; the 513-byte path is one over the limit. In a
  // JSON pointer "01" is no valid index, "~2" no valid escape and "-" points past the last
  // element, and all three count as a field not found. The number 12 is refused because a proposed
  // value must be a text or a numerator and denominator pair.
  const Case cases[] = {
      {nullptr, "invalid_analysis", "Choose operation."},
      {rows_claim, "unavailable_claim", "Choose a descriptive arithmetic claim."},
      {comparison_claim, "unavailable_operation", "Choose a supported data analysis."},
      {unnamed_column, "invalid_analysis", "Choose columnId."},
      {without_path, "invalid_analysis", "Choose path."},
      {summary_claim(std::string(513, 'a').c_str(), "1"), "invalid_claim", "Choose a bounded result field."},
      {summary_claim("/nothing", "1"), "invalid_claim", "Choose a field in the calculated result."},
      {summary_claim("/quantileEvidence/q1/weights/01", "1"), "invalid_claim",
       "Choose a field in the calculated result."},
      {summary_claim("/~2", "1"), "invalid_claim", "Choose a field in the calculated result."},
      {summary_claim("/quantileEvidence/q1/weights/-", "1"), "invalid_claim",
       "Choose a field in the calculated result."},
      {summary_claim("/varianceSample/approximate", "1"), "invalid_claim", "Choose a field in the calculated result."},
      {summary_claim("/convention", "1"), "invalid_claim", "Choose one numeric value or count."},
      {summary_claim("/standardDeviationN/approximate", "1"), "invalid_claim", "Choose one numeric value or count."},
      {summary_claim("", "1"), "invalid_claim", "Choose one numeric value or count."},
      {summary_claim("/n", 12), "invalid_claim", "Supply an exact proposed value."},
      {summary_claim("/n", "twelve"), "invalid_claim", "Supply an exact proposed value."},
      {summary_claim("/n", "12", "LE"), "invalid_claim", "Choose a numeric relation."},
      {summary_claim("/n", "12", "\u2264"), "invalid_claim", "Choose a numeric relation."},
  };
  for (const auto& [claim, code, message] : cases) {
    auto answer = check_claim(rows, claim);
    ASSERT_FALSE(answer.has_value()) << claim.dump();
    EXPECT_EQ(answer.error().code, code) << claim.dump();
    EXPECT_EQ(answer.error().message, message) << claim.dump();
  }
  // With no rows the mean is null: the path finds it, but it has no value to compare.
  const std::vector<Row> none = test_support::data_rows_of(test_support::data_analysis_specification(), {});
  auto undefined = check_claim(none, summary_claim("/mean", "1"));
  ASSERT_FALSE(undefined.has_value());
  EXPECT_EQ(undefined.error().code, "undefined_claim");
  EXPECT_EQ(undefined.error().message, "The selected quantity is undefined.");
}

TEST(DataCheckClaim, TheClaimedAnalysisSharesTheBudget) {
  const DataSpecification specification = test_support::data_analysis_specification();
  const std::vector<Row> rows =
      test_support::data_rows_of(specification, std::vector<std::vector<std::string>>(10'000, {"5", "cat", "true", "n"}));
  // Each height is 5 and each leaf asks for more than 1, so no term fails and no "all" group can
  // be settled early.
  const json leaf = {{"kind", "compare"},
                     {"columnId", "height"},
                     {"typedValue", {{"kind", "numeric"}, {"value", "1"}}},
                     {"op", "gt"}};
  const json group = {{"kind", "all"}, {"terms", std::vector<json>(8, leaf)}};
  const json filter = {{"kind", "all"}, {"terms", std::vector<json>(7, group)}};  // 64 objects
  // Of 10,000 identical rows, all but the first repeat an earlier one, hence 9999.
  json claim = {{"operation", "data_quality"},
                {"arguments", {{"recipe", {{"filter", filter}}}}},
                {"path", "/duplicateValueRows"},
                {"value", "9999"}};
  ComputationBudget budget = start_computation_budget();
  // The filter is given twice, once for the request and once for the claimed analysis, and both
  // draw on one budget. One filter has 7 × 8 = 56 comparisons for a row.
  auto answer = data_evaluate_operation(specification, rows, "check_data_claim",
                                        {{"claim", claim}, {"recipe", {{"filter", filter}}}}, budget);
  ASSERT_FALSE(answer.has_value());
  EXPECT_EQ(answer.error().code, "computation_limit");

  // Emptying the claim's arguments drops one of the two filters, and the rest fits a new budget.
  // This ties the failure above to the added cost of the claimed analysis.
  ComputationBudget fresh = start_computation_budget();
  claim["arguments"] = json::object();
  auto alone = data_evaluate_operation(specification, rows, "check_data_claim",
                                       {{"claim", claim}, {"recipe", {{"filter", filter}}}}, fresh);
  ASSERT_TRUE(alone.has_value()) << alone.error().message;
  EXPECT_EQ((*alone)["status"], "checked");
}

}  // namespace
}  // namespace kelvra::core::data::claims_test
