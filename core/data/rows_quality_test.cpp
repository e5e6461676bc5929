/*
 * Runs the two row analyses through data_evaluate_operation on small fixture tables and checks
 * their JSON answers. Most tests build rows from raw texts in the order height, pet, indoor, note,
 * run one operation, and compare counts, row ids or single cells. The paging and sorting tests are
 * tables of cases, where each case gives the arguments and the outcome. Refusals are checked apart
 * from the shared runner, which expects success.
 */
#include "core/data/rows_quality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/data_json.h"
#include "core/data/testing/data_fixtures.h"

namespace kelvra::core::data::rows_quality_test {
namespace {

using nlohmann::json;

// Each run gets a fresh budget, so no case uses up the operations of another. A failed run records
// the arguments and the message, then hands back a null JSON value.
json run_rows_analysis(const std::vector<Row>& rows, std::string_view operation, const json& arguments) {
  ComputationBudget budget = start_computation_budget();
  auto answer =
      data_evaluate_operation(test_support::data_analysis_specification(), rows, operation, arguments, budget);
  EXPECT_TRUE(answer.has_value()) << arguments.dump() << ": " << answer.error().message;
  return answer.value_or(json());
}

// Fixture ids such as "S:row:2" carry the position a row was built at, so the list shows directly
// how a sort moved the rows.
std::vector<std::string> listed_ids(const json& answer) {
  std::vector<std::string> ids;
  for (const json& row : answer["rows"]) ids.push_back(row["id"].get<std::string>());
  return ids;
}

// Only the height differs from row to row, and it equals the row's position.
std::vector<Row> numbered_rows(std::size_t count) {
  std::vector<std::vector<std::string>> records;
  for (std::size_t index = 0; index < count; ++index) records.push_back({std::to_string(index), "cat", "true", "n"});
  return test_support::data_rows_of(test_support::data_analysis_specification(), records);
}

TEST(DataRows, PagesWithinCountAndBytes) {
  const std::vector<Row> rows = numbered_rows(250);
  // The rows whose texts fit the smallest byte bound.
  std::size_t fitting = 0;
  // Follows the rule of the page itself: a row's size is added first, and the row counts only if
  // the sum is still within 4,096. The row that crosses the bound is therefore left out.
  for (std::size_t bytes = 0; (bytes += wire_write_data_row_value(rows[fitting]).dump().size()) <= 4'096;) ++fitting;
  // The note is written twice, as raw text and as value, so this row takes over 6,000 bytes and
  // exceeds the smallest bound by itself.
  std::string long_note(3'000, 'w');
  const std::vector<Row> wide = test_support::data_rows_of(
      test_support::data_analysis_specification(), {{"1", "cat", "true", long_note}, {"2", "cat", "true", "n"}});
  struct Case {
    const std::vector<Row>* rows;
    json arguments;
    std::size_t listed;
    std::size_t offset;
  };
  // Negative, fractional and text counts fall back to the default of 100, and a negative offset to
  // 0, while a count of 0 is a real request for no rows. A byte bound of 10 is raised to 4,096 and
  // so lists as many rows as 4,096 does. The largest 64-bit offset must come back unchanged with
  // no rows.
  const Case cases[] = {
      {&rows, json::object(), 100, 0},
      {&rows, {{"count", 1'000}}, 200, 0},
      {&rows, {{"count", -5}}, 100, 0},
      {&rows, {{"count", 2.5}}, 100, 0},
      {&rows, {{"count", "7"}}, 100, 0},
      {&rows, {{"count", 0}}, 0, 0},
      {&rows, {{"offset", 240}}, 10, 240},
      {&rows, {{"offset", 250}}, 0, 250},
      {&rows, {{"offset", 18446744073709551615u}}, 0, 18446744073709551615u},
      {&rows, {{"offset", -1}, {"count", 3}}, 3, 0},
      {&rows, {{"maxRowBytes", 10}}, fitting, 0},
      {&rows, {{"maxRowBytes", 4'096}}, fitting, 0},
      {&rows, {{"maxRowBytes", 1'000'000}, {"count", 200}}, 200, 0},
      {&wide, {{"maxRowBytes", 10}}, 1, 0},  // a larger first row still comes alone
  };
  for (const auto& [listing, arguments, listed, offset] : cases) {
    const json answer = run_rows_analysis(*listing, "data_rows", arguments);
    EXPECT_EQ(answer["rows"].size(), listed) << arguments.dump();
    EXPECT_EQ(answer["offset"], offset) << arguments.dump();
    EXPECT_EQ(answer["total"], listing->size());
    EXPECT_EQ(answer["preview"], false);
  }
  const json first = run_rows_analysis(rows, "data_rows", json::object());
  EXPECT_EQ(first["rows"][0], wire_write_data_row_value(rows[0]));  // origins complete
  EXPECT_EQ(first["counts"]["filterIncluded"], 250);
}

TEST(DataRows, SortsByOneColumn) {
  const std::vector<Row> rows = test_support::data_rows_of(
      test_support::data_analysis_specification(),
      {{"10", "cat", "true", "n"}, {"9", "dog", "true", "n"}, {"", "cat", "false", "n"}, {"9", "cat", "true", "n"}});
  struct Case {
    json sort;
    std::vector<std::string> ids;
  };
  // A null sort keeps the table order. The empty height is missing and sorts first; the two rows
  // of height 9 keep their order ascending and swap when reversed. The text "yes" is not a
  // boolean, so that case stays ascending.
  const Case cases[] = {
      {nullptr, {"S:row:0", "S:row:1", "S:row:2", "S:row:3"}},
      {{{"columnId", "height"}}, {"S:row:2", "S:row:1", "S:row:3", "S:row:0"}},
      {{{"columnId", "height"}, {"descending", "yes"}}, {"S:row:2", "S:row:1", "S:row:3", "S:row:0"}},
      {{{"columnId", "height"}, {"descending", true}}, {"S:row:0", "S:row:3", "S:row:1", "S:row:2"}},
      {{{"columnId", "pet"}}, {"S:row:0", "S:row:2", "S:row:3", "S:row:1"}},
  };
  for (const auto& [sort, ids] : cases) {
    EXPECT_EQ(listed_ids(run_rows_analysis(rows, "data_rows", {{"sort", sort}})), ids) << sort.dump();
  }
  struct Refusal {
    json sort;
    const char* message;
  };
  // An empty object is not null, so it counts as a sort and must name its column. The first two
  // cases fail on reading the id, the third on looking it up.
  const Refusal refusals[] = {
      {json::object(), "Choose columnId."},
      {{{"columnId", 3}}, "Choose columnId."},
      {{{"columnId", "weight"}}, "Choose a column in this captured schema."},
  };
  for (const auto& [sort, message] : refusals) {
    ComputationBudget budget = start_computation_budget();
    auto answer = data_evaluate_operation(test_support::data_analysis_specification(), rows, "data_rows",
                                          {{"sort", sort}}, budget);
    ASSERT_FALSE(answer.has_value()) << sort.dump();
    EXPECT_EQ(answer.error().message, message);
  }
}

TEST(DataRows, PreviewCutsLongTextsAndHidesOrigins) {
  const std::string accents_200 = [] {
    std::string text;
    for (int index = 0; index < 200; ++index) text += "\u00e9";
    return text;
  }();
  // Exactly at the limit: the second row holds this text and must come back uncut, while the 200
  // characters of the first row are cut down to it.
  const std::string accents_128 = accents_200.substr(0, 256);  // 128 two-byte characters
  const std::vector<Row> rows = test_support::data_rows_of(
      test_support::data_analysis_specification(),
      {{"12345678901234567890", "cat", "true", accents_200}, {"1", "zebra", "true", accents_128}});
  const json answer = run_rows_analysis(rows, "data_rows", {{"preview", true}});
  EXPECT_EQ(answer["preview"], true);
  const json placeholder = {{"kind", "inspectCellForFullOrigin"}};
  const json& first = answer["rows"][0];
  EXPECT_EQ(first["origin"], placeholder);
  EXPECT_EQ(first["cells"]["note"]["rawText"], accents_128);
  EXPECT_EQ(first["cells"]["note"]["value"]["value"], accents_128);
  EXPECT_EQ(first["cells"]["note"]["previewTruncated"], true);
  EXPECT_EQ(first["cells"]["note"]["origin"], placeholder);
  // The exact number is written the same in a preview as in full, though its raw text has 20
  // digits.
  EXPECT_EQ(first["cells"]["height"]["value"], wire_write_cell_value_value(rows[0].cells.at("height").value));
  EXPECT_EQ(first["cells"]["height"]["previewTruncated"], false);
  const json& second = answer["rows"][1];
  EXPECT_EQ(second["cells"]["note"]["rawText"], accents_128);
  EXPECT_EQ(second["cells"]["note"]["previewTruncated"], false);
  // "zebra" cannot be read as a pet, and an invalid cell still gets its flag.
  EXPECT_EQ(second["cells"]["pet"]["value"]["kind"], "invalid");
  EXPECT_EQ(second["cells"]["pet"]["previewTruncated"], false);
}

TEST(DataQuality, CountsCellsAndRepeatedRows) {
  // These 40 rows have an unreadable height, more than the 32 diagnostics a column may list.
  std::vector<std::vector<std::string>> records(40, {"x", "cat", "true", "n"});
  records.push_back({"1", "cat", "true", "n"});
  records.push_back({"1", "cat", "true", "n"});
  records.push_back({"1", "cat", "true", "n"});
  records.push_back({"", "dog", "maybe", "n"});  // missing against invalid: no repeat
  records.push_back({"x", "dog", "", "n"});
  const std::vector<Row> rows = test_support::data_rows_of(test_support::data_analysis_specification(), records);
  const json answer = run_rows_analysis(rows, "data_quality", json::object());
  const json& height = answer["columns"][0];
  EXPECT_EQ(height["columnId"], "height");
  EXPECT_EQ(height["valid"], 3);
  EXPECT_EQ(height["missing"], 1);
  // The 40 rows above and the last record, whose height is also "x".
  EXPECT_EQ(height["invalid"], 41);
  ASSERT_EQ(height["diagnostics"].size(), 32u);
  // The last diagnostic kept names row 31, so the first 32 are kept in row order.
  EXPECT_EQ(height["diagnostics"][31], json({{"rowId", "S:row:31"}, {"columnId", "height"}, {"code", "invalid_number"}}));
  const json& indoor = answer["columns"][2];
  EXPECT_EQ(indoor["invalid"], 1);
  EXPECT_EQ(indoor["diagnostics"][0]["code"], "unknown_boolean");
  EXPECT_EQ(indoor["missing"], 1);
  EXPECT_EQ(answer["columns"].size(), 4u);
  // 39 repeats of the first invalid row and two of the first 1.
  EXPECT_EQ(answer["duplicateValueRows"], 41);
}

}  // namespace
}  // namespace kelvra::core::data::rows_quality_test
