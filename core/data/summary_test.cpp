/*
 * Checks the summary against hand-worked cases, refusals, the edge of the arithmetic bound and an
 * independent exact calculation. Most tests build rows from texts and run "data_summary" through
 * data_evaluate_operation, so column lookup, missing-value policy and statistics are exercised
 * together. The test of the arithmetic bound calls data_summary_statistics directly with values it
 * builds itself. Expected rationals are compared in their wire form, so a result has to be exact,
 * not merely close.
 */
#include "core/data/summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/testing/data_fixtures.h"

namespace kelvra::core::data::summary_test {
namespace {

using nlohmann::json;

json wire(const char* text) { return test_support::data_wire_rational(text); }

// Only the first field of each record varies; the other three are filler. Row ids follow the input
// order, as in "S:row:0", which the expected evidence relies on.
std::vector<Row> height_rows(const std::vector<std::string>& heights) {
  std::vector<std::vector<std::string>> records;
  for (const std::string& height : heights) records.push_back({height, "cat", "true", "n"});
  return test_support::data_rows_of(test_support::data_analysis_specification(), records);
}

// Each call starts a fresh budget, so no case spends what another needs.
MathOutcome<json> summarise(const std::vector<Row>& rows, const json& arguments,
                            const DataSpecification& specification = test_support::data_analysis_specification()) {
  ComputationBudget budget = start_computation_budget();
  return data_evaluate_operation(specification, rows, "data_summary", arguments, budget);
}

// Names no policy for missing values, so a column with an empty cell is refused. The constant
// below asks for their exclusion instead.
const json kHeight = {{"columnId", "height"}};
const json kHeightExcluding = {{"columnId", "height"}, {"recipe", {{"missing", "excludeWithCounts"}}}};

// `rest` is the weight of the lower position and `w` that of the upper one, in the order of the
// positions.
json evidence(std::vector<std::size_t> positions, std::vector<std::string> row_ids, const char* rest, const char* w) {
  return {{"positions", positions},
          {"rowIds", row_ids},
          {"weights", {wire(rest), wire(w)}},
          {"convention", "linear-interpolation-(n-1)p"}};
}

TEST(DataSummary, StatisticsWithEvidence) {
  struct Case {
    std::vector<std::string> heights;
    json arguments;
    json expected;  // the members checked
  };
  // The first case sorts to 1, 2, 3, 4, which come from rows 1, 3, 0, 2. The median lies at 3·1/2
  // = 1.5, halfway between 2 and 3. The lower quartile lies at 0.75, so 1 + 3/4 = 7/4, and the
  // upper one at 2.25, so 3 + 1/4 = 13/4. In the second case the quartiles fall on whole
  // positions, 2 and 4, and the fences −1 and 7 leave only 100 outside.
  const Case cases[] = {
      {{"3", "1", "4", "2"},
       kHeight,
       {{"n", 4},
        {"sum", wire("10")},
        {"mean", wire("5/2")},
        {"median", wire("5/2")},
        {"q1", wire("7/4")},
        {"q3", wire("13/4")},
        {"iqr", wire("3/2")},
        {"range", wire("3")},
        {"quantileEvidence",
         {{"median", evidence({1, 2}, {"S:row:3", "S:row:0"}, "1/2", "1/2")},
          {"q1", evidence({0, 1}, {"S:row:1", "S:row:3"}, "1/4", "3/4")},
          {"q3", evidence({2, 3}, {"S:row:0", "S:row:2"}, "3/4", "1/4")}}}}},
      {{"1", "2", "3", "4", "100"},
       kHeight,
       {{"q1", wire("2")},
        {"q3", wire("4")},
        {"iqr", wire("2")},
        {"boxPlot",
         {{"lowerFence", wire("-1")},
          {"upperFence", wire("7")},
          {"lowerWhisker", wire("1")},
          {"upperWhisker", wire("4")},
          {"outliers", {{{"rowId", "S:row:4"}, {"value", wire("100")}}}},
          {"outlierCount", 1}}}}},
      {{"7"},
       kHeight,
       {{"n", 1},
        {"mean", wire("7")},
        {"minimum", wire("7")},
        {"maximum", wire("7")},
        {"range", wire("0")},
        {"median", wire("7")},
        {"iqr", wire("0")},
        {"quantileEvidence",
         {{"median", evidence({0, 0}, {"S:row:0", "S:row:0"}, "1", "0")},
          {"q1", evidence({0, 0}, {"S:row:0", "S:row:0"}, "1", "0")},
          {"q3", evidence({0, 0}, {"S:row:0", "S:row:0"}, "1", "0")}}},
        {"boxPlot",
         {{"lowerFence", wire("7")},
          {"upperFence", wire("7")},
          {"lowerWhisker", wire("7")},
          {"upperWhisker", wire("7")},
          {"outliers", json::array()},
          {"outlierCount", 0}}},
        {"varianceN", wire("0")},
        {"standardDeviationN", {{"exact", wire("0")}, {"approximate", 0.0}}},
        {"varianceSample", nullptr},
        {"standardDeviationSample", nullptr}}},
      {{"1", "2"},
       kHeight,
       {{"varianceN", wire("1/4")},
        {"standardDeviationN", {{"exact", wire("1/2")}, {"approximate", 0.5}}},
        {"varianceSample", wire("1/2")},
        {"standardDeviationSample", {{"radicand", wire("1/2")}, {"approximate", 0.7071067811865476}}},
        {"unitLabel", "cm"},
        {"varianceUnit", "(cm)²"},
        {"convention", "linear-interpolation-(n-1)p"}}},
      {{"", ""},
       kHeightExcluding,
       {{"n", 0},
        {"sum", wire("0")},
        {"mean", nullptr},
        {"minimum", nullptr},
        {"q1", nullptr},
        {"iqr", nullptr},
        {"varianceN", nullptr},
        {"standardDeviationN", nullptr},
        {"quantileEvidence", {{"q1", nullptr}, {"median", nullptr}, {"q3", nullptr}}},
        {"boxPlot", nullptr},
        {"counts",
         {{"totalRows", 2},
          {"filterIncluded", 2},
          {"filterFalse", 0},
          {"filterUnknown", 0},
          {"contributing", 0},
          {"missing", 2},
          {"invalid", 0}}}}},
      {{"", "-3/4", "0.5"},
       kHeightExcluding,
       {{"n", 2}, {"sum", wire("-1/4")}, {"minimum", wire("-3/4")}, {"counts", {{"contributing", 2}, {"missing", 1}}}}},
  };
  for (const auto& [heights, arguments, expected] : cases) {
    auto summary = summarise(height_rows(heights), arguments);
    ASSERT_TRUE(summary.has_value()) << summary.error().message;
    // Only the members a case lists are compared, so each case can stay with what it is about.
    for (const auto& [key, value] : expected.items()) {
      // The counts are compared one by one, because a case may list only some of them.
      if (key == "counts") {
        for (const auto& [count, number] : value.items()) EXPECT_EQ((*summary)["counts"][count], number) << count;
        continue;
      }
      EXPECT_EQ((*summary)[key], value) << key << " of " << json(heights).dump();
    }
  }
}

// A value on a fence is inside it; past the listing limit the outliers are
// still counted, and the list keeps the first ones in value order.
TEST(DataSummary, OutliersLieStrictlyOutsideTheFencesAndTheirListIsBounded) {
  // The quartiles are 2 and 4, so the upper fence is 4 + 3 = 7, exactly the largest value.
  auto fenced = summarise(height_rows({"1", "2", "3", "4", "7"}), kHeight);
  ASSERT_TRUE(fenced.has_value());
  EXPECT_EQ((*fenced)["boxPlot"]["upperFence"], wire("7"));
  EXPECT_EQ((*fenced)["boxPlot"]["upperWhisker"], wire("7"));
  EXPECT_EQ((*fenced)["boxPlot"]["outliers"], json::array());
  EXPECT_EQ((*fenced)["boxPlot"]["outlierCount"], 0);

  // A thousand zeros put both quartiles, and so both fences, at 0: every one
  // is past the listing limit.
  std::vector<std::string> heights(1000, "0");
  // Appends 257 ones to the thousand zeros. The upper quartile is at position 1256·3/4 = 942,
  // still among the zeros, so both fences are 0 and each one is an outlier.
  heights.resize(1000 + kBoxPlotOutlierLimit + 1, "1");
  auto many = summarise(height_rows(heights), kHeight);
  ASSERT_TRUE(many.has_value());
  const json& plot = (*many)["boxPlot"];
  EXPECT_EQ(plot["lowerFence"], wire("0"));
  EXPECT_EQ(plot["upperFence"], wire("0"));
  ASSERT_EQ(plot["outliers"].size(), kBoxPlotOutlierLimit);
  EXPECT_EQ(plot["outlierCount"], kBoxPlotOutlierLimit + 1);
  // Equal outliers are ordered by row id. The ids of the ones all have four digits, so their order
  // as text is also their numeric order.
  EXPECT_EQ(plot["outliers"][0], (json{{"rowId", "S:row:1000"}, {"value", wire("1")}}));
  // The last row listed is 1255; row 1256 is counted but not named.
  EXPECT_EQ(plot["outliers"].back()["rowId"], "S:row:" + std::to_string(1000 + kBoxPlotOutlierLimit - 1));
}

TEST(DataSummary, EqualValuesFollowRowIds) {
  std::vector<Row> rows = height_rows({"5", "5"});
  // The ids run against the order of the rows, so evidence in input order would give r2, r1 and
  // fail. The lower quartile of two values lies at position 1/4 and therefore names both rows.
  rows[0].id = "r2";
  rows[1].id = "r1";
  auto summary = summarise(rows, kHeight);
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ((*summary)["quantileEvidence"]["q1"]["rowIds"], json({"r1", "r2"}));
}

TEST(DataSummary, RefusesColumnsItCannotSummarise) {
  DataSpecification unitless = test_support::data_analysis_specification();
  // Column 0 is the height column, the one summarised at the end of this test.
  unitless.columns[0].unit_label.clear();
  struct Case {
    std::vector<std::string> heights;
    json arguments;
    const char* code;
    const char* message;
  };
  // Code and message are both pinned down. The fourth case holds three missing cells and one
  // invalid cell: missing ones are excluded there, so the message must count only the invalid one.
  // The last two show that naming no policy and asking for complete data are refused alike.
  const Case cases[] = {
      {{"1"}, json::object(), "invalid_analysis", "Choose columnId."},
      {{"1"}, {{"columnId", "weight"}}, "missing_column", "Choose a column in this captured schema."},
      {{"1"}, {{"columnId", "pet"}}, "numeric_column_required", "Choose a numeric column."},
      {{"", "", "", "x", "2"}, kHeightExcluding, "invalid_cell",
       "Correct or explicitly exclude 1 invalid values in Column height."},
      {{"", "2"}, kHeight, "missing_policy_required",
       "Column height has 1 missing values. Choose whether this analysis excludes them."},
      {{"", "2"}, {{"columnId", "height"}, {"recipe", {{"missing", "requireComplete"}}}}, "missing_policy_required",
       "Column height has 1 missing values. Choose whether this analysis excludes them."},
  };
  for (const auto& [heights, arguments, code, message] : cases) {
    auto summary = summarise(height_rows(heights), arguments);
    ASSERT_FALSE(summary.has_value()) << arguments.dump();
    EXPECT_EQ(summary.error().code, code);
    EXPECT_EQ(summary.error().message, message);
  }
  // Without a unit the variance has none either: both labels are empty texts, not null.
  auto plain = summarise(height_rows({"1"}), kHeight, unitless);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ((*plain)["unitLabel"], "");
  EXPECT_EQ((*plain)["varianceUnit"], "");
}

// The sum and the squared deviations come from integers over one common
// denominator only where no step of the fold value by value could pass the
// 512-bit bound; elsewhere the fold decides, and fails at the step past it.
// ±2^-250 four times each: both ways succeed. ±c/2^257 for c = 1 (seven
// times) and 11: every result fits (the squares sum to 2^-506), but the
// first squared deviation has a denominator of 2^514, so the fold fails.
// Coprime denominators of 301 bits: their sum passes the bound. Two equal
// values with such a denominator: every deviation is zero, so the fold
// succeeds though the bound on it cannot show it.
TEST(DataSummary, SumsOverOneDenominatorOnlyWhereTheFoldCannotFail) {
  // 2^-250 over eight values gives nL = 2^253, which is within half the bound, so the integer sums
  // are used. With 2^-300 even two values give 2^301, past that half, so the fold decides.
  const mpq_class a250(1, mpz_class(1) << 250);
  const mpq_class a300(1, mpz_class(1) << 300);
  std::vector<mpq_class> past_in_a_square;
  // Each magnitude is added with both signs, so the mean is zero and every deviation is the value
  // itself. The sixteen squares sum to (14 + 2·121)/2^514 = 2^8/2^514 = 2^-506.
  for (const long c : {1, 1, 1, 1, 1, 1, 1, 11}) {
    past_in_a_square.push_back(mpq_class(c, mpz_class(1) << 257));
    past_in_a_square.push_back(mpq_class(-c, mpz_class(1) << 257));
  }
  mpz_class three_190;
  // A power of three shares no factor with a power of two, so the common denominator is the full
  // product.
  mpz_ui_pow_ui(three_190.get_mpz_t(), 3, 190);
  struct Case {
    std::vector<mpq_class> values;
    bool fits;
  };
  const Case cases[] = {
      {{a250, a250, a250, a250, -a250, -a250, -a250, -a250}, true},
      {past_in_a_square, false},
      {{a300, mpq_class(1, three_190)}, false},
      {{a300, a300}, true},
  };
  for (const auto& [values, fits] : cases) {
    std::vector<Row> rows(values.size());
    std::vector<DataRational> held;
    // All values are in place before the loop below takes their addresses. Growing the vector
    // afterwards could move them and leave the pointers dangling.
    for (const mpq_class& value : values) held.push_back(DataRational{value});
    std::vector<NumericValue> numbers;
    for (std::size_t index = 0; index < values.size(); ++index) {
      rows[index].id = "r" + std::to_string(index);
      numbers.push_back(NumericValue{&rows[index], &held[index]});
    }
    ComputationBudget budget = start_computation_budget();
    auto summary = data_summary_statistics(numbers, json::object(), "", budget);
    ASSERT_EQ(summary.has_value(), fits) << values.front().get_str();
    if (!fits) {
      EXPECT_EQ(summary.error().code, "arithmetic_limit");
      continue;
    }
    // The reference uses plain mpq_class arithmetic without a bound and follows the definition
    // directly: squared deviations from the mean, summed.
    mpq_class sum = 0;
    for (const mpq_class& value : values) sum += value;
    const mpq_class mean = sum / static_cast<long>(values.size());
    mpq_class squares = 0;
    for (const mpq_class& value : values) squares += (value - mean) * (value - mean);
    const auto as_wire = [](const mpq_class& value) { return wire(value.get_str().c_str()); };
    EXPECT_EQ((*summary)["sum"], as_wire(sum));
    EXPECT_EQ((*summary)["varianceN"], as_wire(squares / static_cast<long>(values.size())));
  }
}

TEST(DataSummary, AgreesWithAnExactReferenceOnGeneratedRows) {
  std::vector<std::string> heights;
  std::vector<mpq_class> reference;
  // A fixed seed and a generator in unsigned arithmetic, where wrapping round is well defined,
  // give the same rows on each run.
  unsigned state = 12'345;
  for (int index = 0; index < 2'000; ++index) {
    state = state * 1'103'515'245u + 12'345u;
    // The numerators range from −10000 to 10000, and the denominators below from 1 to 12. All
    // denominators therefore divide 27720, which is small enough for the sums over one common
    // denominator to be used.
    const long numerator = static_cast<long>(state % 20'001) - 10'000;
    const long denominator = static_cast<long>((state >> 16) % 12) + 1;
    // The text may be an unreduced fraction such as 6/4, so reading it has to reduce it just as
    // the reference does.
    heights.push_back(std::to_string(numerator) + "/" + std::to_string(denominator));
    mpq_class value(numerator, denominator);
    value.canonicalize();
    reference.push_back(value);
  }
  auto summary = summarise(height_rows(heights), kHeight);
  ASSERT_TRUE(summary.has_value()) << summary.error().message;

  mpq_class sum = 0;
  for (const mpq_class& value : reference) sum += value;
  const mpq_class mean = sum / 2'000;
  mpq_class squares = 0;
  for (const mpq_class& value : reference) squares += (value - mean) * (value - mean);
  // Sorted by value alone: ties do not matter here, since only values and no row ids are compared.
  std::sort(reference.begin(), reference.end());
  // Median at position 999.5; q3 at 1499.25.
  const mpq_class median = (reference[999] + reference[1'000]) / 2;
  // The position is 1999·3/4 = 1499.25, hence a quarter of the gap to the next value.
  const mpq_class q3 = reference[1'499] + (reference[1'500] - reference[1'499]) / 4;
  const auto as_wire = [](const mpq_class& value) { return wire(value.get_str().c_str()); };
  EXPECT_EQ((*summary)["sum"], as_wire(sum));
  EXPECT_EQ((*summary)["mean"], as_wire(mean));
  // Divides by n − 1 = 1999, so this checks the sample variance, where the test of the arithmetic
  // bound checks the one over n.
  EXPECT_EQ((*summary)["varianceSample"], as_wire(squares / 1'999));
  EXPECT_EQ((*summary)["median"], as_wire(median));
  EXPECT_EQ((*summary)["q3"], as_wire(q3));
  EXPECT_EQ((*summary)["minimum"], as_wire(reference.front()));
  EXPECT_EQ((*summary)["maximum"], as_wire(reference.back()));
}

}  // namespace
}  // namespace kelvra::core::data::summary_test
