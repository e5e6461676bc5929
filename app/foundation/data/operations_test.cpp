/*
 * Checks the data operation's answers, refusals and limits on a small built notebook of pets. Most
 * tests change the notebook or the request in one respect, run it through a shared helper and
 * compare the written JSON or the refusal text. The refusal table also pins the order of the
 * checks, by giving some cases two faults at once. The last test asks the short-run predicate
 * directly and computes nothing.
 */
#include "app/foundation/data/operations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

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

// Each call starts its own budget, so work done by one run cannot use up another's. Passing
// through `written_answer` lets tests read members by their written names, such as `arguments` for
// the request.
Result<json> run_captured_data_operation(const DataDocumentBuilder& notebook, const json& request) {
  core::ComputationBudget budget = core::start_computation_budget();
  return testing::written_answer(run_data_operation(notebook.state, read_data_request(request), budget));
}

// The summary needs `columnId`; without it the engine refuses with "Choose columnId.", which the
// refusal table uses as its engine failure.
json height_summary_request() {
  json request = DataDocumentBuilder::request("d", "data_summary");
  request["columnId"] = "height";
  return request;
}

// Selects the first row of the dataset. The version id decides the outcome: `d-version` is the
// captured one, while `v0` makes the selection outdated.
json pets_row_selection(const char* version_id) {
  return {{"kind", "rowIds"}, {"ids", {"d:row:0"}}, {"datasetId", "d-dataset"}, {"capturedVersionId", version_id}};
}

// Names the captured context, the captured version and a current row selection together, so each
// optional check is met and has to let the request through.
TEST(DataOperation, AnswersTheEnginesResultWithTheCapturedContext) {
  DataDocumentBuilder notebook;
  notebook.pets();
  json request = height_summary_request();
  request["contextId"] = "d-context";
  request["datasetVersionId"] = "d-version";
  request["recipe"] = {{"filter", pets_row_selection("d-version")}};
  auto answer = run_captured_data_operation(notebook, request);
  ASSERT_TRUE(answer) << answer.error().message;
  // No membership rewrite takes place here, so the recorded request must equal the one sent.
  EXPECT_EQ(answer->at("arguments"), request);
  EXPECT_EQ(answer->at("operation"), "data_summary");
  EXPECT_EQ(answer->at("profile"), testing::finite_data_profile());
  // The expected inputs come from the separate context builder, which holds the two ways of
  // writing the captured context to the same output.
  EXPECT_EQ(answer->at("inputs"),
            *written_answer(build_captured_data_context(notebook.state, read_data_request(request)),
                                 write_captured_data_context_value));
  // The filter kept row 0 alone: its height is 150.
  EXPECT_EQ(answer->at("result").at("counts").at("filterIncluded"), 1);
  // The five are `arguments`, `inputs`, `operation`, `profile` and `result`; an extra member in
  // the record would fail here.
  EXPECT_EQ(answer->size(), 5u);
}

