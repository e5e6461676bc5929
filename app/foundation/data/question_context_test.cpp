/*
 * Runs build_data_question_context against the builder's pets notebook and compares its answers
 * with values obtained another way: the quality operation run directly, the captured context
 * written on its own, and the compact size of the JSON. The tests share one histogram request and
 * two helpers, one turning a selection into a context and one reducing the excerpt to its row ids.
 * They cover the default analysis, a selected element, the refusals and the exact size limit.
 */
#include "app/foundation/data/question_context.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/data/operations.h"
#include "app/foundation/data/views.h"
#include "app/testing/data_documents.h"
#include "app/testing/written_answers.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::data_refusal;
using testing::DataDocumentBuilder;
using testing::written_answer;

// Three edges bound two intervals, 100 to 160 and 160 to 200, so `/bins/1` names the second. The
// filter leaves out rows whose height did not read as valid, which lets a test tell the recipe's
// rows from the bar's own.
const json kHeights = {{"operation", "data_histogram"}, {"columnId", "height"}, {"edges", {"100", "160", "200"}},
                       {"recipe", {{"missing", "excludeWithCounts"}, {"filter", {{"kind", "not"}, {"term", {{"kind", "isInvalid"}, {"columnId", "height"}}}}}}}};

// The item is fixed to `d`; a test about another item has to call build_data_question_context
// itself, as the stale item check does.
Result<json> data_context_of(const DataDocumentBuilder& notebook, const std::optional<json>& selection) {
  return build_data_question_context(notebook.state, read_data_request({{"item", DataDocumentBuilder::ref_value("d")}}),
                                     selection);
}

// Keeps the excerpt's order, so comparisons check the sequence as well as the set. `at` throws
// when a row has no id, which fails the test instead of shortening the list.
std::vector<std::string> excerpt_rows(const json& context) {
  std::vector<std::string> ids;
  for (const json& row : context.at("rowExcerpt")) ids.push_back(row.at("id"));
  return ids;
}

TEST(DataQuestionContext, WithoutASelectionDescribesTheQualityOfTheFirstRows) {
  DataDocumentBuilder notebook;
  notebook.pets();
  // Both selections lead to data_quality: one is absent, the other holds a text where an object of
  // arguments is expected.
  for (const std::optional<json>& selection : {std::optional<json>(), std::optional<json>(json{{"arguments", "x"}})}) {
    auto context = data_context_of(notebook, selection);
    ASSERT_TRUE(context) << context.error().message;
    // The expected result is computed under a budget of its own, apart from the one used inside
    // the context.
    core::ComputationBudget budget = core::start_computation_budget();
    json quality = DataDocumentBuilder::request("d", "data_quality");
    EXPECT_EQ(context->at("selectedResult"),
              *run_data_operation(notebook.state, read_data_request(quality), budget)->result);
    // A selection comes back as it was given, even with its unusable `x`; without one the member
    // is null, which is what `json()` builds.
    EXPECT_EQ(context->at("selection"), selection ? *selection : json());
    // The request carries no recipe, so that member is present but null. The counts may be taken
    // from the context itself because its selected result has just been compared with a direct
    // run.
    EXPECT_EQ(context->at("analysis"), (json{{"operation", "data_quality"}, {"recipe", nullptr},
                                             {"counts", context->at("selectedResult").at("counts")},
                                             {"convention", nullptr}, {"unitLabel", nullptr}}));
    // The notebook has four rows, well under the limit of 32, so nothing is cut off.
    EXPECT_EQ(excerpt_rows(*context), (std::vector<std::string>{"d:row:0", "d:row:1", "d:row:2", "d:row:3"}));
    EXPECT_EQ(
        context->at("inputs"),
        *written_answer(build_captured_data_context(
                                 notebook.state, read_data_request({{"item", DataDocumentBuilder::ref_value("d")}})),
                             write_captured_data_context_value));
    EXPECT_EQ(context->at("interpretationState"), "accepted-data");
    EXPECT_EQ(context->at("notation"), "Pets");
    EXPECT_EQ(context->at("excerptLimit"), 32);
  }
}

