/*
 * Checks the empirical proposal in its written JSON form, and that a probability review accepts
 * that proposal and refuses an altered one. Most cases start from a small notebook of three
 * throws, whose numeric, categorical and boolean columns give fractions easy to verify by hand.
 * Requests are built as JSON and read by the same reader each time, so a case changes a key before
 * the read. The remaining cases supply their own records to reach the limit on values and the
 * cutting of long texts.
 */
#include "app/foundation/data/empirical_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/data/views.h"
#include "app/foundation/probability/review.h"
#include "app/testing/data_documents.h"
#include "app/testing/written_answers.h"
#include "core/data/testing/data_fixtures.h"

namespace kelvra::app {
namespace {

using core::data::ColumnKind;
using nlohmann::json;
using testing::data_refusal;
using testing::DataDocumentBuilder;
using testing::written_answer;

// The smallest request that succeeds: it has no recipe, context or window, and the tests add or
// remove keys to make their variants.
json empirical_request(const std::string& column_id) {
  json request = {{"item", DataDocumentBuilder::ref_value("d")}, {"columnId", column_id}};
  return request;
}

// Rolls of a die (numeric), a coin (categorical, heads and tails) and a
// truth, one column each.
core::data::DataSpecification rolls_specification() {
  core::data::Column coin = test_support::data_column("coin", ColumnKind::Categorical);
  // The ids differ from the labels, so a test expecting "Heads" fails if the stored "h" leaks into
  // an outcome.
  coin.category_levels = {{"h", "Heads"}, {"t", "Tails"}};
  core::data::DataSpecification specification = test_support::data_specification(
      {test_support::data_column("roll", ColumnKind::Numeric), coin, test_support::data_column("lucky", ColumnKind::Boolean)});
  specification.name = "Rolls";
  specification.observation_unit = "One throw";
  return specification;
}

DataDocumentBuilder rolls_notebook() {
  DataDocumentBuilder notebook;
  // Roll 1 occurs twice and 3 once, giving 2/3 and 1/3. Each coin is heads and each lucky value
  // true, which leaves tails and false as bins with no observations.
  notebook.data_item("d", rolls_specification(), {{"1", "h", "true"}, {"1", "h", "true"}, {"3", "h", "true"}});
  return notebook;
}

// The written form of one binding made by the builder: a local value with an empty list of
// sources. The value is text, so "2/3" is compared exactly and not as a rounded number.
json local_binding(const std::string& input_id, const std::string& value) {
  return {{"inputId", input_id}, {"binding", {{"kind", "local"}, {"value", value}}}, {"sources", json::array()}};
}

json outcome_atom(const std::string& id) { return {{"kind", "atom"}, {"id", id}}; }

// Follows the numeric column through the whole answer, so that the outcomes, the law, the variable
// and the bindings are seen to agree on their ids.
TEST(EmpiricalModel, ANumericColumnGivesOutcomesWeightsAndAVariable) {
  const DataDocumentBuilder notebook = rolls_notebook();
  auto answer = written_answer(build_empirical_model(notebook.state, read_data_request(empirical_request("roll"))),
                                    write_empirical_model_answer);
  ASSERT_TRUE(answer) << answer.error().message;
  const json& specification = answer->at("specification");
  EXPECT_EQ(specification.at("name"), "Empirical Rolls");
  EXPECT_EQ(specification.at("experiment"), "Estimated from observations: One throw");
  // Only observed numbers become outcomes: there is no entry for 2, although it lies between 1 and
  // 3.
  EXPECT_EQ(specification.at("space"),
            (json{{"kind", "atoms"}, {"outcomes", {{{"id", "data-0"}, {"label", "1"}}, {{"id", "data-1"}, {"label", "3"}}}}}));
  EXPECT_EQ(specification.at("law"), (json{{"kind", "probabilities"},
                                           {"entries",
                                            {{{"outcome", outcome_atom("data-0")}, {"inputId", "weight-0"}},
                                             {{"outcome", outcome_atom("data-1")}, {"inputId", "weight-1"}}}}}));
  ASSERT_EQ(specification.at("variables").size(), 1u);
  const json& variable = specification.at("variables")[0];
  EXPECT_EQ(variable.at("id"), "X");
  // The variable is named after the column's name, not its id, which is "roll".
  EXPECT_EQ(variable.at("name"), "Column roll");
  EXPECT_EQ(variable.at("definition"), (json{{"kind", "valueTable"},
                                             {"entries",
                                              {{{"outcome", outcome_atom("data-0")}, {"inputId", "value-0"}},
                                               {{"outcome", outcome_atom("data-1")}, {"inputId", "value-1"}}}}}));
  // Array comparison depends on order, so this also fixes each weight directly before the value of
  // the same bin.
  EXPECT_EQ(answer->at("bindings"), (json{local_binding("weight-0", "2/3"), local_binding("value-0", "1"),
                                          local_binding("weight-1", "1/3"), local_binding("value-1", "3")}));
  // The source records the context that was used, although the request named none, and writes the
  // absent recipe as null. The builder must accept that null when this record is sent back for a
  // review.
  EXPECT_EQ(answer->at("sourceData"), (json{{"item", DataDocumentBuilder::ref_value("d")},
                                            {"contextId", "d-context"},
                                            {"columnId", "roll"},
                                            {"recipe", nullptr}}));
  // The captured data must equal what the context builder gives for the same request on its own.
  EXPECT_EQ(
      answer->at("estimatedFrom"),
      *written_answer(build_captured_data_context(notebook.state, read_data_request(empirical_request("roll"))),
                           write_captured_data_context_value));
}

// Tails and false were never observed, yet each keeps an outcome with weight 0. Dropping such a
// bin would remove a possible result from the space.
TEST(EmpiricalModel, CategoriesAndTruthValuesAreLabelledAndKeepTheirEmptyBins) {
  const DataDocumentBuilder notebook = rolls_notebook();
  const struct {
    const char* column;
    std::vector<std::string> labels;
    std::vector<std::string> weights;
  } cases[] = {
      {"coin", {"Heads", "Tails"}, {"1", "0"}},
      {"lucky", {"false", "true"}, {"0", "1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    auto answer =
        written_answer(build_empirical_model(notebook.state, read_data_request(empirical_request(c.column))),
                            write_empirical_model_answer);
    ASSERT_TRUE(answer) << answer.error().message;
    const json& outcomes = answer->at("specification").at("space").at("outcomes");
    ASSERT_EQ(outcomes.size(), c.labels.size());
    json bindings = json::array();
    for (std::size_t index = 0; index < c.labels.size(); ++index) {
      EXPECT_EQ(outcomes[index].at("label"), c.labels[index]);
      bindings.push_back(local_binding("weight-" + std::to_string(index), c.weights[index]));
    }
    // Comparing the whole array also proves that no value bindings were added for a column that
    // isn't numeric.
    EXPECT_EQ(answer->at("bindings"), bindings);
    EXPECT_EQ(answer->at("specification").at("variables"), json::array());
  }
}

// Tests both sides of the limit: 256 distinct values must succeed and 257 must be refused.
TEST(EmpiricalModel, EveryPageIsReadUpTo256Values) {
  for (const std::size_t distinct : {256u, 257u}) {
    SCOPED_TRACE(distinct);
    std::vector<std::vector<std::string>> records;
    // Each roll value is used once, so the number of records equals the number of bins.
    for (std::size_t value = 0; value < distinct; ++value) records.push_back({std::to_string(value), "h", "true"});
    DataDocumentBuilder notebook;
    notebook.data_item("d", rolls_specification(), records, 128);
    // A window asked for is not the model's: all four pages are read.
    json request = empirical_request("roll");
    request["count"] = 3;
    auto answer = written_answer(build_empirical_model(notebook.state, read_data_request(request)),
                                      write_empirical_model_answer);
    if (distinct == 257) {
      EXPECT_EQ(data_refusal(answer), "invalid_request: An empirical model supports at most 256 complete values.");
      continue;
    }
    ASSERT_TRUE(answer) << answer.error().message;
    const json& outcomes = answer->at("specification").at("space").at("outcomes");
    ASSERT_EQ(outcomes.size(), 256u);
    // Index 255 is the last bin of the fourth page, 192 + 63, so a page that was skipped or read
    // twice would shift it or change the count.
    EXPECT_EQ(outcomes[255], (json{{"id", "data-255"}, {"label", "255"}}));
    // Each of the 256 outcomes has one weight and one value, which makes 512.
    EXPECT_EQ(answer->at("bindings").size(), 512u);
  }
}

TEST(EmpiricalModel, RefusesInTheOrderOfItsChecks) {
  // The fixture's rolls are 1 and 3, so keeping only rolls equal to 7 leaves no observation to
  // divide by.
  const json none_kept = {{"filter", {{"kind", "compare"}, {"columnId", "roll"}, {"op", "eq"},
                                      {"typedValue", {{"kind", "numeric"}, {"value", "7"}}}}}};
  json filtered = empirical_request("roll");
  filtered["recipe"] = none_kept;
  json no_column = empirical_request("roll");
  no_column.erase("columnId");
  json other_item = empirical_request("roll");
  // The item's id still matches; only the version differs, and that alone must be refused.
  other_item["item"]["versionId"] = "d@2";
  const struct {
    const char* label;
    json request;
    std::string expected;
  } cases[] = {
      {"another version", other_item, "stale_item: This item version is absent from the selected document."},
      {"no column", no_column, "invalid_request: Missing columnId."},
      {"an unknown column", empirical_request("weight"), "missing_column: Choose a column in this captured schema."},
      {"nothing left by the filter", filtered,
       "invalid_request: An empirical model needs at least one contributing observation."},
      {"another context", [] {
         json request = empirical_request("roll");
         request["contextId"] = "x";
         return request;
       }(), "invalid_request: Choose the captured context."},
  };
  const DataDocumentBuilder notebook = rolls_notebook();
  // The expected text holds both the error code and the message, so a refusal for a different
  // reason doesn't pass.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(data_refusal(written_answer(build_empirical_model(notebook.state, read_data_request(c.request)),
                                               write_empirical_model_answer)),
              c.expected);
  }
}

