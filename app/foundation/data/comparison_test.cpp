/*
 * Builds small notebooks in memory, runs the model comparison on them and checks the rows, counts,
 * refusals and claim verdicts it gives. A probability item "w" is made first, its workspace is
 * copied into a notebook, and the data item "d" is added to that. The request helpers then write
 * the JSON request, and compare() runs it under a fresh budget and reads the prepared texts back
 * into values. Later tests call the sorting, provenance, claim and operation entry points
 * directly. Expected values are exact rationals, worked out by hand from weights that are 1/4, 1/4
 * and 1/2 unless a test gives others.
 */
#include "app/foundation/data/comparison.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/foundation/data/captured.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/data/views.h"
#include "app/testing/data_documents.h"
#include "app/testing/written_answers.h"
#include "app/testing/probability_items.h"
#include "core/data/testing/data_fixtures.h"
#include "core/json/format.h"
#include "core/probability/testing/event_models.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using core::data::ColumnKind;
using testing::data_refusal;
using testing::written_answer;
using testing::DataDocumentBuilder;
using testing::ProbabilityItemsBuilder;
using test_support::data_column;
using test_support::data_wire_rational;

// "Weighted outcomes" as the item "w" with the weights 1, 1, 2 (so the event
// "onlyA" has probability 1/4 and A, B, C the probabilities 1/4, 1/4, 1/2)
// and the scores given, unlinked.
ProbabilityItemsBuilder weighted_model(const std::vector<std::string>& scores = {"1", "2", "3"},
                                       const std::vector<std::string>& weights = {"1", "1", "2"}) {
  // Both vectors are read at the places 0, 1 and 2 without a check, so a caller that passes its
  // own scores or weights must give three of each, in the order A, B, C.
  ProbabilityItemsBuilder models;
  models.probability("w", testing::weighted_outcomes_specification(),
                     {{"wA", weights[0]}, {"wB", weights[1]}, {"wC", weights[2]},
                      {"sA", scores[0]}, {"sB", scores[1]}, {"sC", scores[2]}},
                     false);
  return models;
}

// A notebook holding the models' items and a data item "d" of one column
// `column` with these field texts.
DataDocumentBuilder observed_beside(ProbabilityItemsBuilder& models, const core::data::Column& column,
                                    const std::vector<std::string>& fields) {
  // The models' state is taken as it stands at this call, so the probability item must already be
  // in the builder. The data item comes after it, and each field text becomes a record of its own,
  // so the place of a text in `fields` is the number in its row id.
  DataDocumentBuilder notebook;
  notebook.state = models.workspace();
  std::vector<std::vector<std::string>> records;
  for (const std::string& field : fields) records.push_back({field});
  notebook.data_item("d", test_support::data_specification({column}), records);
  return notebook;
}

// Gives each level the same text in both of its members, so a test can use one word, such as
// "cat", as the field text of a row and as the key of a category mapping. The order of `levels`
// matters where several categories join in one row.
core::data::Column categorical_column(const std::string& id, const std::vector<std::string>& levels) {
  core::data::Column column = data_column(id, ColumnKind::Categorical);
  for (const std::string& level : levels) column.category_levels.push_back({level, level});
  return column;
}

// The recipe is an empty object and not left out, because an absent recipe is refused. No offset
// is set, so a request answers from the first row unless the test adds one.
json comparison_request(const std::string& column_id, json model) {
  json request = DataDocumentBuilder::request("d", "data_model_comparison");
  request["columnId"] = column_id;
  request["recipe"] = json::object();
  request["model"] = std::move(model);
  return request;
}

// Holds what the three kinds of comparison share. The confirmation is true from the start, since
// without it the comparison stops before it reads the model; the callers add the member that their
// kind needs.
json model_of(const std::string& kind) {
  return {{"item", ProbabilityItemsBuilder::ref("w")}, {"contextId", "w-context"}, {"mappingConfirmed", true},
          {"kind", kind}};
}

json event_model(const std::string& event_id = "onlyA") {
  json model = model_of("event");
  model["eventId"] = event_id;
  return model;
}

json variable_model() {
  json model = model_of("variable");
  model["variableId"] = "score";
  return model;
}

// `mapping` takes each declared category either to the text of an outcome key or to an object of
// kind "outside". Leaving a declared category out is refused, even when no row holds it.
json outcomes_model(json mapping) {
  json model = model_of("outcomes");
  model["categoryMapping"] = std::move(mapping);
  return model;
}

// The comparison's values, its written members read back.
Result<json> compare(const DataDocumentBuilder& notebook, const json& request) {
  // A refusal goes back as it came, so that tests can compare its code and message. The
  // invalid_data error made here stands for something else: an answer that was given but whose
  // prepared texts could not be read back. Without that reading, `bins` and `modelSpecification`
  // could not be compared with plain JSON.
  core::ComputationBudget budget = core::start_computation_budget();
  auto answer = compare_data_with_model(notebook.state, read_data_request(request), budget);
  if (!answer) return answer;
  auto read = core::parse_prepared_json_texts(std::move(*answer));
  if (!read) return std::unexpected(invalid_data_error());
  return std::move(*read);
}

json rational(const char* text) { return data_wire_rational(text); }

// The form in which a row shows a value of a numeric column, with the number as a numerator and
// denominator pair.
json numeric_value(const char* text) { return {{"kind", "numeric"}, {"value", rational(text)}}; }

// The keys of the answer's rows, in order.
std::vector<std::string> row_keys(const json& answer) {
  std::vector<std::string> keys;
  for (const json& row : answer.at("bins")) keys.push_back(row.at("key").get<std::string>());
  return keys;
}

// Positions count from 0 over the records of the item "d", so row_ids({2, 5}) names its third and
// sixth records. The order given is kept, since the order of ids in a row is part of what is
// checked.
std::vector<std::string> row_ids(std::initializer_list<int> positions) {
  std::vector<std::string> ids;
  for (const int position : positions) ids.push_back("d:row:" + std::to_string(position));
  return ids;
}

