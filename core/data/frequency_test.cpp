/*
 * Checks the frequency table and the histogram against small records whose exact shares, row ids
 * and refusals can be worked out by hand. Most cases go in by operation name through bin_analysis,
 * which builds its own rows and budget and returns JSON. The tests of tallies instead keep their
 * rows in a local and compare pointers into them, so those rows must stay put until the last
 * check. Shares are compared as exact rationals, so no case needs a tolerance.
 */
#include "core/data/frequency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/cell_keys.h"
#include "core/data/testing/data_fixtures.h"

namespace kelvra::core::data::frequency_test {
namespace {

using nlohmann::json;

json wire(const char* text) { return test_support::data_wire_rational(text); }

// The fixture's investigation with the pets declared dog, cat, emu.
DataSpecification frequency_specification() {
  // The declared order dog, cat, emu is deliberately not the ascending one: tables expected as
  // cat, dog, emu show that bins are sorted by value and not by declaration.
  DataSpecification specification = test_support::data_analysis_specification();
  specification.columns[1].category_levels = {{"dog", "Dog"}, {"cat", "Cat"}, {"emu", "Emu"}};
  return specification;
}

// The specification and rows are locals that die on return, so the answer can be used afterwards
// because the JSON holds its own values. Tests that need pointers into the rows cannot go through
// here.
MathOutcome<json> bin_analysis(std::string_view operation, const std::vector<std::vector<std::string>>& records,
                               const json& arguments) {
  const DataSpecification specification = frequency_specification();
  const std::vector<Row> rows = test_support::data_rows_of(specification, records);
  ComputationBudget budget = start_computation_budget();
  return data_evaluate_operation(specification, rows, operation, arguments, budget);
}

// Builds one record per height, with its cells in the order height, pet, indoor, note. An empty
// `kinds` makes every pet a cat and an empty `indoor` makes every truth value true; a list that is
// given must be at least as long as `heights`, since it is read by the same index. An empty string
// among the cells becomes a missing value.
std::vector<std::vector<std::string>> pets(const std::vector<std::string>& heights, const std::vector<std::string>& kinds,
                                           const std::vector<std::string>& indoor = {}) {
  std::vector<std::vector<std::string>> records;
  for (std::size_t index = 0; index < heights.size(); ++index) {
    records.push_back({heights[index], kinds.empty() ? "cat" : kinds[index],
                       indoor.empty() ? "true" : indoor[index], "n"});
  }
  return records;
}

// The bins as (key, count, frequency) for a compact comparison.
json bin_digest(const json& bins) {
  // Values, row ids and member counts are left out here, so a test that cares about them has to
  // look at the bins themselves.
  json digest = json::array();
  for (const json& bin : bins) digest.push_back({bin["key"], bin["count"], bin["frequency"]});
  return digest;
}

// Covers the three kinds of column that can be binned, and then one bin in full.
TEST(DataFrequency, OneBinPerValueWithDeclaredOnesPresent) {
  const json excluding = {{"missing", "excludeWithCounts"}};
  struct Case {
    std::vector<std::vector<std::string>> records;
    json arguments;
    json digest;
  };
  // Records cat, emu, cat give 2/3, 0 and 1/3, with the unseen dog still listed. Heights 10, 9,
  // 9.0, -1/2 make three bins, as 9 and 9.0 are one value, and 9 comes before 10 because the order
  // is numeric and not that of the key text. With both pets missing nothing contributes, so the
  // declared bins stay with count 0 and their share is null instead of a division by zero.
  const Case cases[] = {
      {pets({"1", "1", "1"}, {"cat", "emu", "cat"}), {{"columnId", "pet"}},
       {{"c:cat", 2, wire("2/3")}, {"c:dog", 0, wire("0")}, {"c:emu", 1, wire("1/3")}}},
      {pets({"1", "1"}, {}, {"true", "true"}), {{"columnId", "indoor"}},
       {{"b:false", 0, wire("0")}, {"b:true", 2, wire("1")}}},
      {pets({"10", "9", "9.0", "-1/2"}, {}), {{"columnId", "height"}},
       {{"n:-1/2", 1, wire("1/4")}, {"n:9", 2, wire("1/2")}, {"n:10", 1, wire("1/4")}}},
      {pets({"1", "1"}, {"", ""}), {{"columnId", "pet"}, {"recipe", excluding}},
       {{"c:cat", 0, nullptr}, {"c:dog", 0, nullptr}, {"c:emu", 0, nullptr}}},
  };
  for (const auto& [records, arguments, digest] : cases) {
    auto answer = bin_analysis("data_frequency", records, arguments);
    ASSERT_TRUE(answer.has_value()) << answer.error().message;
    EXPECT_EQ(bin_digest((*answer)["bins"]), digest) << arguments.dump();
  }
  // The cats are the first and third records, so their bin names rows 0 and 2 in row order; the
  // dog bin, which no row holds, gives an empty list and not null.
  auto first = bin_analysis("data_frequency", pets({"1", "1", "1"}, {"cat", "emu", "cat"}), {{"columnId", "pet"}});
  const json& cat = (*first)["bins"][0];
  EXPECT_EQ(cat["value"], json({{"kind", "categorical"}, {"value", "cat"}}));
  EXPECT_EQ(cat["rowIds"], json({"S:row:0", "S:row:2"}));
  EXPECT_EQ(cat["memberCount"], 2);
  EXPECT_EQ((*first)["bins"][1]["rowIds"], json::array());
  EXPECT_EQ((*first)["counts"]["contributing"], 3);
}

// The window narrows what is listed but leaves totalBins at 70, which is how a caller knows that
// more bins remain.
TEST(DataFrequency, WindowOfBins) {
  std::vector<std::string> heights;
  for (int index = 0; index < 70; ++index) heights.push_back(std::to_string(index));
  struct Case {
    json arguments;
    std::size_t listed;
    const char* first_key;
  };
  // Over 70 distinct heights, a count of 100 is cut to 64 and an offset of 68 leaves the last two,
  // 68 and 69. An offset past the end and a count of 0 are both answered with an empty list, not
  // refused.
  const Case cases[] = {
      {{{"columnId", "height"}, {"count", 100}}, 64, "n:0"},
      {{{"columnId", "height"}, {"offset", 68}}, 2, "n:68"},
      {{{"columnId", "height"}, {"offset", 100}}, 0, nullptr},
      {{{"columnId", "height"}, {"count", 0}}, 0, nullptr},
  };
  for (const auto& [arguments, listed, first_key] : cases) {
    auto answer = bin_analysis("data_frequency", pets(heights, {}), arguments);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ((*answer)["totalBins"], 70);
    // Stops the test on a wrong size, because the first bin is read just below.
    ASSERT_EQ((*answer)["bins"].size(), listed) << arguments.dump();
    if (first_key != nullptr) {
      EXPECT_EQ((*answer)["bins"][0]["key"], first_key);
    }
  }
}

// One pass of up to 256 bins lists what the four 64-bin pages list one
// after another, with the same counts and total; a filtered recipe too.
TEST(DataFrequency, WholeTableIsItsPagesInOnePass) {
  // The second recipe keeps heights above 3, so 1 distinct value leaves no bins at all and 257
  // leave the 254 values from 4 to 257.
  const DataSpecification specification = frequency_specification();
  const json recipes[] = {{{"missing", "excludeWithCounts"}},
                          {{"missing", "excludeWithCounts"},
                           {"filter", {{"kind", "compare"}, {"columnId", "height"}, {"op", "gt"},
                                       {"typedValue", {{"kind", "numeric"}, {"value", "3"}}}}}}};
  // These sizes are a single bin, one exactly full page, a fourth page holding 8 of its 64 bins,
  // four full pages, and one value more than either way can list. In the last case, unfiltered,
  // both list 256 bins while totalBins still counts 257.
  for (const std::size_t distinct : {std::size_t{1}, std::size_t{64}, std::size_t{200}, std::size_t{256},
                                     std::size_t{257}}) {
    std::vector<std::string> heights;
    // Values run from `distinct` down to 1, three times over: for 64 they are 64, 63, ... 1, 64,
    // and so on. Values are thus first met in descending order, the reverse of the table's, and
    // the rows of one value lie apart.
    for (std::size_t row = 0; row < 3 * distinct; ++row) heights.push_back(std::to_string(distinct - row % distinct));
    // One missing height, so that the compared counts include a cell set aside and not just
    // contributing ones.
    heights.push_back("");
    const std::vector<Row> rows = test_support::data_rows_of(specification, pets(heights, {}));
    std::vector<const Row*> held;
    for (const Row& row : rows) held.push_back(&row);
    for (const json& recipe : recipes) {
      SCOPED_TRACE(testing::Message() << distinct << " values, recipe " << recipe.dump());
      json paged = json::array();
      json last;
      // All four pages draw on this one budget, so it ends up holding the sum of their charges.
      ComputationBudget pages_budget = start_computation_budget();
      for (std::size_t page = 0; page < 4; ++page) {
        auto answer = data_evaluate_operation(
            specification, held, "data_frequency",
            {{"columnId", "height"}, {"recipe", recipe}, {"offset", page * kFrequencyBinWindow}}, pages_budget);
        ASSERT_TRUE(answer) << answer.error().message;
        for (const json& bin : (*answer)["bins"]) paged.push_back(bin);
        // The bins were copied out above, so the answer can be moved from; the last page's counts
        // and total stand for those of all pages.
        last = std::move(*answer);
      }
      ComputationBudget whole_budget = start_computation_budget();
      auto whole = data_evaluate_analysis(specification, held, data_frequency_whole,
                                          {{"columnId", "height"}, {"recipe", recipe}, {"offset", 0}}, whole_budget);
      ASSERT_TRUE(whole) << whole.error().message;
      EXPECT_EQ((*whole)["bins"], paged);
      EXPECT_EQ((*whole)["counts"], last["counts"]);
      EXPECT_EQ((*whole)["totalBins"], last["totalBins"]);
      // A page walks all the rows whatever its window, so four pages cost four times the single
      // pass. Charging the whole table per page of bins would break this equality.
      EXPECT_EQ(4 * whole_budget.data_operations, pages_budget.data_operations);
    }
  }
}

// Hundreds of values in one tally, and one value held by more rows than a
// bin names: every bin keeps its count and its first rows in order, in the
// tally and in the table made of it.
TEST(DataFrequency, ManyValuesKeepTheirCountsAndFirstRows) {
  const DataSpecification specification = frequency_specification();
  std::vector<std::string> heights;
  // Even rows hold 7 and odd rows hold 1001, 1003, ... 1899, which makes one bin of 450 rows and
  // 450 bins of one row, 451 in all.
  for (std::size_t row = 0; row < 900; ++row) heights.push_back(row % 2 == 0 ? "7" : std::to_string(1000 + row));
  const std::vector<Row> rows = test_support::data_rows_of(specification, pets(heights, {}));
  // The bins name the rows' own ids.
  std::vector<const std::string*> sevens;
  // Collects the even rows 0 to 510, which are the first 256 of the 450 that hold 7.
  for (std::size_t row = 0; sevens.size() < kBinRowIdLimit; row += 2) sevens.push_back(&rows[row].id);

  const ColumnValueTally whole = data_tally_column_values(rows, "height");
  ASSERT_EQ(whole.bins.size(), 451u);
  EXPECT_EQ(whole.contributing, 900u);
  EXPECT_EQ(data_cell_key_text(*whole.bins[0].value), "n:7");
  EXPECT_EQ(whole.bins[0].count, 450u);
  // The elements compared are addresses, so ids with the same text but stored elsewhere would
  // fail.
  EXPECT_TRUE(std::ranges::equal(whole.bins[0].row_ids, sevens));
  for (std::size_t bin = 1; bin < whole.bins.size(); ++bin) {
    // Bins follow the order of first meeting, and bin 0 is the 7 of row 0, so bin 1 is row 1 with
    // 1001 and bin 450 is row 899 with 1899.
    const std::size_t row = 2 * bin - 1;
    ASSERT_EQ(data_cell_key_text(*whole.bins[bin].value), "n:" + std::to_string(1000 + row));
    EXPECT_EQ(whole.bins[bin].count, 1u);
    EXPECT_TRUE(std::ranges::equal(whole.bins[bin].row_ids, std::vector{&rows[row].id}));
  }

  auto table = data_column_frequency(whole, specification.columns[0], false);
  ASSERT_TRUE(table) << table.error().message;
  ASSERT_EQ(table->bins.size(), 451u);
  EXPECT_EQ(table->bins[0].key, "n:7");
  EXPECT_EQ(table->bins[0].count, 450u);
  json seven_ids = json::array();
  for (const std::string* id : sevens) seven_ids.push_back(*id);
  EXPECT_EQ(data_frequency_bin_row_ids(table->bins[0]), seven_ids);
  // 1899 is the largest value, so sorting leaves it last, and its bin still leads back to row 899
  // through the tally.
  EXPECT_EQ(table->bins[450].key, "n:1899");
  EXPECT_EQ(data_frequency_bin_row_ids(table->bins[450]), json({rows[899].id}));
}

// A bin one row under the row-id limit, at it and one over it, made after a
// small bin, their rows met in turn: the bins' ids lie in the tally's one
// list, each bin's together and filling it, and each bin lists exactly its
// own first rows; a list over several bins stops at the limit, as a list and
// as its text.
TEST(DataFrequency, BinsAtTheRowIdLimitListTheirOwnFirstRows) {
  const DataSpecification specification = frequency_specification();
  // With 257 sevens the count and the number of listed ids part for the first time: the count
  // stays 257 while the bin names 256 rows.
  for (const std::size_t sevens : {kBinRowIdLimit - 1, kBinRowIdLimit, kBinRowIdLimit + 1}) {
    SCOPED_TRACE(sevens);
    std::vector<std::string> heights = {"5", "7", "5"};
    while (heights.size() < sevens + 2) heights.push_back("7");
    const std::vector<Row> rows = test_support::data_rows_of(specification, pets(heights, {}));
    // Works out the expected ids from the input text, independently of the tally. Comparing text
    // is enough here because each value is spelled one way.
    const auto first_rows = [&](const char* value) {
      std::vector<const std::string*> ids;
      for (std::size_t row = 0; row < rows.size() && ids.size() < kBinRowIdLimit; ++row) {
        if (heights[row] == value) ids.push_back(&rows[row].id);
      }
      return ids;
    };

    const ColumnValueTally tally = data_tally_column_values(rows, "height");
    ASSERT_EQ(tally.bins.size(), 2u);
    // Held before any id is read: a bin that lists one row more or fewer
    // than its span holds leaves the spans short of the list or past it.
    const std::string* const* next = tally.row_ids.data();
    // Each bin's span must begin where the previous one ended. For 257 sevens that is 2 pointers,
    // then 256, and the walk must end exactly at the list's 258th.
    for (const ColumnValueBin& bin : tally.bins) {
      ASSERT_EQ(bin.row_ids.data(), next);
      next += bin.row_ids.size();
    }
    ASSERT_EQ(next, tally.row_ids.data() + tally.row_ids.size());
    EXPECT_EQ(tally.bins[0].count, 2u);
    EXPECT_EQ(tally.bins[1].count, sevens);
    EXPECT_TRUE(std::ranges::equal(tally.bins[0].row_ids, first_rows("5")));
    EXPECT_TRUE(std::ranges::equal(tally.bins[1].row_ids, first_rows("7")));

    auto table = data_column_frequency(tally, specification.columns[0], false);
    ASSERT_TRUE(table) << table.error().message;
    ASSERT_EQ(table->bins.size(), 2u);
    // The table is ascending, so 5 comes first. These pointers lead into the table's own vector,
    // which must not change while the lists below are used.
    const ColumnFrequencyBin* fives = &table->bins[0];
    const ColumnFrequencyBin* bin_of_sevens = &table->bins[1];
    // The ids of the values' first rows in turn, up to the limit.
    const auto listed = [&](std::vector<const char*> values) {
      // For 5 then 7 with 257 sevens this gives 2 ids and then 254, the limit being shared by the
      // bins and not granted to each.
      json ids = json::array();
      for (const char* value : values) {
        for (const std::string* id : first_rows(value)) {
          if (ids.size() < kBinRowIdLimit) ids.push_back(*id);
        }
      }
      return ids;
    };
    // Both orders are tried because ids follow the order of the bins passed, not row order. With 7
    // first, 255 sevens leave room for one five, while 256 or more leave none.
    const struct {
      std::vector<const ColumnFrequencyBin*> bins;
      json ids;
    } lists[] = {{{fives}, listed({"5"})},
                 {{bin_of_sevens}, listed({"7"})},
                 {{fives, bin_of_sevens}, listed({"5", "7"})},
                 {{bin_of_sevens, fives}, listed({"7", "5"})}};
    for (const auto& list : lists) {
      EXPECT_EQ(data_frequency_bins_row_ids(list.bins), list.ids);
      // A fresh writer for each list, since take() is called on it as an rvalue and uses it up.
      // The text must match dump() byte for byte, so it holds no extra spaces.
      JsonTextWriter writer;
      data_write_frequency_bins_row_ids_text(list.bins, writer);
      EXPECT_EQ(std::move(writer).take(), list.ids.dump());
    }
  }
}

// Bins by value: a number of one limb is told from its negative, its
// reciprocal and a number past one limb, and a number past one limb met
// twice is one bin.
TEST(DataFrequency, BinsHoldEqualValuesOnly) {
  const DataSpecification specification = frequency_specification();
  // The value does not fit in 64 bits, so a key that kept just the low part would mistake it for a
  // smaller number.
  const std::string big = "18446744073709551617";  // 2^64 + 1
  const std::vector<Row> rows =
      test_support::data_rows_of(specification, pets({"7", "-7", "1/7", big, "7", big, "-" + big, "1/7"}, {}));
  // The table points into this tally and the tally into the rows, so the three are held in locals
  // in that order.
  const ColumnValueTally tally = data_tally_column_values(rows, "height");
  auto table = data_column_frequency(tally, specification.columns[0], false);
  ASSERT_TRUE(table) << table.error().message;
  std::vector<std::pair<std::string, std::size_t>> bins;
  for (const ColumnFrequencyBin& bin : table->bins) bins.emplace_back(bin.key, bin.count);
  // The eight rows fall into five bins, in ascending order: the negatives first, and 1/7 before 7.
  EXPECT_EQ(bins, (std::vector<std::pair<std::string, std::size_t>>{
                      {"n:-" + big, 1}, {"n:-7", 1}, {"n:1/7", 2}, {"n:7", 2}, {"n:" + big, 2}}));
}

// A bin takes in its lower edge and leaves out its upper one, except the last bin, which is closed
// at both ends so that the greatest edge is covered.
TEST(DataHistogram, BinsBetweenEdges) {
  auto answer = bin_analysis("data_histogram", pets({"10", "20", "5", "0"}, {}),
                             {{"columnId", "height"}, {"edges", {"0", "10", "20"}}});
  ASSERT_TRUE(answer.has_value()) << answer.error().message;
  // With edges 0, 10, 20 the value 10 opens the second bin and does not close the first. Each bin
  // holds 2 of 4 values, a share of 1/2, and dividing by the width 10 gives the density 1/20.
  const json& bins = (*answer)["bins"];
  ASSERT_EQ(bins.size(), 2u);
  EXPECT_EQ(bins[0]["rowIds"], json({"S:row:2", "S:row:3"}));
  EXPECT_EQ(bins[0]["upperClosed"], false);
  EXPECT_EQ(bins[1]["rowIds"], json({"S:row:0", "S:row:1"}));  // 20 in the closed last bin
  EXPECT_EQ(bins[1]["upperClosed"], true);
  EXPECT_EQ(bins[1]["lower"], wire("10"));
  EXPECT_EQ(bins[1]["frequency"], wire("1/2"));
  EXPECT_EQ(bins[1]["density"], wire("1/20"));
  EXPECT_EQ((*answer)["counts"]["contributing"], 4);

  // Edges may be given as text or as a numerator and denominator, mixed in one list. The first bin
  // holds 1 of 4 values over a width of 1/2, so its density is 1/4 divided by 1/2, or 1/2; the
  // second holds the other three, giving 3/2. A density may exceed 1.
  auto halves = bin_analysis("data_histogram", pets({"0.1", "0.6", "0.7", "1"}, {}),
                             {{"columnId", "height"}, {"edges", {"0", {{"numerator", "1"}, {"denominator", "2"}}, "1"}}});
  ASSERT_TRUE(halves.has_value()) << halves.error().message;
  EXPECT_EQ((*halves)["bins"][0]["frequency"], wire("1/4"));
  EXPECT_EQ((*halves)["bins"][0]["density"], wire("1/2"));
  EXPECT_EQ((*halves)["bins"][1]["density"], wire("3/2"));

  // Values a double cannot tell from the edge 1/3 fall on their own side of
  // it.
  const std::string below_third = "0." + std::string(30, '3');
  // Thirty decimals ending in 4 lie just above 1/3, as thirty threes lie just below it. The middle
  // row is exactly the edge and belongs to the upper bin.
  const std::string above_third = "0." + std::string(29, '3') + "4";
  auto thirds =
      bin_analysis("data_histogram", pets({below_third, "1/3", above_third}, {}),
                   {{"columnId", "height"}, {"edges", {"0", {{"numerator", "1"}, {"denominator", "3"}}, "1"}}});
  ASSERT_TRUE(thirds.has_value()) << thirds.error().message;
  EXPECT_EQ((*thirds)["bins"][0]["rowIds"], json({"S:row:0"}));
  EXPECT_EQ((*thirds)["bins"][1]["rowIds"], json({"S:row:1", "S:row:2"}));

  // Nothing contributes, so neither share nor density has a divisor and both are null, while the
  // bin itself is still listed.
  auto empty = bin_analysis("data_histogram", pets({""}, {}),
                            {{"columnId", "height"}, {"edges", {"0", "1"}}, {"recipe", {{"missing", "excludeWithCounts"}}}});
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ((*empty)["bins"][0]["frequency"], nullptr);
  EXPECT_EQ((*empty)["bins"][0]["density"], nullptr);

  // A bin of one row more than a bin names lists its first rows only.
  auto full = bin_analysis("data_histogram", pets(std::vector<std::string>(kBinRowIdLimit + 1, "1"), {}),
                           {{"columnId", "height"}, {"edges", {"0", "2"}}});
  ASSERT_TRUE(full.has_value()) << full.error().message;
  json first_rows = json::array();
  for (std::size_t row = 0; row < kBinRowIdLimit; ++row) first_rows.push_back("S:row:" + std::to_string(row));
  // The count covers all 257 rows even though the ids stop at 256.
  EXPECT_EQ((*full)["bins"][0]["count"], kBinRowIdLimit + 1);
  EXPECT_EQ((*full)["bins"][0]["rowIds"], first_rows);
}

// Each case pins one refusal, and several hold two faults at once to fix which is reported first.
TEST(DataFrequency, RefusalsOfBothAnalyses) {
  const auto height_edges = [](json edges) { return json{{"columnId", "height"}, {"edges", std::move(edges)}}; };
  struct Case {
    const char* operation;
    std::vector<std::vector<std::string>> records;
    json arguments;
    const char* code;
    const char* message;
  };
  // Invalid cells are reported before missing ones, as the height column with both shows. A
  // histogram checks its column and then its cells before it reads the edges, so an `edges` of 3
  // goes unmentioned in both of those cases. Edges given as JSON numbers are refused, even whole
  // ones. In the last case 20.5 and -1 both lie outside 0 to 20, and the earlier row, row 1, is
  // the one named.
  const Case cases[] = {
      {"data_frequency", pets({"1"}, {}), {{"columnId", "note"}}, "typed_column_required",
       "Review this column as numeric, categorical or Boolean."},
      {"data_frequency", pets({"1", "x", ""}, {}), {{"columnId", "height"}}, "invalid_cell",
       "Correct or explicitly exclude invalid values."},
      {"data_frequency", pets({"1", ""}, {}), {{"columnId", "height"}}, "missing_policy_required",
       "Choose a missing-value policy."},
      {"data_frequency", pets({"1"}, {}), json::object(), "invalid_analysis", "Choose columnId."},
      {"data_histogram", pets({"1"}, {}), {{"columnId", "pet"}, {"edges", 3}}, "numeric_column_required",
       "Choose a numeric column."},
      {"data_histogram", pets({"1", "x"}, {}), height_edges(3), "invalid_cell",
       "Correct or explicitly exclude 1 invalid values in Column height."},
      {"data_histogram", pets({"1"}, {}), {{"columnId", "height"}}, "invalid_bins", "Supply rational bin edges."},
      {"data_histogram", pets({"1"}, {}), height_edges({0, 1}), "invalid_bins", "Supply rational bin edges."},
      {"data_histogram", pets({"1"}, {}), height_edges({"0", "one"}), "invalid_bins", "Supply rational bin edges."},
      {"data_histogram", pets({"1"}, {}), height_edges({"0"}), "invalid_bins", "Choose 2–65 strictly increasing edges."},
      {"data_histogram", pets({"1"}, {}), height_edges(std::vector<std::string>(66, "1")), "invalid_bins",
       "Choose 2–65 strictly increasing edges."},
      {"data_histogram", pets({"1"}, {}), height_edges({"0", "0", "1"}), "invalid_bins",
       "Choose 2–65 strictly increasing edges."},
      {"data_histogram", pets({"3", "20.5", "-1"}, {}), height_edges({"0", "10", "20"}), "uncovered_observation",
       "Histogram edges do not cover row S:row:1."},
  };
  for (const auto& [operation, records, arguments, code, message] : cases) {
    auto answer = bin_analysis(operation, records, arguments);
    ASSERT_FALSE(answer.has_value()) << arguments.dump();
    EXPECT_EQ(answer.error().code, code) << arguments.dump();
    EXPECT_EQ(answer.error().message, message) << arguments.dump();
  }
  // 65 increasing edges are accepted.
  std::vector<std::string> edges;
  // Edges 0 to 64 make the 64 bins that are the most allowed, the accepted side of the limit that
  // 66 edges overstep above.
  for (int index = 0; index < 65; ++index) edges.push_back(std::to_string(index));
  EXPECT_TRUE(bin_analysis("data_histogram", pets({"1"}, {}), height_edges(edges)).has_value());
}

}  // namespace
}  // namespace kelvra::core::data::frequency_test