// Long texts of the data are cut between characters to what a probability
// specification may hold, and the review, which builds the proposal again,
// accepts it unchanged and refuses it with one value changed.
TEST(EmpiricalModel, LongTextsAreCutAndTheReviewAcceptsOnlyTheProposal) {
  std::string long_text;
  // Each repeat adds one two-byte character, so a cut at an odd byte count would split one.
  for (int repeat = 0; repeat < 100; ++repeat) long_text += "\xC3\xA9";  // 200 bytes
  core::data::DataSpecification specification = rolls_specification();
  specification.name = long_text;
  specification.columns[1].category_levels[0].label = long_text;
  specification.columns[0].name = long_text;
  DataDocumentBuilder notebook;
  // Heads occurs twice in three records, as does roll 1, so the first weight is 2/3 for both
  // columns examined below.
  notebook.data_item("d", specification, {{"1", "h", "true"}, {"1", "t", "true"}, {"3", "h", "false"}});

  auto coins = written_answer(build_empirical_model(notebook.state, read_data_request(empirical_request("coin"))),
                                   write_empirical_model_answer);
  ASSERT_TRUE(coins) << coins.error().message;
  // The prefix takes 10 bytes and 118 remain for the name, 59 whole characters, making 128 in all.
  // The cut applies to the joined text, not to the data's name alone.
  EXPECT_EQ(coins->at("specification").at("name"), "Empirical " + long_text.substr(0, 118));
  EXPECT_EQ(coins->at("specification").at("space").at("outcomes")[0].at("label"), long_text.substr(0, 128));
  auto rolls = written_answer(build_empirical_model(notebook.state, read_data_request(empirical_request("roll"))),
                                   write_empirical_model_answer);
  ASSERT_TRUE(rolls) << rolls.error().message;
  EXPECT_EQ(rolls->at("specification").at("variables")[0].at("name"), long_text.substr(0, 128));

  for (const json* answer : {&*coins, &*rolls}) {
    // Leaves out estimatedFrom: the review has to derive the captured data from the source, and
    // the check on copied_from compares it with what the builder answered.
    const json payload = {{"specification", answer->at("specification")},
                          {"bindings", answer->at("bindings")},
                          {"sourceData", answer->at("sourceData")}};
    auto reviewed = review_probability_item(notebook.state, read_review_request(payload));
    ASSERT_TRUE(reviewed) << reviewed.error().message;
    EXPECT_EQ(reviewed->context.copied_from, (json{{"captured", answer->at("estimatedFrom")},
                                                   {"kind", "estimatedFromData"},
                                                   {"source", answer->at("sourceData")}}));
    json changed = payload;
    // The first binding is weight-0, whose exact value is 2/3. A well-formed fraction such as 1/2
    // must still be refused because it isn't the observed frequency.
    changed["bindings"][0]["binding"]["value"] = "1/2";
    EXPECT_EQ(data_refusal(review_probability_item(notebook.state, read_review_request(changed))),
              "invalid_request: Review the empirical model with its captured exact frequencies; edit the independent "
              "model after acceptance.");
  }
  // The data's own refusal stands.
  json unknown = {{"specification", coins->at("specification")},
                  {"bindings", coins->at("bindings")},
                  {"sourceData", coins->at("sourceData")}};
  // The specification and bindings are unchanged here, but the rebuild fails on the column, and
  // that error must come through in place of the message about exact frequencies.
  unknown["sourceData"]["columnId"] = "weight";
  EXPECT_EQ(data_refusal(review_probability_item(notebook.state, read_review_request(unknown))),
            "missing_column: Choose a column in this captured schema.");
}

}  // namespace
}  // namespace kelvra::app