// Eight rows contribute and the event has probability 1/4, so 8 * 1/4 = 2 true rows are expected
// and 8 * 3/4 = 6 false ones. The differences are observed less expected: 6 - 2 = 4 for true and 2
// - 6 = -4 for false. "b:false" comes first because the keys are ordered by their bytes.
TEST(DataModelComparison, EventOfOneQuarterOnSixTrueAndTwoFalse) {
  ProbabilityItemsBuilder models = weighted_model();
  DataDocumentBuilder notebook = observed_beside(models, data_column("won", ColumnKind::Boolean),
                                                 {"true", "true", "false", "true", "true", "false", "true", "true"});
  const json request = comparison_request("won", event_model());
  auto answer = compare(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  const json expected_bins = {
      {{"count", 2}, {"countDifference", rational("-4")}, {"expectedCount", rational("6")},
       {"frequency", rational("1/4")}, {"key", "b:false"}, {"memberCount", 2}, {"outsideSupport", false},
       {"probability", rational("3/4")}, {"rowIds", row_ids({2, 5})},
       {"value", {{"kind", "boolean"}, {"value", false}}}},
      {{"count", 6}, {"countDifference", rational("4")}, {"expectedCount", rational("2")},
       {"frequency", rational("3/4")}, {"key", "b:true"}, {"memberCount", 6}, {"outsideSupport", false},
       {"probability", rational("1/4")}, {"rowIds", row_ids({0, 1, 3, 4, 6, 7})},
       {"value", {{"kind", "boolean"}, {"value", true}}}}};
  EXPECT_EQ(answer->at("bins"), expected_bins);
  EXPECT_EQ(answer->at("counts").at("contributing"), 8);
  EXPECT_EQ(answer->at("estimatedFromSameData"), false);
  // The request's model comes back unchanged, which the claim tests use to make a result path of a
  // chosen length.
  EXPECT_EQ(answer->at("model"), request.at("model"));
  EXPECT_EQ(answer->at("modelEvidence").at("probability"), rational("1/4"));
  EXPECT_EQ(answer->at("modelSpecification"), testing::weighted_outcomes_specification());
  EXPECT_EQ(answer->at("offset"), 0);
  EXPECT_EQ(answer->at("totalBins"), 2);
  EXPECT_EQ(answer->at("unitLabel"), nullptr);
  // Fixes the set of members as well as their values: a member added to the answer fails here
  // until the test is brought up to date.
  EXPECT_EQ(answer->size(), 9u);
}

TEST(DataModelComparison, CategoriesMapToModelOutcomesOrOutsideBuckets) {
  ProbabilityItemsBuilder models = weighted_model();
  // cat and fish are both A; bird is observed outside the model, eel
  // declared but never observed; C is never observed.
  DataDocumentBuilder notebook =
      observed_beside(models, categorical_column("pet", {"cat", "dog", "fish", "bird", "eel"}),
                      {"cat", "fish", "dog", "bird", "cat"});
  // Each of the five declared levels has an entry, "eel" included, because the mapping must cover
  // the declared categories and not just the observed ones. Sending both "cat" and "fish" to "A"
  // is allowed and adds their rows together.
  const json mapping = {{"cat", "A"}, {"dog", "B"}, {"fish", "A"}, {"bird", {{"kind", "outside"}}},
                        {"eel", {{"kind", "outside"}}}};
  auto answer = compare(notebook, comparison_request("pet", outcomes_model(mapping)));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(row_keys(*answer), (std::vector<std::string>{"A", "B", "C", "outside:bird", "outside:eel"}));
  const json& bins = answer->at("bins");
  // Two categories added into one row, the first category's rows first,
  // shown as the model shows the outcome.
  EXPECT_EQ(bins[0].at("count"), 3);
  // "cat" is declared before "fish", so its rows 0 and 4 precede row 1. Sorting the ids by
  // position would give 0, 1, 4 and fail here.
  EXPECT_EQ(bins[0].at("rowIds"), row_ids({0, 4, 1}));
  EXPECT_EQ(bins[0].at("value"), testing::probability_atom("A"));
  // Five observations at probability 1/4 give 5/4; the expected count stays an exact fraction and
  // is not rounded to whole rows.
  EXPECT_EQ(bins[0].at("expectedCount"), rational("5/4"));
  // An outcome of the model never observed.
  EXPECT_EQ(bins[2].at("count"), 0);
  EXPECT_EQ(bins[2].at("frequency"), rational("0"));
  EXPECT_EQ(bins[2].at("rowIds"), json::array());
  EXPECT_EQ(bins[2].at("outsideSupport"), false);
  // C has probability 1/2, so 5/2 rows are expected, and 0 - 5/2 = -5/2.
  EXPECT_EQ(bins[2].at("countDifference"), rational("-5/2"));
  // Observed outside the model: probability 0, shown as observed.
  EXPECT_EQ(bins[3].at("probability"), rational("0"));
  EXPECT_EQ(bins[3].at("outsideSupport"), true);
  EXPECT_EQ(bins[3].at("value"), (json{{"kind", "categorical"}, {"value", "bird"}}));
  // A category mapped outside keeps its row at a count of 0, but `outsideSupport` stays false: the
  // flag tells that something was observed outside the model, not that the mapping allows for it.
  EXPECT_EQ(bins[4].at("count"), 0);
  EXPECT_EQ(bins[4].at("outsideSupport"), false);
}

// With no contributing row a frequency would be 0/0, so it is null and not 0, while the expected
// count is 0 times the probability and therefore an exact 0. The model's three outcomes are still
// listed, which is why the total is 3 although the column has one category.
TEST(DataModelComparison, NothingContributingLeavesFrequenciesUndefined) {
  ProbabilityItemsBuilder models = weighted_model();
  DataDocumentBuilder notebook = observed_beside(models, categorical_column("pet", {"cat"}), {""});
  json request = comparison_request("pet", outcomes_model({{"cat", "A"}}));
  request["recipe"] = {{"missing", "excludeWithCounts"}};
  auto answer = compare(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  for (const json& row : answer->at("bins")) {
    EXPECT_EQ(row.at("frequency"), nullptr);
    EXPECT_EQ(row.at("expectedCount"), rational("0"));
  }
  EXPECT_EQ(answer->at("totalBins"), 3);
}

// The scores give A the value 10, B 1/2 and C 2, so the model knows three of the four distinct
// values observed and 7 lies outside it. The values are chosen so that byte order and number order
// differ, which shows which of the two the rows follow.
TEST(DataModelComparison, NumericRowsFollowTheirExactValues) {
  ProbabilityItemsBuilder models = weighted_model({"10", "1/2", "2"});
  core::data::Column length = data_column("length", ColumnKind::Numeric);
  length.unit_label = "m";
  DataDocumentBuilder notebook = observed_beside(models, length, {"10", "2", "1/2", "7", "2"});
  auto answer = compare(notebook, comparison_request("length", variable_model()));
  ASSERT_TRUE(answer) << answer.error().message;
  // By bytes n:1/2, n:10, n:2, n:7; by value 1/2 < 2 < 7 < 10.
  EXPECT_EQ(row_keys(*answer), (std::vector<std::string>{"n:1/2", "n:2", "n:7", "n:10"}));
  const json& bins = answer->at("bins");
  EXPECT_EQ(bins[1].at("count"), 2);
  EXPECT_EQ(bins[1].at("probability"), rational("1/2"));  // C's value
  EXPECT_EQ(bins[1].at("value"), numeric_value("2"));
  EXPECT_EQ(bins[2].at("outsideSupport"), true);
  EXPECT_EQ(bins[2].at("value"), numeric_value("7"));
  // The unit comes from the data column's own label; in the tests where the column has none, the
  // answer holds null.
  EXPECT_EQ(answer->at("unitLabel"), "m");
}

// The model's values 1, 2 and 3 are all among the observed 1 to 70, so both sides together make 70
// rows and not 73. One answer lists 64 of them, which leaves 65 to 70 for the page that starts at
// offset 64.
TEST(DataModelComparison, PagesRowsAndBoundsTheObservedValues) {
  ProbabilityItemsBuilder models = weighted_model();
  const auto values_up_to = [](int last) {
    std::vector<std::string> fields;
    for (int value = 1; value <= last; ++value) fields.push_back(std::to_string(value));
    return fields;
  };
  DataDocumentBuilder seventy = observed_beside(models, data_column("n", ColumnKind::Numeric), values_up_to(70));
  json request = comparison_request("n", variable_model());
  request["offset"] = 64;
  auto page = compare(seventy, request);
  ASSERT_TRUE(page) << page.error().message;
  EXPECT_EQ(page->at("totalBins"), 70);
  EXPECT_EQ(page->at("offset"), 64);
  EXPECT_EQ(row_keys(*page), (std::vector<std::string>{"n:65", "n:66", "n:67", "n:68", "n:69", "n:70"}));
  // A negative number, a text and a fraction are not refused but read as offset 0, and the answer
  // states the offset it used, so a caller can tell that it got the first page.
  for (const json& offset : {json(-1), json("3"), json(1.5)}) {
    request["offset"] = offset;
    auto first = compare(seventy, request);
    ASSERT_TRUE(first) << first.error().message;
    EXPECT_EQ(first->at("offset"), 0);
    EXPECT_EQ(first->at("bins").size(), 64u);
    EXPECT_EQ(first->at("bins")[0].at("key"), "n:1");
  }
  // An offset equal to the total is past the last row, whose place is 69. It gives an empty page
  // and no error, so a caller may step on by 64 until nothing comes.
  request["offset"] = 70;
  auto past = compare(seventy, request);
  ASSERT_TRUE(past) << past.error().message;
  EXPECT_EQ(past->at("bins"), json::array());

  // 257 distinct values are one more than kModelComparisonValueLimit. The limit is on the distinct
  // values observed, so asking for a single page of them does not get round it.
  DataDocumentBuilder many = observed_beside(models, data_column("n", ColumnKind::Numeric), values_up_to(257));
  EXPECT_EQ(data_refusal(compare(many, comparison_request("n", variable_model()))),
            "invalid_request: The observed comparison exceeds 256 values.");
}

// The observed side is made of what the loaded chunks keep of their rows:
// it answers as one walk over all the rows, however the rows are chunked,
// when the same chunks are asked again, and beside the walk over the rows a
// filter keeps. The value 2 is met in more rows than a bin names.
TEST(DataModelComparison, KeptTalliesAnswerAsOneWalkOverTheRows) {
  ProbabilityItemsBuilder models = weighted_model({"10", "7", "2"});
  std::vector<std::vector<std::string>> records;
  // Over 310 rows each remainder of 31 comes up ten times, so there are ten rows of 10, ten of 7
  // and 310 - 20 = 290 of 2. That is 34 more than the 256 ids a row lists, so the count and the
  // list of ids must part.
  for (int row = 0; row < 310; ++row) records.push_back({row % 31 == 0 ? "10" : row % 31 == 1 ? "7" : "2"});
  const auto chunked = [&](std::size_t chunk_rows) {
    DataDocumentBuilder notebook;
    notebook.state = models.workspace();
    notebook.data_item("d", test_support::data_specification({data_column("n", ColumnKind::Numeric)}), records,
                       chunk_rows);
    return notebook;
  };
  const json request = comparison_request("n", variable_model());
  // The filter keeps the rows that are not missing, and here no field is, so it drops nothing. The
  // answer must stay the same although the rows now pass through a filter.
  const json filtered = [&] {
    json made = request;
    made["recipe"] = {{"filter", {{"kind", "not"}, {"term", {{"kind", "isMissing"}, {"columnId", "n"}}}}}};
    return made;
  }();

  // A chunk size of 1000 holds all 310 rows in one chunk, and its answer is the reference for the
  // smaller sizes.
  auto whole = compare(chunked(1000), request);
  ASSERT_TRUE(whole) << whole.error().message;
  const json& twos = whole->at("bins")[0];
  ASSERT_EQ(twos.at("key"), "n:2");
  EXPECT_EQ(twos.at("count"), 290);
  EXPECT_EQ(twos.at("rowIds").size(), 256u);
  // One row a chunk makes 310 chunks; 7 makes 45, the last with two rows; 128 makes chunks of 128,
  // 128 and 54 rows. The sizes move the place where the 256 ids run out to different points within
  // a chunk.
  for (const std::size_t chunk_rows : {1, 7, 128}) {
    SCOPED_TRACE(chunk_rows);
    // The notebook is built once for each size and not once for each request, so the second
    // request meets the same chunks as the first. Building it inside the inner loop would leave
    // the repeated case untested.
    const DataDocumentBuilder notebook = chunked(chunk_rows);
    for (const json* asked : {&request, &request, &filtered}) {
      auto answer = compare(notebook, *asked);
      ASSERT_TRUE(answer) << answer.error().message;
      EXPECT_EQ(answer->at("bins"), whole->at("bins"));
      EXPECT_EQ(answer->at("counts"), whole->at("counts"));
    }
  }
}

// A tally kept by a version's first chunk stands for that version's chunks
// alone: another version that begins with the same chunk, as an edit of a
// later row makes, is counted over its own rows, also once the chunks the
// tally was made over are gone, and either version asked again answers as
// it did.
TEST(DataModelComparison, AKeptTallyAnswersOnlyForTheChunksItWasMadeOver) {
  ProbabilityItemsBuilder models = weighted_model({"10", "7", "2"});
  const auto chunked = [&](const std::vector<std::string>& values, std::size_t chunk_rows) {
    std::vector<std::vector<std::string>> records;
    for (const std::string& value : values) records.push_back({value});
    DataDocumentBuilder notebook;
    notebook.state = models.workspace();
    notebook.data_item("d", test_support::data_specification({data_column("n", ColumnKind::Numeric)}), records,
                       chunk_rows);
    return notebook;
  };
  // In chunks of three rows the two versions share the first chunk 2, 7, 2 and differ in the
  // second. The counts of 2, 7 and 10 are 3, 2 and 1 before the edit and 2, 1 and 3 after it, so a
  // tally taken from the wrong version shows in each of the rows.
  const std::vector<std::string> before = {"2", "7", "2", "10", "2", "7"};
  const std::vector<std::string> edited = {"2", "7", "2", "10", "10", "10"};
  const json request = comparison_request("n", variable_model());
  const auto bins_of = [&](const DataDocumentBuilder& notebook) {
    auto answer = compare(notebook, request);
    EXPECT_TRUE(answer) << answer.error().message;
    return answer ? answer->at("bins") : json();
  };
  // The reference bins come from notebooks of their own with all rows in one chunk, so they share
  // no chunk with the two notebooks tested below.
  const json before_bins = bins_of(chunked(before, 1000));
  const json edited_bins = bins_of(chunked(edited, 1000));
  // Guards the test itself: if both versions had equal bins, an answer made from the other
  // version's tally would pass unseen.
  ASSERT_NE(before_bins, edited_bins);

  // Held by pointer so that the first notebook can be destroyed partway through the test while the
  // second lives on.
  auto first = std::make_unique<DataDocumentBuilder>(chunked(before, 3));
  EXPECT_EQ(bins_of(*first), before_bins);
  DataDocumentBuilder second = chunked(edited, 3);
  // Puts the first notebook's opening chunk in the place of the second's, which holds the same
  // rows. The first notebook has been asked by now, so a tally may already be kept with that chunk
  // when the second is asked.
  second.state.data_chunks.at("d-chunk-0") = first->state.data_chunks.at("d-chunk-0");
  EXPECT_EQ(bins_of(second), edited_bins);
  EXPECT_EQ(bins_of(*first), before_bins);
  EXPECT_EQ(bins_of(second), edited_bins);
  // Takes away the first version's later chunk, while its opening chunk stays in use through the
  // second notebook. The second must still be counted over its own rows.
  first.reset();
  EXPECT_EQ(bins_of(second), edited_bins);
}

// The length the comparison counts as it writes its rows is its answer's
// text length: with a bin's ids taken whole from some chunks and cut short
// in the one that reaches the limit, with a model value nothing was
// observed of and an observed value outside the model, on every page; and
// with a model value that two outcomes share, listed with both.
TEST(DataModelComparison, CountsTheLengthOfItsAnswerAsItWritesIt) {
  std::vector<std::vector<std::string>> records;
  // At 7 rows a chunk the 256th row with the value 2 is row 273, the first row of its chunk. That
  // chunk holds six such rows and gives one id, which is the cut within a chunk that the length
  // must count correctly.
  for (int row = 0; row < 310; ++row) records.push_back({row % 31 == 0 ? "10" : row % 31 == 1 ? "7" : "2"});
  struct Case {
    std::vector<std::string> scores;
    std::size_t chunk_rows;
  };
  // With the scores 10, 7 and 3 the value 3 is never observed and the observed 2 is outside the
  // model. In the last case A and B share the value 10, and the observed 7 falls outside too.
  // Either way the rows are 2, 3, 7 and 10.
  const Case cases[] = {{{"10", "7", "3"}, 1}, {{"10", "7", "3"}, 7}, {{"10", "7", "3"}, 1000}, {{"10", "10", "3"}, 7}};
  for (const auto& [scores, chunk_rows] : cases) {
    ProbabilityItemsBuilder models = weighted_model(scores);
    DataDocumentBuilder notebook;
    notebook.state = models.workspace();
    notebook.data_item("d", test_support::data_specification({data_column("n", ColumnKind::Numeric)}), records,
                       chunk_rows);
    json request = comparison_request("n", variable_model());
    // There are four rows, so offset 1 gives a page without the long list of ids of the value 2,
    // and offset 4 gives an empty page, whose length must be right as well.
    for (const int offset : {0, 1, 4}) {
      SCOPED_TRACE(scores[1] + " for B, " + std::to_string(chunk_rows) + " rows a chunk, from row " +
                   std::to_string(offset));
      request["offset"] = offset;
      core::ComputationBudget budget = core::start_computation_budget();
      std::size_t text_size = 0;
      // The data item was added last, so it is the one at the back of the items. The rows are
      // viewed here because this overload expects its caller to have done so.
      auto context = find_item_data_context(notebook.state, notebook.state.items.back());
      ASSERT_TRUE(context) << context.error().message;
      auto rows = view_captured_rows(notebook.state, **context);
      ASSERT_TRUE(rows) << rows.error().message;
      auto answer = compare_data_with_model(notebook.state, read_data_request(request), *rows, budget, text_size);
      ASSERT_TRUE(answer) << answer.error().message;
      // Measures the answer as the comparison returned it, with its prepared texts. The helper
      // compare() is not used, since it reads those texts back and does not hand on the counted
      // length.
      EXPECT_EQ(text_size, core::json_value_text_size(*answer));
    }
  }
}

TEST(DataModelComparison, OutcomesOfAnAtomSpaceAndOfACountingSpace) {
  // Two draws without repetition from {a, b}: the outcomes are the two
  // arrangements, keyed by their compact JSON text.
  ProbabilityItemsBuilder models;
  models.probability("w", json::parse(test_support::probability_draw_text(2, 2, "ordered")), {}, false);
  DataDocumentBuilder notebook = observed_beside(models, categorical_column("order", {"ab", "ba"}), {"ab", "ab", "ba"});
  // These texts serve both as mapping targets and as row keys, so they must match byte for byte:
  // no spaces, and "memberId" before "poolId". The arrangement that starts with a sorts first.
  const std::string ab = R"([{"memberId":"a","poolId":"urn"},{"memberId":"b","poolId":"urn"}])";
  const std::string ba = R"([{"memberId":"b","poolId":"urn"},{"memberId":"a","poolId":"urn"}])";
  auto counted = compare(notebook, comparison_request("order", outcomes_model({{"ab", ab}, {"ba", ba}})));
  ASSERT_TRUE(counted) << counted.error().message;
  EXPECT_EQ(row_keys(*counted), (std::vector<std::string>{ab, ba}));
  EXPECT_EQ(counted->at("bins")[0].at("value"), json::parse(ab));
  // Each of the two arrangements has probability 1/2, so three observations give 3/2. The value
  // checked above is the outcome as JSON, while its key is the same outcome as text.
  EXPECT_EQ(counted->at("bins")[0].at("expectedCount"), rational("3/2"));
  EXPECT_EQ(counted->at("bins")[0].at("count"), 2);

  ProbabilityItemsBuilder atoms = weighted_model();
  DataDocumentBuilder lettered = observed_beside(atoms, categorical_column("letter", {"a", "b", "c"}), {"a", "c"});
  auto atomic = compare(lettered, comparison_request("letter", outcomes_model({{"a", "A"}, {"b", "B"}, {"c", "C"}})));
  ASSERT_TRUE(atomic) << atomic.error().message;
  EXPECT_EQ(row_keys(*atomic), (std::vector<std::string>{"A", "B", "C"}));
  // Two rows contribute and C has probability 1/2, so exactly 1 is expected. The keys here are the
  // short atom ids and not JSON texts.
  EXPECT_EQ(atomic->at("bins")[2].at("expectedCount"), rational("1"));
}

// Each case breaks one thing and expects the exact refusal. Where a case also makes the model's
// payload unreadable, the refusal shows which check ran first: a wrong context or a missing
// confirmation must be reported before the payload is looked at.
TEST(DataModelComparison, RefusesInTheOrderOfItsChecks) {
  const std::string confirm =
      "invalid_request: Confirm which model quantity describes this observation column, including its units.";
  const std::string other_context = "invalid_request: Choose the captured Probability context.";
  const std::string no_kind = "invalid_request: Choose a variable, event or outcome comparison.";
  // Works on a copy of the request and sets the member at the pointer, making it when it is
  // absent. The event request for "side" gets its `categoryMapping` in this way.
  const auto with = [](json request, const json::json_pointer& at, json value) {
    request[at] = std::move(value);
    return request;
  };
  const auto without = [](json request, const std::string& key) {
    request.erase(key);
    return request;
  };
  const auto without_model = [](json request, const std::string& key) {
    request["model"].erase(key);
    return request;
  };
  const auto noop = [](DataDocumentBuilder&) {};
  // A probability item whose payload no longer reads: only the steps after
  // the confirmation read it.
  const auto unreadable_model = [](DataDocumentBuilder& notebook) {
    // The items are copied to a plain vector, changed there and set back as a whole new
    // StateItems. Just the payload of "w" is broken, so the data item still reads and the refusal
    // can come from the model alone.
    std::vector<Item> items(notebook.state.items.begin(), notebook.state.items.end());
    for (Item& item : items) {
      if (item.item_id == "w") (**item.meaning)["payload"] = "broken";
    }
    notebook.state.items = StateItems(std::move(items));
  };
  const json event = comparison_request("won", event_model());
  const json pets = comparison_request("pet", event_model());
  const json mapped = comparison_request("pet", outcomes_model({{"cat", "A"}, {"dog", "B"}, {"eel", "C"}}));
  // The unconfirmed cases and the confirmed one share the same broken payload: the former report
  // the missing confirmation, the latter the payload. The confirmation must be the JSON value
  // true, since the text "true" is refused like an absent member. A new check in the comparison
  // belongs in this table together with a case that fixes its place in the order.
  const struct {
    const char* label;
    std::function<void(DataDocumentBuilder&)> change;
    json request;
    std::string expected;
  } cases[] = {
      {"no columnId", noop, without(event, "columnId"), "invalid_request: Missing columnId."},
      {"an unknown column", noop, with(event, "/columnId"_json_pointer, "x"),
       "missing_column: Choose a column in this captured schema."},
      {"no model", noop, without(event, "model"), "stale_item: This item version is absent from the selected document."},
      {"a context of another item", unreadable_model, with(event, "/model/contextId"_json_pointer, "d-context"),
       other_context},
      {"a context id that is no text", unreadable_model, with(event, "/model/contextId"_json_pointer, 1), other_context},
      {"unconfirmed", unreadable_model, with(event, "/model/mappingConfirmed"_json_pointer, false), confirm},
      {"confirmed as text", unreadable_model, with(event, "/model/mappingConfirmed"_json_pointer, "true"), confirm},
      {"confirmation absent", unreadable_model, without_model(event, "mappingConfirmed"), confirm},
      {"the model's payload after the confirmation", unreadable_model, event,
       "invalid_data: The notebook command or stored record is invalid."},
      {"no kind", noop, without_model(event, "kind"), "invalid_request: Missing kind."},
      {"kind Event", noop, with(event, "/model/kind"_json_pointer, "Event"), no_kind},
      {"kind outcome", noop, with(event, "/model/kind"_json_pointer, "outcome"), no_kind},
      {"an event on three levels", noop, pets,
       "invalid_request: Event membership requires two explicitly mapped category levels."},
      {"an event on numbers", noop, with(event, "/columnId"_json_pointer, "n"),
       "invalid_request: Compare event membership with a Boolean or explicitly mapped categorical column."},
      {"a variable on a Boolean", noop, comparison_request("won", variable_model()),
       "invalid_request: Compare a numeric model variable with a numeric observation column."},
      {"outcomes of numbers", noop, comparison_request("n", outcomes_model({})),
       "invalid_request: Map a categorical column to the complete model outcomes."},
      {"an event without an exact probability",
       [](DataDocumentBuilder& notebook) { notebook.state.probability_contexts[0].bindings[0].binding = binding::Local{}; },
       event, "invalid_request: This event needs a complete exact probability."},
      {"no recipe", noop, without(event, "recipe"), "invalid_recipe: Supply a supported Data recipe."},
      {"an unmapped category", noop, without_model(mapped, "categoryMapping"),
       "invalid_request: Map every declared category to a model value or an explicit outside bucket."},
      {"a category left out", noop, with(mapped, "/model/categoryMapping"_json_pointer, {{"cat", "A"}, {"dog", "B"}}),
       "invalid_request: Map every declared category to a model value or an explicit outside bucket."},
      {"a mapping that is no text", noop, with(mapped, "/model/categoryMapping/eel"_json_pointer, 3),
       "invalid_data: The notebook command or stored record is invalid."},
      {"a mapping the model lacks", noop, with(mapped, "/model/categoryMapping/eel"_json_pointer, "D"),
       "invalid_request: The mapped canonical outcome is absent from this model."},
      {"an event mapping neither true nor false", noop,
       with(comparison_request("side", event_model()), "/model/categoryMapping"_json_pointer,
            {{"heads", true}, {"tails", "no"}}),
       "invalid_request: Map each category to true, false or outside."},
      {"a recipe the engine refuses", noop, with(event, "/recipe"_json_pointer, "all"),
       "invalid_recipe: Supply a supported Data recipe."},
  };
  // Models and notebook are built anew for each case, because `change` alters the notebook and
  // must not reach the next case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ProbabilityItemsBuilder models = weighted_model();
    DataDocumentBuilder notebook;
    notebook.state = models.workspace();
    // The four columns let each rule about kinds meet a column that breaks it: "won" is Boolean,
    // "pet" has three levels, "side" has the two levels that event membership needs, and "n" is
    // numeric.
    notebook.data_item("d",
                       test_support::data_specification({data_column("won", ColumnKind::Boolean),
                                                         categorical_column("pet", {"cat", "dog", "eel"}),
                                                         categorical_column("side", {"heads", "tails"}),
                                                         data_column("n", ColumnKind::Numeric)}),
                       {{"true", "cat", "heads", "1"}, {"false", "dog", "tails", "2"}});
    c.change(notebook);
    EXPECT_EQ(data_refusal(compare(notebook, c.request)), c.expected);
  }
}

TEST(DataModelComparison, AnIncompleteModelIsRefused) {
  // 300 tickets: more outcomes than one page of the law holds.
  ProbabilityItemsBuilder models;
  models.probability("w", json::parse(test_support::probability_indexed_text(300)), {}, false);
  DataDocumentBuilder notebook = observed_beside(models, categorical_column("ticket", {"t"}), {"t"});
  // The data side is a single row in a single category, so the refusal rests on the size of the
  // model alone. A model is not compared in part: its complete outcomes must fit in 256.
  EXPECT_EQ(data_refusal(compare(notebook, comparison_request("ticket", outcomes_model({{"t", "x"}})))),
            "invalid_request: Choose a complete outcome space with at most 256 outcomes.");
}

// Calls the check directly with a context that holds just a dataset version, then changes one
// recorded member at a time. The kind, version, column and recipe must all match, so each single
// change makes the answer false.
TEST(DataModelComparison, EstimatedFromTheSameDataOnlyForTheSameVersionColumnAndRecipe) {
  DataContext context;
  context.dataset_version_id = "v1";
  const core::data::Column column = data_column("won", ColumnKind::Boolean);
  const json same = {{"kind", "estimatedFromData"},
                     {"captured", {{"context", {{"datasetVersionId", "v1"}}}}},
                     {"source", {{"columnId", "won"}, {"recipe", {{"missing", "excludeWithCounts"}}}}}};
  const json request = {{"recipe", {{"missing", "excludeWithCounts"}}}};
  const auto changed = [&](const char* pointer, json value) {
    json copied = same;
    copied[json::json_pointer(pointer)] = std::move(value);
    return copied;
  };
  EXPECT_TRUE(data_is_estimated_from_same_data(context, column, read_data_request(request), same));
  EXPECT_FALSE(
      data_is_estimated_from_same_data(context, column, read_data_request(request), changed("/kind", "typed")));
  EXPECT_FALSE(data_is_estimated_from_same_data(context, column, read_data_request(request),
                                                changed("/captured/context/datasetVersionId", "v0")));
  EXPECT_FALSE(data_is_estimated_from_same_data(context, column, read_data_request(request),
                                                changed("/source/columnId", "lost")));
  EXPECT_FALSE(data_is_estimated_from_same_data(context, column, read_data_request(request),
                                                changed("/source/recipe", json::object())));
  // A request without a recipe counts as null, which differs from the recorded object. Two lines
  // on, the recipe is absent on both sides; null then equals null and the answer is true.
  EXPECT_FALSE(data_is_estimated_from_same_data(context, column, read_data_request(json::object()), same));
  json unrecorded = same;
  unrecorded["source"].erase("recipe");
  EXPECT_TRUE(data_is_estimated_from_same_data(context, column, read_data_request(json::object()), unrecorded));
  // A context that records no copy at all gives false and no failure.
  EXPECT_FALSE(data_is_estimated_from_same_data(context, column, read_data_request(request), nullptr));

  // Through the comparison: the item's context records the copy.
  ProbabilityItemsBuilder models = weighted_model();
  DataDocumentBuilder notebook = observed_beside(models, column, {"true"});
  json copied = same;
  // The record is adjusted to what the notebook really holds: "d-version" is the dataset version
  // of the item "d", and the empty recipe is the one comparison_request writes. Either of the old
  // values would make the flag false.
  copied["captured"]["context"]["datasetVersionId"] = "d-version";
  copied["source"]["recipe"] = json::object();
  notebook.state.probability_contexts[0].copied_from = copied;
  auto answer = compare(notebook, comparison_request("won", event_model()));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->at("estimatedFromSameData"), true);
}

