/*
 * Checks membership filters against small captured datasets, mostly by running a whole data_rows
 * listing and comparing the row ids it lists. Where the filter itself matters,
 * data_membership_recipe is called directly and its JSON compared. membership_listing writes the
 * request, run_listing runs it on a budget of its own, and listed_rows reduces the answer to short
 * ids, or to one refusal text, so that rows and refusals are compared in the same way. Row ids
 * count from 0, while the x values of the shared notebook count from 1.
 */
#include "app/foundation/data/membership.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/data/operations.h"
#include "app/testing/data_documents.h"
#include "app/testing/probability_items.h"
#include "app/testing/written_answers.h"
#include "core/data/testing/data_fixtures.h"

namespace kelvra::app {
namespace {

using core::data::ColumnKind;
using nlohmann::json;
using testing::data_refusal;
using testing::DataDocumentBuilder;

// x 1 to 5, y ten times x, g "a" for the first two rows and "b" for the rest.
DataDocumentBuilder membership_notebook() {
  // The kinds matter: x and y serve the numeric analyses, g the frequency and the groups, with its
  // levels "a" and "b" in the order of the bins.
  core::data::Column group = test_support::data_column("g", ColumnKind::Categorical);
  group.category_levels = {{"a", "A"}, {"b", "B"}};
  DataDocumentBuilder notebook;
  notebook.data_item("d",
                     test_support::data_specification({test_support::data_column("x", ColumnKind::Numeric), group,
                                                       test_support::data_column("y", ColumnKind::Numeric)}),
                     {{"1", "a", "10"}, {"2", "a", "20"}, {"3", "b", "30"}, {"4", "b", "40"}, {"5", "b", "50"}});
  return notebook;
}

json membership_listing(const json& arguments, const std::string& path,
                        const std::string& version_id = "d-version") {
  json request = DataDocumentBuilder::request("d", "data_rows");
  request["membership"] = {{"datasetVersionId", version_id}, {"arguments", arguments}, {"resultPath", path}};
  return request;
}

Result<json> run_listing(const DataDocumentBuilder& notebook, const json& request) {
  // A new budget per listing keeps one case from using up the next one's.
  core::ComputationBudget budget = core::start_computation_budget();
  return testing::written_answer(run_data_operation(notebook.state, read_data_request(request), budget));
}

// The ids of the rows a membership listing lists, "d:row:" left out.
std::vector<std::string> listed_rows(const Result<json>& answer) {
  std::vector<std::string> ids;
  if (!answer) {
    // A refusal stands as the single entry, so a case that fails shows its message in place of the
    // expected rows.
    ids.push_back(data_refusal(answer));
    return ids;
  }
  // The prefix "d:row:" has six characters, so "d:row:3" becomes "3".
  for (const json& row : answer->at("result").at("rows")) ids.push_back(row.at("id").get<std::string>().substr(6));
  return ids;
}

json numeric_term(const char* op, const char* value) {
  return {{"kind", "compare"}, {"columnId", "x"}, {"op", op},
          {"typedValue", {{"kind", "numeric"}, {"value", test_support::data_wire_rational(value)}}}};
}

TEST(DataMembership, ListsTheRowsBehindOneElementOfEachAnalysis) {
  const json summary = {{"operation", "data_summary"}, {"columnId", "x"}};
  const json histogram = {{"operation", "data_histogram"}, {"columnId", "x"}, {"edges", {"0", "2", "5"}}};
  const json frequency = {{"operation", "data_frequency"}, {"columnId", "g"}};
  const json groups = {
      {"operation", "data_group_summary"}, {"columnId", "x"}, {"groupColumnId", "g"}, {"includeMissingGroup", false}};
  const json pairs = {{"operation", "data_pairs"}, {"xColumnId", "x"}, {"yColumnId", "y"}};
  // x <= 3 keeps rows 0 to 2 and bin 1 is "b", which starts at row 2, so the two filters together
  // leave row 2 alone.
  json own_filter = frequency;
  own_filter["recipe"] = {{"filter", numeric_term("le", "3")}};
  const DataDocumentBuilder notebook = membership_notebook();
  core::ComputationBudget budget = core::start_computation_budget();
  json summary_request = summary;
  // Run directly, the analysis needs its item; `summary` stays without one because membership
  // arguments may not hold it.
  summary_request["item"] = DataDocumentBuilder::ref_value("d");
  const json summary_result = *run_data_operation(notebook.state, read_data_request(summary_request), budget)->result;
  std::vector<std::string> q1_rows;
  for (const json& id : summary_result.at("quantileEvidence").at("q1").at("rowIds")) {
    const std::string row = id.get<std::string>().substr(6);
    // An id that repeats in the evidence is kept once, as the listing shows a row once; this joins
    // repeats that stand next to each other.
    if (q1_rows.empty() || q1_rows.back() != row) q1_rows.push_back(row);
  }
  // The expected rows follow from the data: the range lists x 2 to 4 as rows 1 to 3; edges 0, 2
  // and 5 put x = 1 in the first bar and 2 to 5 in the last; "/groups/0/rows" goes past the group
  // and still lists it.
  const struct {
    const char* label;
    json arguments;
    const char* path;
    std::vector<std::string> rows;
  } cases[] = {
      {"a quartile's evidence", summary, "/q1", q1_rows},
      {"the closed interquartile range", summary, "/iqr", {"1", "2", "3"}},
      {"a statistic without evidence", summary, "/mean", {"0", "1", "2", "3", "4"}},
      {"a bar open above", histogram, "/bins/0", {"0"}},
      {"the last bar, closed above", histogram, "/bins/1", {"1", "2", "3", "4"}},
      {"a frequency row", frequency, "/bins/1", {"2", "3", "4"}},
      {"a member of a group", groups, "/groups/0/rows", {"0", "1"}},
      {"a point", pairs, "/points/3", {"3"}},
      {"under the analysis's own filter", own_filter, "/bins/1", {"2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(listed_rows(run_listing(notebook, membership_listing(c.arguments, c.path))), c.rows);
  }
}

TEST(DataMembership, BuildsTheFilterItsAnswerShows) {
  const DataDocumentBuilder notebook = membership_notebook();
  const json frequency = {{"operation", "data_frequency"}, {"columnId", "g"},
                          {"recipe", {{"filter", numeric_term("le", "3")}}}};
  const json listing = membership_listing(frequency, "/bins/1");
  auto answer = run_listing(notebook, listing);
  ASSERT_TRUE(answer) << answer.error().message;
  // The analysis's own term comes first and the membership term second; the order counts, as JSON
  // arrays are compared in order.
  const json recipe = {
      {"filter",
       {{"kind", "all"},
        {"terms",
         {numeric_term("le", "3"),
          {{"kind", "compare"}, {"columnId", "g"}, {"op", "eq"}, {"typedValue", {{"kind", "categorical"}, {"value", "b"}}}}}}}}};
  EXPECT_EQ(answer->at("arguments").at("recipe"), recipe);
  EXPECT_EQ(answer->at("arguments").at("membership"), listing.at("membership"));

  // A path that names the whole group list carries its absent value.
  core::ComputationBudget budget = core::start_computation_budget();
  // There is no second slash in "/groups", so the whole path is used, and a list has no "value"
  // member: null is passed on for the listing to judge.
  auto groups = data_membership_recipe(notebook.state,
                                       read_data_request(membership_listing({{"operation", "data_group_summary"},
                                                                             {"columnId", "x"},
                                                                             {"groupColumnId", "g"},
                                                                             {"includeMissingGroup", false}},
                                                                            "/groups")),
                                       budget);
  ASSERT_TRUE(groups) << groups.error().message;
  EXPECT_EQ(*groups, (json{{"filter", data_compare_filter_term("g", "eq", nullptr)}}));
  auto point =
      data_membership_recipe(notebook.state,
                             read_data_request(membership_listing(
                                 {{"operation", "data_pairs"}, {"xColumnId", "x"}, {"yColumnId", "y"}}, "/points/0")),
                             budget);
  ASSERT_TRUE(point) << point.error().message;
  // A point is named by row id, with the dataset and version ids that tie it to this capture; with
  // no recipe in the arguments the filter stands alone.
  EXPECT_EQ(*point, (json{{"filter", {{"kind", "rowIds"}, {"datasetId", "d-dataset"}, {"capturedVersionId", "d-version"},
                                      {"ids", {"d:row:0"}}}}}));
}

// Beside "Weighted outcomes" (A, B, C), cat and fish are mapped to A, dog to
// B and bird left outside the model.
TEST(DataMembership, AComparisonRowListsTheCategoriesMappedToIt) {
  testing::ProbabilityItemsBuilder models;
  models.weighted("w", false);
  DataDocumentBuilder notebook;
  // Has to come before data_item: the assignment replaces the whole state and would drop an item
  // added earlier.
  notebook.state = models.workspace();
  core::data::Column pet = test_support::data_column("pet", ColumnKind::Categorical);
  pet.category_levels = {{"cat", "Cat"}, {"dog", "Dog"}, {"fish", "Fish"}, {"bird", "Bird"}};
  notebook.data_item("d", test_support::data_specification({pet}), {{"cat"}, {"fish"}, {"dog"}, {"bird"}, {"cat"}});
  const json comparison = {{"operation", "data_model_comparison"},
                           {"columnId", "pet"},
                           {"recipe", json::object()},
                           {"model",
                            {{"item", testing::ProbabilityItemsBuilder::ref("w")},
                             {"contextId", "w-context"},
                             {"mappingConfirmed", true},
                             {"kind", "outcomes"},
                             {"categoryMapping",
                              {{"cat", "A"}, {"dog", "B"}, {"fish", "A"}, {"bird", {{"kind", "outside"}}}}}}}};
  // Bin 0 is A, to which cat and fish are mapped, so rows 0, 1 and 4 are listed and dog's row 2 is
  // not.
  EXPECT_EQ(listed_rows(run_listing(notebook, membership_listing(comparison, "/bins/0"))),
            (std::vector<std::string>{"0", "1", "4"}));
  // Bin 3 is the row for bird, found by its own level id since "outside" names no outcome.
  EXPECT_EQ(listed_rows(run_listing(notebook, membership_listing(comparison, "/bins/3"))),
            (std::vector<std::string>{"3"}));
  core::ComputationBudget budget = core::start_computation_budget();
  // Bin 2 is C, with no level mapped to it; the recipe is read directly to show the empty list of
  // ids, which an empty listing would not reveal.
  auto unobserved =
      data_membership_recipe(notebook.state, read_data_request(membership_listing(comparison, "/bins/2")), budget);
  ASSERT_TRUE(unobserved) << unobserved.error().message;
  EXPECT_EQ(*unobserved,
            (json{{"filter", {{"kind", "inCategories"}, {"columnId", "pet"}, {"categoryIds", json::array()}}}}));
}

TEST(DataMembership, RefusesInTheOrderOfItsChecks) {
  const json frequency = {{"operation", "data_frequency"}, {"columnId", "g"}};
  // Even the listing's own item is refused inside the arguments.
  json with_item = frequency;
  with_item["item"] = DataDocumentBuilder::ref_value("d");
  json no_operation = frequency;
  no_operation.erase("operation");
  // The member is removed, not left empty: an empty path is a JSON pointer that names the whole
  // result.
  json no_path = membership_listing(frequency, "");
  no_path["membership"].erase("resultPath");
  // A case breaks the check it names and passes those before it, so its message shows how far the
  // request got. The nested analysis's refusal keeps its own code, invalid_analysis. "/bins/2" is
  // one past the two bins of "a" and "b".
  const struct {
    const char* label;
    json request;
    std::string expected;
  } cases[] = {
      {"an older version", membership_listing(frequency, "/bins/0", "v0"),
       "invalid_request: Select members from the current captured dataset."},
      {"arguments naming the item", membership_listing(with_item, "/bins/0"),
       "invalid_request: Supply a captured membership analysis."},
      {"arguments as text", membership_listing("data_frequency", "/bins/0"),
       "invalid_request: Supply a captured membership analysis."},
      {"no operation", membership_listing(no_operation, "/bins/0"), "invalid_request: Missing operation."},
      {"an analysis without members", membership_listing({{"operation", "data_quality"}}, "/columns/0"),
       "invalid_request: This result has no observation membership."},
      {"the analysis's own refusal", membership_listing({{"operation", "data_frequency"}}, "/bins/0"),
       "invalid_analysis: Choose columnId."},
      {"no path", no_path, "invalid_request: Missing resultPath."},
      {"a path past the bins", membership_listing(frequency, "/bins/2"),
       "invalid_request: Choose a member-bearing result."},
      {"an unreadable path", membership_listing(frequency, "/bins/~2"),
       "invalid_request: Choose a member-bearing result."},
  };
  const DataDocumentBuilder notebook = membership_notebook();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(listed_rows(run_listing(notebook, c.request)), std::vector<std::string>{c.expected});
  }
}

}  // namespace
}  // namespace kelvra::app