TEST(DataQuestionContext, ASelectedBarListsItsOwnRows) {
  DataDocumentBuilder notebook;
  notebook.pets();
  const json selection = {{"arguments", kHeights}, {"resultPath", "/bins/1"}};
  auto context = data_context_of(notebook, selection);
  ASSERT_TRUE(context) << context.error().message;
  // The bar's count and the number of listed rows have to agree: two heights fall in the second
  // interval, in rows 1 and 2.
  EXPECT_EQ(context->at("selectedResult").at("count"), 2);
  EXPECT_EQ(excerpt_rows(*context), (std::vector<std::string>{"d:row:1", "d:row:2"}));
  EXPECT_EQ(context->at("analysis").at("operation"), "data_histogram");
  EXPECT_EQ(context->at("analysis").at("recipe"), kHeights.at("recipe"));

  // An element of an analysis without members: the rows of its recipe.
  auto quality = data_context_of(notebook, json{{"arguments", {{"operation", "data_quality"}}}, {"resultPath", "/columns/0"}});
  ASSERT_TRUE(quality) << quality.error().message;
  EXPECT_EQ(excerpt_rows(*quality).size(), 4u);
}

TEST(DataQuestionContext, RefusesASelectionThatNamesAnotherTargetOrCannotBeFound) {
  DataDocumentBuilder notebook;
  notebook.pets();
  // Copies the histogram request and changes one key, so that key alone can cause the refusal. The
  // first case names the very item being asked about and is still refused: the key's presence
  // counts, not its value.
  const auto with = [](const char* key, json value) {
    json arguments = kHeights;
    arguments[key] = std::move(value);
    return json{{"arguments", arguments}};
  };
  std::string long_path = "/bins/1";
  // `resize` keeps the 7 bytes of `/bins/1` and appends 505 slashes, which makes 512; the longer
  // path adds one more and is refused for its length before any lookup.
  long_path.resize(512, '/');  // a path of 512 bytes is looked up (and names nothing)
  std::string longer_path = long_path + "/";
  const struct {
    const char* label;
    json selection;
    std::string expected;
  } cases[] = {
      {"the same item", with("item", DataDocumentBuilder::ref_value("d")),
       "invalid_request: Selection cannot replace its captured target."},
      {"a notebook", with("notebookId", "nb"), "invalid_request: Selection cannot replace its captured target."},
      {"a context", with("contextId", "d-context"), "invalid_request: Selection cannot replace its captured target."},
      {"the analysis's refusal", json{{"arguments", {{"operation", "data_histogram"}}}},
       "invalid_analysis: Choose columnId."},
      {"a path of 512 bytes", json{{"arguments", kHeights}, {"resultPath", long_path}},
       "invalid_request: Choose a captured result."},
      {"a path of 513 bytes", json{{"arguments", kHeights}, {"resultPath", longer_path}},
       "invalid_request: Use a bounded selection."},
      {"a leading zero", json{{"arguments", kHeights}, {"resultPath", "/bins/01"}},
       "invalid_request: Choose a captured result."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(data_refusal(data_context_of(notebook, c.selection)), c.expected);
  }
  // Item `x` does not exist, and its lookup is refused before any analysis runs.
  EXPECT_EQ(data_refusal(build_data_question_context(
                notebook.state, read_data_request({{"item", DataDocumentBuilder::ref_value("x")}}), std::nullopt)),
            "stale_item: This item version is absent from the selected document.");
}

TEST(DataQuestionContext, AContextMayTakeExactly64KiBBeforeItsExcerptLimit) {
  DataDocumentBuilder notebook;
  notebook.pets();
  // `note` has no meaning to the analysis but is echoed with the selection, so it serves as
  // padding. Starting it as an empty text means its key and quotes are already counted.
  json selection = {{"arguments", kHeights}, {"resultPath", "/bins/0"}, {"note", ""}};
  auto bare = data_context_of(notebook, selection);
  ASSERT_TRUE(bare) << bare.error().message;
  // The limit applies before `excerptLimit` joins the context, so the member is taken out before
  // measuring.
  bare->erase("excerptLimit");
  // Each `n` adds one byte to the compact text. If the bare context took 5,000 bytes, the room
  // would be 65,536 - 5,000 = 60,536.
  const std::size_t room = kDataQuestionContextMaxBytes - core::json_value_text_size(*bare);
  selection["note"] = std::string(room, 'n');
  auto full = data_context_of(notebook, selection);
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->at("excerptLimit"), 32);
  full->erase("excerptLimit");
  EXPECT_EQ(core::json_value_text_size(*full), 65'536u);
  // One more letter makes 65,537 bytes, the smallest size that is refused.
  selection["note"] = std::string(room + 1, 'n');
  EXPECT_EQ(data_refusal(data_context_of(notebook, selection)),
            "invalid_request: Choose a smaller aggregate or row selection for the Companion.");
}

}  // namespace
}  // namespace kelvra::app