// The numbers come both as texts and as a pair, and the two forms are compared by value. The pair
// 1/2 and the text 0.5 are equal, so they keep the order in which they were given, ahead of 2 and
// 3.
TEST(DataModelComparison, NumericRowsSortByExactValueReadOnce) {
  const auto row = [](json value) { return json{{"value", {{"kind", "numeric"}, {"value", std::move(value)}}}}; };
  std::vector<json> rows = {row("3"), row(rational("1/2")), row("0.5"), row("2")};
  ASSERT_TRUE(sort_comparison_rows_by_value(rows));
  EXPECT_EQ(rows, (std::vector<json>{row(rational("1/2")), row("0.5"), row("2"), row("3")}));

  // The row without a number stands between 3 and 1, which are out of order. Sorting before all
  // numbers were read could already have moved rows; the comparison with `before` shows that a
  // failure leaves them in place.
  std::vector<json> one_without = {row("3"), json{{"value", {{"kind", "boolean"}, {"value", true}}}}, row("1")};
  const std::vector<json> before = one_without;
  EXPECT_EQ(data_refusal(sort_comparison_rows_by_value(one_without)),
            "invalid_data: The notebook command or stored record is invalid.");
  EXPECT_EQ(one_without, before);
  // No rows is a success and not a missing number.
  std::vector<json> none;
  EXPECT_TRUE(sort_comparison_rows_by_value(none));
}