// Two-fault cases show which check comes first. An empty `membership` object with a bad profile
// must fail on the membership, and a request with no operation and a bad profile must fail on the
// operation.
TEST(DataOperation, RefusesInTheOrderOfItsChecks) {
  // The text expected from `data_refusal` when the request is answered and there is no refusal to
  // show.
  const std::string answered = "answered";
  const std::string unsupported = "unavailable_operation: Choose a supported data analysis.";
  const std::string old_rows =
      "invalid_request: Row selections belong to their captured dataset version; select rows again after an edit.";
  // Takes the request by value, so nested calls add members to copies and the base requests can be
  // used again in other cases.
  const auto with = [](json request, const char* key, json value) {
    request[key] = std::move(value);
    return request;
  };
  const auto noop = [](DataDocumentBuilder&) {};
  // Keeps the profile's id and changes its version alone, and serves as the second, later fault in
  // the cases about order.
  const auto bad_profile = [](DataDocumentBuilder& notebook) {
    notebook.context("d").profile = {{"id", "finite-data-v1"}, {"version", 2}};
  };
  json no_operation = height_summary_request();
  no_operation.erase("operation");
  // Puts the outdated selection at `arguments.recipe.filter` inside the claim, the path the
  // operation reads. Its case also gives the request's own recipe a bogus filter, which must not
  // be reported first.
  const json old_claim = {{"operation", "data_rows"}, {"arguments", {{"recipe", {{"filter", pets_row_selection("v0")}}}}}};
  // Empty arguments make the comparison's own check answer "Missing columnId.", which shows that
  // the claim went there and not to the engine.
  const json comparison_claim = {{"operation", "data_model_comparison"}, {"arguments", json::object()}};
  // `change` edits the notebook before the run, and `expected` holds the error as its code, a
  // colon and its message.
  const struct {
    const char* label;
    std::function<void(DataDocumentBuilder&)> change;
    json request;
    std::string expected;
  } cases[] = {
      {"another item version", noop, with(height_summary_request(), "item", {{"itemId", "d"}, {"versionId", "d@2"}}),
       "stale_item: This item version is absent from the selected document."},
      {"another recorded context", noop, with(height_summary_request(), "contextVersionId", "x"),
       "stale_context: Use this item's recorded context."},
      {"a stored diagnostic, unchanged",
       [](DataDocumentBuilder& notebook) {
         // Edits a copy and then replaces the notebook's items with a list of that one item.
         Item item = notebook.item("d");
         item.interpretation_diagnostic = new_app_error("odd_code", "Odd.");
         notebook.state.items = StateItems{item};
       },
       height_summary_request(), "odd_code: Odd."},
      {"a context of another notebook", [](DataDocumentBuilder& notebook) { notebook.context("d").notebook_id = "x"; },
       height_summary_request(), "invalid_request: The captured dataset context is unavailable."},
      {"a later family",
       [](DataDocumentBuilder& notebook) {
         // Changes only the family's version; the context still matches, so the refusal has to
         // come from the specification lookup.
         Item item = notebook.item("d");
         (**item.meaning)["family"]["version"] = 2;
         notebook.state.items = StateItems{item};
       },
       height_summary_request(), "invalid_request: This Data family needs a compatible reader."},
      {"contextId of another", noop, with(height_summary_request(), "contextId", "x"),
       "invalid_request: Choose the captured context."},
      {"contextId null", noop, with(height_summary_request(), "contextId", nullptr),
       "invalid_request: Choose the captured context."},
      {"datasetVersionId of another", noop, with(height_summary_request(), "datasetVersionId", "v0"),
       "invalid_request: Use the captured dataset version."},
      {"rows missing from the chunks", [](DataDocumentBuilder& notebook) { notebook.version("d").row_count = 5; },
       height_summary_request(), "invalid_request: Dataset row count differs from its chunks."},
      {"membership before the profile", bad_profile,
       with(with(no_operation, "operation", "data_rows"), "membership", json::object()),
       "invalid_request: Select members from the current captured dataset."},
      {"membership as text runs the rows", noop,
       with(DataDocumentBuilder::request("d"), "membership", "all"), answered},
      {"no operation", bad_profile, no_operation, "invalid_request: Missing operation."},
      {"profile version 2", bad_profile, height_summary_request(),
       "invalid_request: This Data context requires a compatible profile."},
      {"profile with another member",
       [](DataDocumentBuilder& notebook) { (*notebook.context("d").profile)["note"] = "x"; }, height_summary_request(),
       "invalid_request: This Data context requires a compatible profile."},
      {"an old selection in the recipe", noop,
       with(height_summary_request(), "recipe", {{"filter", {{"kind", "not"}, {"term", pets_row_selection("v0")}}}}), old_rows},
      {"an old selection in the claim before the recipe's own", noop,
       with(with(DataDocumentBuilder::request("d", "check_data_claim"), "claim", old_claim), "recipe",
            {{"filter", {{"kind", "bogus"}}}}),
       old_rows},
      {"a model comparison, by its own checks", noop, DataDocumentBuilder::request("d", "data_model_comparison"),
       "invalid_request: Missing columnId."},
      {"a claim on a model comparison, by the comparison's checks", noop,
       with(DataDocumentBuilder::request("d", "check_data_claim"), "claim", comparison_claim),
       "invalid_request: Missing columnId."},
      {"a name the engine does not know", noop, DataDocumentBuilder::request("d", "data_everything"), unsupported},
      {"an engine refusal", noop, DataDocumentBuilder::request("d", "data_summary"),
       "invalid_analysis: Choose columnId."},
  };
  // Each case builds its own notebook, so a change made for one cannot leak into the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    DataDocumentBuilder notebook;
    notebook.pets();
    c.change(notebook);
    EXPECT_EQ(data_refusal(run_captured_data_operation(notebook, c.request)), c.expected);
  }
}