// Claims on the comparison of "won" (6 true, 2 false) with the event 1/4:
// the row "b:true" (index 1) expects 2 and counts 6.
class DataComparisonClaim : public ::testing::Test {
 protected:
  DataComparisonClaim() : models(weighted_model()) {
    notebook = observed_beside(models, data_column("won", ColumnKind::Boolean),
                               {"true", "true", "false", "true", "true", "false", "true", "true"});
  }

  // The arguments lose `item` and `operation`, because the claim is run on the item of the request
  // around it. A null `relation` leaves the member out, which is read as "eq", while a null
  // `value` is written as null so that a test can see it refused.
  json claim(json path, json value, json relation = nullptr) const {
    json arguments = comparison_request("won", event_model());
    arguments.erase("item");
    arguments.erase("operation");
    json claimed = {{"operation", "data_model_comparison"}, {"arguments", std::move(arguments)},
                    {"path", std::move(path)}, {"value", std::move(value)}};
    if (!relation.is_null()) claimed["relation"] = std::move(relation);
    json request = DataDocumentBuilder::request("d", "check_data_claim");
    request["claim"] = std::move(claimed);
    return request;
  }

  Result<json> check(const json& request) const {
    core::ComputationBudget budget = core::start_computation_budget();
    return check_data_comparison_claim(notebook.state, read_data_request(request), budget);
  }

  // Gives either the status or the text of the refusal, so one string comparison tells "checked",
  // "refuted" and an error apart.
  std::string status(const json& request) const {
    auto answer = check(request);
    return answer ? answer->at("status").get<std::string>() : data_refusal(answer);
  }

  ProbabilityItemsBuilder models;
  DataDocumentBuilder notebook;
};

TEST_F(DataComparisonClaim, ChecksTheExactNumberAtItsPath) {
  auto answer = check(claim("/bins/1/expectedCount", "2"));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->at("status"), "checked");
  EXPECT_EQ(answer->at("actual"), rational("2"));
  EXPECT_EQ(answer->at("proposed"), rational("2"));
  EXPECT_EQ(answer->at("relation"), "eq");
  EXPECT_EQ(answer->at("evidence").at("totalBins"), 2);
  EXPECT_EQ(answer->size(), 5u);

  // The actual number may be a JSON integer, as here, or a pair, as in the next lines, while the
  // proposed one is a text or a pair. The false row has the frequency 2/8 = 1/4, so "0.25" is
  // checked and "1/3" refuted: a refuted claim is an answer, not an error.
  EXPECT_EQ(status(claim("/bins/1/count", "6")), "checked");
  EXPECT_EQ(status(claim("/bins/0/countDifference", rational("-4"))), "checked");
  EXPECT_EQ(status(claim("/bins/0/frequency", "0.25")), "checked");
  EXPECT_EQ(status(claim("/bins/0/frequency", "1/3")), "refuted");
  // The relation is read from the actual number to the proposed one. The total is 2 and the
  // proposed numerator "1_000" reads as 1000, so 2 < 1000 holds.
  EXPECT_EQ(status(claim("/totalBins", {{"numerator", "1_000"}, {"denominator", "1"}}, "lt")), "checked");
}