// The cell itself stays in the chunk; only its reading changes. Of four rows, one `pet` cell
// becomes missing and three stay valid.
TEST(DataOperation, AnalysesReadCellsOfWithdrawnSourcesAsMissing) {
  DataDocumentBuilder notebook;
  notebook.pets();
  // Both halves are needed: the cell must require the source, and the context must list that
  // source as inactive.
  notebook.chunk_to_change("d-chunk-1")[0].cells.at("pet").required_sources = {"s"};
  notebook.context("d").inactive_value_sources = {"s"};
  auto answer = run_captured_data_operation(notebook, DataDocumentBuilder::request("d", "data_quality"));
  ASSERT_TRUE(answer) << answer.error().message;
  const json& columns = answer->at("result").at("columns");
  // Finds the column by id, so the test does not depend on the order in which the engine lists
  // columns.
  const auto pet = std::find_if(columns.begin(), columns.end(),
                                [](const json& column) { return column.at("columnId") == "pet"; });
  // Has to stop the test here, as reading through the end iterator below would be undefined.
  ASSERT_NE(pet, columns.end());
  EXPECT_EQ(pet->at("missing"), 1);
  EXPECT_EQ(pet->at("valid"), 3);
}

TEST(DataOperation, AnAnswerMayTakeExactly256KiB) {
  DataDocumentBuilder notebook;
  notebook.pets();
  json request = DataDocumentBuilder::request("d");
  // The request is echoed in the answer, so this member pads the record. It is present but empty
  // in the first run so that its key and quotes are already counted.
  request["pad"] = "";
  auto bare = run_captured_data_operation(notebook, request);
  ASSERT_TRUE(bare) << bare.error().message;
  // Each `p` takes one byte in the JSON text, so a bare answer of 2,262 bytes would leave room for
  // 262,144 - 2,262 = 259,882 of them.
  const std::size_t room = kDataOperationAnswerMaxBytes - core::json_value_text_size(*bare);
  request["pad"] = std::string(room, 'p');
  auto full = run_captured_data_operation(notebook, request);
  ASSERT_TRUE(full) << full.error().message;
  // Written out as 256 * 1,024 so that a change of the constant shows up here too.
  EXPECT_EQ(core::json_value_text_size(*full), 262'144u);
  // One byte over the limit is enough for a refusal.
  request["pad"] = std::string(room + 1, 'p');
  EXPECT_EQ(data_refusal(run_captured_data_operation(notebook, request)), "result_limit: Use a smaller result window within 256 KiB.");
}

// A summary is short up to kShortDataSummaryRowLimit captured rows; a
// longer one, another operation or an item the request does not find goes
// to a blocking thread.
TEST(DataOperation, OnlyASummaryOfFewRowsRunsShort) {
  DataDocumentBuilder notebook;
  notebook.pets();
  const auto runs_short = [&](const json& request) {
    return data_operation_runs_short(notebook.state, read_data_request(request));
  };
  // Only the recorded count changes, not the chunks. That is enough for the predicate, though
  // running the operation would refuse the mismatch.
  notebook.version("d").row_count = kShortDataSummaryRowLimit;
  EXPECT_TRUE(runs_short(height_summary_request()));
  // Still within the row limit, so it is the operation's name alone that rules this request out.
  EXPECT_FALSE(runs_short(DataDocumentBuilder::request("d", "data_rows")));
  EXPECT_FALSE(runs_short(DataDocumentBuilder::request("lost", "data_summary")));
  // 501 rows, the first count past the limit.
  notebook.version("d").row_count = kShortDataSummaryRowLimit + 1;
  EXPECT_FALSE(runs_short(height_summary_request()));
}

}  // namespace
}  // namespace kelvra::app