TEST_F(DataComparisonClaim, EqualValuesUnderEveryRelation) {
  const std::pair<const char*, const char*> relations[] = {{"eq", "checked"}, {"le", "checked"},
                                                           {"ge", "checked"}, {"ne", "refuted"},
                                                           {"lt", "refuted"}, {"gt", "refuted"}};
  for (const auto& [relation, expected] : relations) {
    SCOPED_TRACE(relation);
    EXPECT_EQ(status(claim("/bins/1/expectedCount", "2", relation)), expected);
  }
  // Unequal values fix the direction, which equal ones cannot show: the actual 2 is less than the
  // proposed 3, so "lt" is checked and "gt" refuted.
  EXPECT_EQ(status(claim("/bins/1/expectedCount", "3", "lt")), "checked");
  EXPECT_EQ(status(claim("/bins/1/expectedCount", "3", "gt")), "refuted");
}

TEST_F(DataComparisonClaim, Refusals) {
  const std::string bad_number = "invalid_data: The notebook command or stored record is invalid.";
  const std::string no_field = "invalid_request: Choose an exact result field.";
  const std::string no_relation = "invalid_request: Choose an exact numeric relation.";
  json not_arguments = claim("/totalBins", "2");
  not_arguments["claim"]["arguments"] = json::array();
  json no_arguments = claim("/totalBins", "2");
  no_arguments["claim"].erase("arguments");
  // The arguments are still an object but lack the column, so the comparison itself refuses. Its
  // own code and message must come through the claim unchanged.
  json failing = claim("/totalBins", "2");
  failing["claim"]["arguments"].erase("columnId");
  json no_path = claim("/totalBins", "2");
  no_path["claim"].erase("path");
  // The path cases follow the rules of JSON Pointer: an array index has no leading zero, "-" names
  // the place after the last element, and "~" must be followed by 0 or 1. A path that finds
  // something other than a number gives a different error from one that finds nothing. An unknown
  // relation text is refused and does not fall back to "eq".
  const struct {
    const char* label;
    json request;
    std::string expected;
  } cases[] = {
      {"arguments that are no object", not_arguments, "invalid_request: Supply comparison arguments."},
      {"no arguments", no_arguments, "invalid_request: Supply comparison arguments."},
      {"the comparison's own refusal", failing, "invalid_request: Missing columnId."},
      {"no path", no_path, "invalid_request: Missing path."},
      {"a path that is no text", claim(3, "2"), "invalid_request: Missing path."},
      {"a path to nothing", claim("/bins/2/count", "2"), no_field},
      {"a leading zero", claim("/bins/01/count", "2"), no_field},
      {"the position past the end", claim("/bins/-", "2"), no_field},
      {"an unknown escape", claim("/model/~2", "2"), no_field},
      {"a whole object", claim("/bins/0", "2"), bad_number},
      {"a text that is no number", claim("/bins/0/key", "2"), bad_number},
      {"a flag", claim("/estimatedFromSameData", "0"), bad_number},
      {"a proposed JSON number", claim("/totalBins", 3), bad_number},
      {"no proposed value", claim("/totalBins", nullptr), bad_number},
      {"an upper-case relation", claim("/totalBins", "2", "EQ"), no_relation},
      {"a symbol", claim("/totalBins", "2", "=="), no_relation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(data_refusal(check(c.request)), c.expected);
  }
}

TEST_F(DataComparisonClaim, PathsUpTo512Bytes) {
  // The comparison echoes its model, so a member of the model's with a long
  // name gives a path of any length.
  const std::string prefix = "/model/";
  json request = claim(nullptr, "7");
  // The prefix "/model/" takes 7 bytes, so the name has 512 - 7 = 505 letters and the path is
  // exactly at the limit.
  const std::string name(kComparisonClaimPathByteLimit - prefix.size(), 'k');
  request["claim"]["arguments"]["model"][name] = 7;
  request["claim"]["path"] = prefix + name;
  EXPECT_EQ(status(request), "checked");
  // The longer name is really added to the model, so the path of 513 bytes would find a number.
  // What is refused is therefore its length and not a missing field.
  request["claim"]["arguments"]["model"][name + "k"] = 7;
  request["claim"]["path"] = prefix + name + "k";
  EXPECT_EQ(data_refusal(check(request)), "invalid_request: Choose a bounded result path.");
}

TEST_F(DataComparisonClaim, TheRequestsItemIsCompared) {
  json request = claim("/totalBins", "2");
  // The arguments name an item that the notebook does not hold. The claim is still checked, which
  // shows that the request's item takes its place.
  request["claim"]["arguments"]["item"] = {{"itemId", "elsewhere"}, {"versionId", "elsewhere@1"}};
  EXPECT_EQ(status(request), "checked");
  // Without an item in the request the one in the arguments is not used in its stead; the claim
  // fails as it would for an absent item.
  request.erase("item");
  EXPECT_EQ(data_refusal(check(request)), "stale_item: This item version is absent from the selected document.");
}

// Runs the comparison through the general data operation, which adds the operation's name and the
// captured inputs to the result. The direct comparison is the reference for the result, so both
// ways must give the same values.
TEST(DataModelComparisonOperation, AnswersWithTheModelsCapturedContext) {
  ProbabilityItemsBuilder models = weighted_model();
  DataDocumentBuilder notebook = observed_beside(models, data_column("won", ColumnKind::Boolean), {"true", "false"});
  const json request = comparison_request("won", event_model());
  core::ComputationBudget budget = core::start_computation_budget();
  auto answer = run_data_operation(notebook.state, read_data_request(request), budget);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ(answer->operation, "data_model_comparison");
  EXPECT_EQ(answer->result, *compare(notebook, request));
  // The expected inputs are the captured context of the data item with one more member, `model`,
  // which holds the context of the probability item. A reader of the answer thus gets both sides
  // that were compared.
  json expected_inputs = *written_answer(build_captured_data_context(notebook.state, read_data_request(request)),
                                              write_captured_data_context_value);
  expected_inputs["model"] =
      *load_probability_item_context(notebook.state, read_item_request({{"item", ProbabilityItemsBuilder::ref("w")}}));
  EXPECT_EQ(answer->inputs.value, expected_inputs);

  json claimed = DataDocumentBuilder::request("d", "check_data_claim");
  json arguments = request;
  // The item is left out of the arguments because the claim's request names it. Each of the two
  // rows was observed once, so the count at place 1 is 1.
  arguments.erase("item");
  claimed["claim"] = {{"operation", "data_model_comparison"}, {"arguments", arguments},
                      {"path", "/bins/1/count"}, {"value", "1"}};
  auto claim_answer = run_data_operation(notebook.state, read_data_request(claimed), budget);
  ASSERT_TRUE(claim_answer) << claim_answer.error().message;
  EXPECT_EQ(claim_answer->result->at("status"), "checked");
  // A claim records the data item's context alone in its inputs, even though its evidence is a
  // comparison with a model.
  EXPECT_FALSE(claim_answer->inputs.value->contains("model"));

  // A model item of another family has no probability context.
  json lost_model = request;
  // The data item "d" exists but is no probability item, so the operation refuses for lack of a
  // Probability context and not because the item is absent.
  lost_model["model"]["item"] = DataDocumentBuilder::ref_value("d");
  EXPECT_EQ(data_refusal(run_data_operation(notebook.state, read_data_request(lost_model), budget)),
            "invalid_request: The recorded Probability context is unavailable.");
}

}  // namespace
}  // namespace kelvra::app
