/*
 * Exercises the data workspace's requests on a live test service, calling run_data_review directly
 * with steps supplied by the test and sending every other command by name. The direct calls use
 * steps that can be held open, so a test can look at the registered keys, send a cancel or try a
 * second request while a review is running. The named commands run against a stored document, or
 * against a table uploaded through the import commands, and their replies are compared with what
 * the store then holds. Order matters throughout: a test waits for a key to be registered before
 * it acts on it, releases or cancels a held review before it takes its answer, and builds each
 * edit on the current document.
 */
#include "app/service/data_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "app/finite_items/probability_item.h"
#include "app/foundation/data/review.h"
#include "app/foundation/data/versions.h"
#include "app/json/review_load_request.h"
#include "app/service/data_computation.h"
#include "app/service/notebook_service.h"
#include "app/store/domains/data.h"
#include "app/store/document_change.h"
#include "app/store/domains/data_imports.h"
#include "app/store/item_review_store.h"
#include "app/store/sql.h"
#include "app/testing/data_documents.h"
#include "app/testing/probability_items.h"
#include "app/testing/service_fixture.h"
#include "app/testing/stored_data_documents.h"
#include "core/data/data_json.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/probability/specification_json.h"

namespace kelvra::app::data_commands_test {
namespace {

using nlohmann::json;
using testing::expect_command_error;
using testing::TestService;

// A review over the notebook's review input that, when asked to, holds
// its worker until it is released or canceled, or fails by throwing.
struct HeldReview {
  // Set by the test thread and polled by the worker, hence atomic. It stays true once set, so
  // later reviews in the same test are not held even if they ask to be.
  std::atomic<bool> released{false};
  // Counts entries into the review step, including one that then throws. A request refused before
  // that step, by its load, its ids, a busy key or a missing permit, leaves it unchanged.
  std::atomic<int> runs{0};
  // The review lambda captures `this`, so these steps may be used only while this object is alive
  // and at the same address.
  DataTableReview steps{
      .load = [](StoreConnection& connection, const DataReviewRequest& request) -> Result<ItemReviewInput> {
        // The switches travel in the request's raw arguments, so two requests of one test can
        // behave differently while sharing these steps.
        const json& args = request.computation.as_received();
        if (args.contains("loadFails")) return std::unexpected(new_app_error("not_found", "No such table."));
        // An empty input lets a request without a notebook get past the load, so that the refusal
        // the test sees comes from the frame's own check of `notebookId`.
        if (!args.contains("notebookId")) return ItemReviewInput{};
        return store_load_item_review(connection, request.load);
      },
      .review = [this](const ItemReviewInput&, const DataReviewRequest& request,
                       const core::OutsideCancelHook& canceled) -> Result<json> {
        // Three keys steer this step: `throw` leaves by an exception, `hold` keeps the worker
        // busy, and with neither the step answers at once.
        const json& args = request.computation.as_received();
        ++runs;
        // An exception rather than an error result, to show that the frame turns it into an
        // ordinary `computation_error` answer and still removes its keys.
        if (args.contains("throw")) throw std::runtime_error("review failed");
        // Ends on release or on cancel, whichever is seen first. A held request that gets neither
        // would occupy its worker and its permit for good.
        while (args.contains("hold") && !released && !canceled()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The loop does not say why it ended, so the flag is asked again here. A cancel wins even
        // when the review has been released as well.
        if (canceled()) return std::unexpected(new_app_error("canceled", "Table review was canceled."));
        // Echoes the request id, or null without one, so a test can tell which request an answer
        // belongs to.
        return json{{"reviewed", args.value("requestId", json())}};
      }};
};

// Runs the review frame with the held steps in place of the real ones, while the service, its
// store and its permits are those of the test service.
class DataTableReviewFrame : public ::testing::Test {
 protected:
  // Spawns the review and returns at once, leaving the test thread free to act while it runs. The
  // frame takes the steps by reference, so they live in the fixture and not in a temporary that
  // would be gone before the coroutine reads them.
  std::future<CommandAnswer> start(json args) {
    return boost::asio::co_spawn(
        test_.run_time.tasks(),
        run_data_review(test_.service, read_data_review_request(std::move(args)), held_.steps),
        boost::asio::use_future);
  }
  // Drives the same frame to its answer before returning. A request with `hold` belongs in
  // start(), since this thread could not release it from here.
  CommandAnswer run(json args) {
    return test_.run_time.run(
        run_data_review(test_.service, read_data_review_request(std::move(args)), held_.steps));
  }

  // The keys of this notebook in the computation table.
  std::vector<std::string> keys_of(const std::string& notebook) {
    // The keys are copied out under the table's lock, so the caller can examine them after the
    // lock is gone and while reviews go on changing the table.
    std::vector<std::string> keys;
    auto table = test_.service->computations.lock();
    if (!table) return keys;
    for (const auto& [key, flag] : **table) {
      // The colon is part of the prefix, so a notebook whose id merely begins with this one's is
      // not counted.
      if (key.starts_with(notebook + ":")) keys.push_back(key);
    }
    return keys;
  }

  // Members are initialised in the order declared: the service comes first because the notebook is
  // created through it, and the review key is built from the notebook's id.
  TestService test_;
  HeldReview held_;
  std::string notebook_ = test_.create_notebook();
  std::string review_key_ = notebook_ + ":data-import-parser";
};

// Holds one review open and shows which requests it blocks: those of its own notebook under either
// id, but not those of another notebook.
TEST_F(DataTableReviewFrame, ANotebookReviewsOneTableAtATime) {
  const std::string other = test_.create_notebook("Other");
  auto first = start({{"notebookId", notebook_}, {"requestId", "r1"}, {"hold", true}});
  // Without this wait one of the requests below could register first, and the held review would be
  // the one refused.
  test_.wait_until_registered(review_key_);
  // Another request id, and the same one, of the same notebook.
  for (const char* request : {"r2", "r1"}) {
    // "r2" clashes only on the notebook's review key, while "r1" clashes on the request key too.
    // Both get the same answer.
    expect_command_error(run({{"notebookId", notebook_}, {"requestId", request}}), "computation_busy",
                         "This notebook is already reviewing a table.");
  }
  // Another notebook reviews beside it.
  const CommandAnswer beside = run({{"notebookId", other}, {"requestId", "r1"}});
  // Both notebooks use the id "r1" without a clash because a key begins with its notebook's id.
  // The held review still has its permit here, so this one needs a second permit to be free.
  ASSERT_TRUE(beside) << beside.error().message;
  EXPECT_TRUE(keys_of(other).empty());

  // Must come before get(), which would otherwise wait on a review that nothing releases.
  held_.released = true;
  const CommandAnswer answered = first.get();
  ASSERT_TRUE(answered) << answered.error().message;
  EXPECT_EQ(*answered, (json{{"reviewed", "r1"}}));
  // The keys are already gone when the answer can be read, so a caller may start the next review
  // as soon as it has this one's reply.
  EXPECT_TRUE(keys_of(notebook_).empty());
  // Finished, the notebook reviews again.
  EXPECT_TRUE(run({{"notebookId", notebook_}, {"requestId", "r2"}}));
  // The three are the held "r1", the other notebook's "r1" and the last "r2". The two busy
  // requests never reached the review step.
  EXPECT_EQ(held_.runs, 3);
}

// The id sent is the number 7, which is not a text, so the frame has to make an id of its own. The
// test reads it back from the computation table while the review is held.
TEST_F(DataTableReviewFrame, AReviewWithoutARequestIdIsKeyedByAFreshId) {
  auto first = start({{"notebookId", notebook_}, {"requestId", 7}, {"hold", true}});
  test_.wait_until_registered(review_key_);
  const std::vector<std::string> keys = keys_of(notebook_);
  // One key for the request and one for the notebook's review. The count is asserted because both
  // elements are indexed below.
  ASSERT_EQ(keys.size(), 2U);
  // The order of the table's keys is not relied on: whichever is not the review key is the request
  // key.
  const std::string& request_key = keys[0] == review_key_ ? keys[1] : keys[0];
  // Skips the notebook's id and the colon after it, leaving the bare request id.
  const std::string id = request_key.substr(notebook_.size() + 1);
  // A UUID in text form has 32 hexadecimal digits and 4 hyphens. Its version digit follows groups
  // of 8 and 4 digits with a hyphen after each, at index 8 + 1 + 4 + 1 = 14, and is 4 for a random
  // one.
  EXPECT_EQ(id.size(), 36U);
  EXPECT_EQ(id[14], '4') << id;
  held_.released = true;
  EXPECT_TRUE(first.get());
}

// The cancel command names only the notebook and the request id, yet it must stop the worker and
// free the notebook's review key as well, since both keys share one flag.
TEST_F(DataTableReviewFrame, ACancelThroughTheRequestIdStopsTheReview) {
  auto review = start({{"notebookId", notebook_}, {"requestId", "r1"}, {"hold", true}});
  // Waits for the request key, not the review key, because that is the one the cancel looks for.
  test_.wait_until_registered(notebook_ + ":r1");
  const CommandAnswer cancel = test_.run("cancel_math_operation", {{"notebookId", notebook_}, {"requestId", "r1"}});
  ASSERT_TRUE(cancel) << cancel.error().message;
  EXPECT_EQ((*cancel)["canceled"], true);
  // The review is never released in this test, so its answer can arrive only because the worker's
  // loop saw the cancel.
  expect_command_error(review.get(), "canceled", "Table review was canceled.");
  EXPECT_TRUE(keys_of(notebook_).empty());
}

// Each case is stopped at a different point of the frame: no permit, an exception in the review, a
// missing notebook id and a refused load. None may leave a key that would block the next review.
TEST_F(DataTableReviewFrame, RefusalsLeaveNoKeyBehind) {
  struct Case {
    json args;
    // Takes the permits away before the request is run, so the frame finds none free.
    bool hold_permits;
    const char* code;
    const char* message;
  };
  // The last two cases both lack `notebookId`; they differ only in `loadFails`, which is what
  // shows that the load's refusal is answered before the ids are checked.
  const Case cases[] = {
      {{{"notebookId", notebook_}, {"requestId", "r1"}}, true, "computation_busy",
       "Mathematical review is busy. Your input remains available."},
      {{{"notebookId", notebook_}, {"requestId", "r1"}, {"throw", true}}, false, "computation_error",
       "The mathematical computation could not finish."},
      {{{"requestId", "r1"}}, false, "invalid_request", "Missing notebookId."},
      // The snapshot is read first, so its refusal wins over the ids'.
      {{{"requestId", "r1"}, {"loadFails", true}}, false, "not_found", "No such table."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    // Declared inside the loop so that the permits go back at the end of each case. Held any
    // longer, they would turn the following cases into busy refusals.
    std::optional<Permit> first;
    std::optional<Permit> second;
    if (c.hold_permits) {
      first = test_.service->computation_permits->try_acquire();
      second = test_.service->computation_permits->try_acquire();
      ASSERT_TRUE(first && second);
    }
    expect_command_error(run(c.args), c.code, c.message);
    EXPECT_TRUE(keys_of(notebook_).empty());
  }
  // No review ran to its end, and the permits all came back.
  EXPECT_EQ(held_.runs, 1);
  EXPECT_TRUE(test_.service->computation_permits->try_acquire());
}

// A notebook on the service's store whose current document holds the Pets
// item "d" (four rows in chunks of two), stored as one change.
class DataNotebook : public ::testing::Test {
 protected:
  // The builder needs the notebook's id, which is ready because `notebook_` is declared before
  // `built_`. The document is stored here, so each test starts with version "d@1" already in the
  // store.
  DataNotebook() : built_(notebook_) {
    built_.pets();
    testing::store_data_document(*test_.service, notebook_, built_);
  }

  // Adds the notebook and the reference to "d@1", replacing either if the caller had set it. The
  // caller supplies only what its own command needs.
  json on_item(json args) {
    args["notebookId"] = notebook_;
    args["item"] = {{"itemId", "d"}, {"versionId", "d@1"}};
    return args;
  }

  TestService test_;
  std::string notebook_ = test_.create_notebook();
  testing::DataDocumentBuilder built_;
};

// The request asks for `data_summary` on a column, but the command fixes the operation, so the
// reply is `data_rows` and lists all four rows.
TEST_F(DataNotebook, RowsAreListedWhateverOperationTheRequestNames) {
  const CommandAnswer rows =
      test_.run("read_data_rows", on_item({{"requestId", "r1"}, {"operation", "data_summary"}, {"columnId", "pet"}}));
  ASSERT_TRUE(rows) << rows.error().message;
  EXPECT_EQ((*rows)["operation"], "data_rows");
  EXPECT_EQ((*rows)["profile"], (json{{"id", "finite-data-v1"}, {"version", 1}}));
  EXPECT_EQ((*rows)["arguments"]["requestId"], "r1");
  EXPECT_EQ((*rows)["result"]["total"], 4) << rows->dump();
  EXPECT_EQ((*rows)["result"]["rows"].size(), 4U);

  // An array, a text, a number and a boolean are refused for their shape before any notebook is
  // looked for. Null is treated as an empty object instead, and so gets as far as the missing
  // notebook.
  for (const json& args : {json::array({notebook_}), json("r1"), json(7), json(true)}) {
    expect_command_error(test_.run("read_data_rows", args), "invalid_request", "Send the data request as an object.");
  }
  // No arguments at all still need the request's notebook.
  expect_command_error(test_.run("read_data_rows", nullptr), "invalid_request", "Missing notebookId.");
}

// The two requests differ in their profile: "r1" names it and "r2" leaves it out, and both must
// reach the data computation and capture the same dataset version.
TEST_F(DataNotebook, AnOperationOnADataItemRunsInTheDataComputation) {
  // Named by its profile, or found by its item's family.
  for (const json& args : {on_item({{"requestId", "r1"}, {"operation", "data_quality"}, {"profile", "finite-data-v1"}}),
                           on_item({{"requestId", "r2"}, {"operation", "data_quality"}})}) {
    const CommandAnswer answer = test_.run("run_math_operation", args);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ((*answer)["operation"], "data_quality");
    EXPECT_EQ((*answer)["arguments"]["requestId"], args["requestId"]);
    EXPECT_EQ((*answer)["inputs"]["dataset"]["id"], "d-version");
  }
  // Reads the same item by its version id alone, without an item id.
  const CommandAnswer read = test_.run("read_math_item", {{"notebookId", notebook_}, {"versionId", "d@1"}});
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ((*read)["item"]["id"], "d@1");
  EXPECT_EQ((*read)["capability"]["status"], "ready");
}

// A summary of few rows is computed, then answered from its kept reply, on
// the thread that holds the request: the same text with each request's own
// arguments.
TEST_F(DataNotebook, ASummaryOfFewRowsIsKeptWithEachRequestsArguments) {
  // Holds the first reply's text. Later replies are compared with it as text, so even a change in
  // the order of keys would show.
  std::string first;
  for (const char* request_id : {"r1", "r2"}) {
    // The readable heights of the first three rows.
    const json rows = {{"kind", "rowIds"},
                       {"ids", {"d:row:0", "d:row:1", "d:row:2"}},
                       {"datasetId", "d-dataset"},
                       {"capturedVersionId", "d-version"}};
    CommandAnswer answer = test_.run("run_math_operation", on_item({{"requestId", request_id},
                                                                    {"operation", "data_summary"},
                                                                    {"columnId", "height"},
                                                                    {"recipe", {{"filter", rows}}}}));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ((*answer)["arguments"]["requestId"], request_id);
    (*answer)["arguments"]["requestId"] = "r1";
    if (first.empty()) first = answer->dump();
    // The request id was set back to "r1" just above, as it is the one part allowed to differ. The
    // first pass compares the text with itself; the second, for "r2", is the real check.
    EXPECT_EQ(answer->dump(), first);
  }
  // Two identical replies of the wrong kind would also match each other, so the text is checked to
  // be a summary.
  EXPECT_NE(first.find(R"("operation":"data_summary")"), std::string::npos) << first;
}

// Separates three refusals a reader could confuse: an unknown notebook, a missing notebook id, and
// a known notebook that does not hold the record asked for.
TEST_F(DataNotebook, StoreReadsNeedTheNotebook) {
  const CommandAnswer view = test_.run("read_data_view", {{"notebookId", notebook_}});
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
  for (const char* name : {"read_data_view", "read_data_import", "read_data_original"}) {
    SCOPED_TRACE(name);
    // Both record ids are sent so that one set of arguments serves all three commands. The records
    // do not exist either, but the refusal about the notebook is the one answered.
    expect_command_error(test_.run(name, {{"notebookId", "elsewhere"}, {"importId", "i"}, {"assetId", "i"}}),
                         "not_found", "This notebook is unavailable.");
    expect_command_error(test_.run(name, json::object()), "invalid_request", "Missing notebookId.");
  }
  expect_command_error(test_.run("read_data_import", {{"notebookId", notebook_}, {"importId", "none"}}), "not_found",
                       "This record does not belong to the notebook.");

  // Row ids count from zero, so "d:row:1" is the second of the four rows and "d:row:9" lies beyond
  // the last, "d:row:3".
  const CommandAnswer cell =
      test_.run("read_data_cell_origin", on_item({{"versionId", "d@1"}, {"rowId", "d:row:1"}, {"columnId", "pet"}}));
  ASSERT_TRUE(cell) << cell.error().message;
  EXPECT_EQ((*cell)["rawText"], "dog");
  expect_command_error(
      test_.run("read_data_cell_origin", on_item({{"versionId", "d@1"}, {"rowId", "d:row:9"}, {"columnId", "pet"}})),
      "invalid_request", "Choose a dataset row.");
  // The run is looked for when the review input is loaded.
  expect_command_error(test_.run("prepare_trial_data", on_item({{"versionId", "d@1"}, {"runId", "no-such-run"}})),
                       "not_found", "This record does not belong to the notebook.");
}

// Follows a proposal from the captured column into its review, then shows that the review refuses
// it once a frequency no longer agrees with the data it came from.
TEST_F(DataNotebook, AColumnIsProposedAsAProbabilityModelThatItsReviewRecomputes) {
  const json request = on_item({{"versionId", "d@1"}, {"columnId", "pet"}});
  const CommandAnswer proposed = test_.run("prepare_empirical_probability", request);
  ASSERT_TRUE(proposed) << proposed.error().message;
  const json& outcomes = (*proposed)["specification"]["space"]["outcomes"];
  ASSERT_EQ(outcomes.size(), 2U);
  // The outcomes carry display labels, which differ from the raw cell text: the cell typed "dog"
  // appears here as "Dog".
  EXPECT_EQ(outcomes[0]["label"], "Cat");
  EXPECT_EQ(outcomes[1]["label"], "Dog");
  // Frequencies are exact fractions written as text, not decimals, so the review can compare them
  // without rounding.
  EXPECT_EQ((*proposed)["bindings"][0]["binding"]["value"], "1/2");
  EXPECT_EQ((*proposed)["sourceData"]["contextId"], "d-context");
  // The request may travel under `payload`, the loader's keys beside it.
  const CommandAnswer wrapped = test_.run(
      "prepare_empirical_probability",
      {{"notebookId", notebook_}, {"versionId", "d@1"}, {"payload", {{"item", request["item"]}, {"columnId", "pet"}}}});
  ASSERT_TRUE(wrapped) << wrapped.error().message;
  EXPECT_EQ(*wrapped, *proposed);

  // The proposal is sent back in its three parts. `sourceData` is what ties the model to its
  // column and makes the review check the bindings against it.
  json review = {{"notebookId", notebook_},
                 {"specification", (*proposed)["specification"]},
                 {"bindings", (*proposed)["bindings"]},
                 {"sourceData", (*proposed)["sourceData"]}};
  const CommandAnswer reviewed = test_.run("review_probability", review);
  ASSERT_TRUE(reviewed) << reviewed.error().message;
  EXPECT_EQ((*reviewed)["context"]["copiedFrom"]["kind"], "estimatedFromData");
  EXPECT_EQ((*reviewed)["context"]["copiedFrom"]["source"], (*proposed)["sourceData"]);
  // Only one binding is altered and `sourceData` stays, so the model still claims to come from the
  // column while its numbers no longer do.
  review["bindings"][1]["binding"]["value"] = "1/3";
  expect_command_error(test_.run("review_probability", review), "invalid_request",
                       "Review the empirical model with its captured exact frequencies; edit the independent model "
                       "after acceptance.");

  expect_command_error(test_.run("prepare_empirical_probability", on_item({{"versionId", "d@1"}, {"columnId", "x"}})),
                       "missing_column", "Choose a column in this captured schema.");
  // These permits are held until the test ends, so this check has to stay last: a later command
  // that needs a permit would be refused as busy.
  auto held = test_.service->computation_permits->try_acquire();
  auto other = test_.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  expect_command_error(test_.run("prepare_empirical_probability", request), "computation_busy",
                       "Mathematical review is busy. Your input remains available.");
}

// The Pets item "d" beside "Weighted outcomes" as "w", as one change.
MathDocumentChange pets_beside_weighted_model(const std::string& id) {
  testing::ProbabilityItemsBuilder models;
  models.weighted("w", false);
  testing::DataDocumentBuilder built(id);
  built.pets();
  // The model's item and context come from a different builder than the data, so both are given
  // this notebook's id before they join its change.
  Item model = models.item("w");
  model.notebook_id = id;
  ProbabilityContext model_context = models.context("w");
  model_context.notebook_id = id;
  MathDocumentChange change;
  // "w" is placed last here and its reference is added last to the document below. The edit in the
  // next test finds both with back(), so this order has to be kept.
  change.items = {built.item("d"), model};
  change.probability_contexts.push_back(model_context);
  change.document = built.state.document;
  change.document->items.push_back(ItemRef{"w", "w@1"});
  // The data item needs its chunks, versions and contexts stored in the same change, since the
  // item's version refers to them.
  change.data_records.chunks = built.chunk_writes();
  change.data_records.versions = built.state.data_versions;
  change.data_records.contexts = built.state.data_contexts;
  return change;
}

// A comparison's load keeps the checked specification of the model version
// it names, its text and the model's captured inputs with the connection,
// shared by the loads after it. The Pets item
// beside its model, stored; then "w" edited into "w@2" with its name
// changed, in a document of its own.
TEST(DataComparisonThroughTheService, TheComparedModelsSpecificationIsKeptForTheVersionNamed) {
  TestService test;
  const std::string id = test.create_notebook();
  const MathDocumentChange change = pets_beside_weighted_model(id);
  auto saved = testing::save_math_change_in(*test.service, id, change);
  ASSERT_TRUE(saved) << saved.error().message;
  // A copy of "w" under a new version id but the same item id, which makes it an edit of that item
  // and not a second model.
  Item edited = change.items.back();
  edited.id = "w@2";
  (*edited.meaning)->at("payload")["name"] = "Weighted outcomes, edited";
  // Carries only the changed item. The records of "d" were stored by the first change, and the new
  // document still refers to them.
  MathDocumentChange edit;
  edit.items = {edited};
  edit.document = change.document;
  // Names the document saved above as the one this edit replaces. The edit then needs a document
  // id of its own, "doc-2".
  edit.base_document_id = "doc";
  edit.document->id = "doc-2";
  edit.document->items.back().version_id = "w@2";
  auto edited_saved = testing::save_math_change_in(*test.service, id, edit);
  ASSERT_TRUE(edited_saved) << edited_saved.error().message;

  const json data_item = {{"itemId", "d"}, {"versionId", "d@1"}};
  const auto comparison = [&](const char* model_version) {
    return json{{"notebookId", id},
                {"item", data_item},
                {"operation", "data_model_comparison"},
                {"model", {{"item", {{"itemId", "w"}, {"versionId", model_version}}}}}};
  };
  // The loads below share this guard's connection, and the kept specifications belong to the
  // connection, so the guard is held until the last comparison.
  auto guard = lock_notebook_store(*test.service);
  ASSERT_TRUE(guard);
  const auto load = [&](const json& args) {
    return load_data_request(guard->connection(), read_item_request(args), read_review_load_request(args));
  };
  // The version before the edit first, so a specification kept by item and
  // not by version would be found again for the edit.
  auto before = load(comparison("w@1"));
  auto first = load(comparison("w@2"));
  auto again = load(comparison("w@2"));
  // A summary names no model, so it should load no specification and no model inputs even though
  // the connection already keeps some.
  auto unnamed = load({{"notebookId", id}, {"item", data_item}, {"operation", "data_summary"}});
  ASSERT_TRUE(before && first && again && unnamed);
  ASSERT_EQ(before->state.probability_versions.size(), 1U);
  EXPECT_EQ(before->state.probability_versions.at("w@1")->specification->name, "Weighted outcomes");
  ASSERT_EQ(first->state.probability_versions.size(), 1U);
  const auto& kept_version = first->state.probability_versions.at("w@2");
  const auto& kept = kept_version->specification;
  EXPECT_EQ(kept->name, "Weighted outcomes, edited");
  // Compares the handles, not the contents: a second load that built an equal specification afresh
  // would fail here.
  EXPECT_EQ(again->state.probability_versions.at("w@2"), kept_version);
  EXPECT_TRUE(unnamed->state.probability_versions.empty());
  ASSERT_NE(kept_version->specification_text, nullptr);
  // The kept text must match what writing the specification anew gives, because it is used in
  // place of that writing.
  EXPECT_EQ(*kept_version->specification_text, core::write_json_sorted_text(*kept).value());
  ASSERT_NE(kept_version->law_text, nullptr);
  EXPECT_EQ(*kept_version->law_text, core::write_json_sorted_text(kept->law).value());

  // The captured inputs are what the comparison would capture, for the
  // version named.
  const auto model_inputs = [](const auto& loaded) -> std::string {
    const auto& inputs = loaded->state.kept_model_inputs;
    // Answers an empty text unless exactly one set of inputs was kept. The search for "w@1" then
    // fails as a plain expectation, and no missing entry is read.
    return inputs.size() == 1 ? *inputs.begin()->second : std::string();
  };
  EXPECT_NE(model_inputs(before).find("\"w@1\""), std::string::npos);
  EXPECT_EQ(model_inputs(before).find("edited"), std::string::npos);
  // Written from the kept texts of the item and its context, they print as
  // the captured context's tree does.
  const auto& context_texts = first->state.probability_context_texts;
  ASSERT_NE(kept_version->item_text, nullptr);
  ASSERT_EQ(context_texts.size(), 1U);
  const ItemRequest model_request = read_item_request(json{{"item", {{"itemId", "w"}, {"versionId", "w@2"}}}});
  // Captures the model's context the ordinary way, as a tree, to have something independent to
  // hold the kept text against.
  auto captured = load_probability_item_context(first->state, model_request);
  ASSERT_TRUE(captured) << captured.error().message;
  EXPECT_EQ(model_inputs(first), core::print_json_reply(*captured).value());
  EXPECT_EQ(*kept_version->item_text, core::print_json_value(captured->at("item")));
  EXPECT_EQ(*context_texts.begin()->second, core::print_json_value(captured->at("context")));
  // The variant that writes from kept texts must print exactly what the tree prints; otherwise a
  // reply would depend on which of the two produced it.
  auto written = load_probability_item_context_written(first->state, model_request);
  ASSERT_TRUE(written) << written.error().message;
  EXPECT_EQ(model_inputs(first), core::print_json_reply(*written).value());
  EXPECT_EQ(again->state.kept_model_inputs.begin()->second, first->state.kept_model_inputs.begin()->second);
  EXPECT_TRUE(unnamed->state.kept_model_inputs.empty());
}

// A comparison's inputs hold the model's captured context beside the data's:
// answered so when computed and again from its kept reply.
TEST(DataComparisonThroughTheService, AKeptComparisonAnswersItsModelsInputs) {
  TestService test;
  const std::string id = test.create_notebook();
  auto saved = testing::save_math_change_in(*test.service, id, pets_beside_weighted_model(id));
  ASSERT_TRUE(saved) << saved.error().message;
  // The mapping ties the column's categories to the model's outcomes, "cat" to "A" and "dog" to
  // "B", and is sent as already confirmed.
  const json model = {{"item", {{"itemId", "w"}, {"versionId", "w@1"}}},
                      {"contextId", "w-context"},
                      {"mappingConfirmed", true},
                      {"kind", "outcomes"},
                      {"categoryMapping", {{"cat", "A"}, {"dog", "B"}}}};
  std::string first;
  for (const char* request_id : {"r1", "r2"}) {
    CommandAnswer answer = test.run("run_math_operation", {{"notebookId", id},
                                                           {"requestId", request_id},
                                                           {"item", {{"itemId", "d"}, {"versionId", "d@1"}}},
                                                           {"operation", "data_model_comparison"},
                                                           {"columnId", "pet"},
                                                           {"recipe", json::object()},
                                                           {"model", model}});
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ((*answer)["inputs"]["dataset"]["id"], "d-version");
    EXPECT_EQ((*answer)["inputs"]["model"]["item"]["id"], "w@1") << answer->dump();
    (*answer)["arguments"]["requestId"] = "r1";
    // The same comparison as for summaries: with the request id set back to "r1", the second reply
    // must repeat the first one's text, the model's inputs included.
    if (first.empty()) first = answer->dump();
    EXPECT_EQ(answer->dump(), first);
  }
}

// Pets typed as a table, reviewed and then accepted as a new data item.
TEST(DataTableThroughTheService, AReviewedTableIsAcceptedOnceAndAStaleAcceptStoresNothing) {
  TestService test;
  const std::string notebook = test.create_notebook();
  core::data::DataSpecification specification = testing::pets_specification();
  specification.observation_unit = "One pet";
  // The text is a header and two rows, the second with an empty note. The base document is null
  // because the notebook has no document yet.
  const json table = {{"text", "height,pet,indoor,note\n150,cat,true,a\n162,dog,false,\n"},
                      {"specification", core::wire_write_data_specification_value(specification)},
                      {"baseDocumentId", nullptr}};

  json review = table;
  review["notebookId"] = notebook;
  review["requestId"] = "review-1";
  const CommandAnswer reviewed = test.run("review_data", review);
  ASSERT_TRUE(reviewed) << reviewed.error().message;
  // The header line is not counted, so three lines of text make two rows.
  EXPECT_EQ((*reviewed)["rowCount"], 2);
  EXPECT_EQ((*reviewed)["rows"].size(), 2U);

  json accepting = table;
  accepting["mappingConfirmed"] = true;
  // The envelope is kept because the repeat below must be the very same one. Calling edit() again
  // would make a new envelope, which would be judged as a new command.
  const json command = test.edit(notebook, accepting);
  const CommandAnswer accepted = test.run("accept_data", command);
  ASSERT_TRUE(accepted) << accepted.error().message;
  // The same envelope again is answered by its first receipt.
  const CommandAnswer again = test.run("accept_data", command);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *accepted);
  const json document = test.current_document(notebook);
  // Still one item after two sends, so the repeat returned the receipt without storing a second
  // dataset.
  ASSERT_EQ(document["items"].size(), 1U);

  // Made for the notebook before its first document, it is stale now.
  const std::int64_t revision = test.edit(notebook, json::object())["expectedRevision"];
  // Uses a new envelope, so no earlier receipt answers it. The payload still says there is no base
  // document, while the notebook now has one.
  expect_command_error(test.run("accept_data", test.edit(notebook, accepting)), "stale_document",
                       "Review the current document before editing data.");
  // A refused edit must move neither the revision nor the document; checking both shows that
  // nothing was stored in part.
  EXPECT_EQ(test.edit(notebook, json::object())["expectedRevision"], revision);
  EXPECT_EQ(test.current_document(notebook), document);

  // The new item's rows are read from its captured version.
  const json rows = test.run("read_data_rows", {{"notebookId", notebook},
                                                {"requestId", "rows-1"},
                                                {"item", document["items"][0]}})
                        .value_or(json());
  EXPECT_EQ(rows["result"]["total"], 2) << rows.dump();
}

// A notebook on the service whose table is uploaded as an import, reviewed
// and accepted through the commands a window sends.
struct UploadedTable {
  // Uploads the table first and then describes it by its import id, where the typed table of the
  // earlier test carried its text.
  UploadedTable() {
    const std::string text = "height,pet,indoor,note\n150,cat,true,a\n162,dog,false,\n";
    upload("pets", text);
    table = {{"importId", "pets"},
             {"specification", core::wire_write_data_specification_value(specification())},
             {"baseDocumentId", nullptr}};
  }

  // Static because the appended import in a later test needs the same specification again.
  static core::data::DataSpecification specification() {
    core::data::DataSpecification pets = testing::pets_specification();
    pets.observation_unit = "One pet";
    return pets;
  }

  void upload(const std::string& id, const std::string& text) {
    // Each upload step is an edit with an envelope of its own. The lambda returns nothing, which
    // ASSERT_TRUE requires of the function it stands in.
    auto run = [&](const char* command, json payload) {
      const CommandAnswer done = test.run(command, test.edit(notebook, std::move(payload)));
      ASSERT_TRUE(done) << command << ": " << done.error().message;
    };
    run("begin_data_import", {{"importId", id}, {"byteLength", text.size()}, {"name", id + ".csv"}});
    // An upload has a fixed order: begin with the full byte length, write the chunks at rising
    // offsets, then finish. The last chunk may be shorter, as substr stops at the end of the text.
    for (std::size_t offset = 0; offset < text.size(); offset += kDataImportChunkMaxBytes) {
      json bytes = json::array();
      // Read as unsigned so that a byte above 127 is sent as a value up to 255 and not as a
      // negative number.
      for (unsigned char byte : std::string_view(text).substr(offset, kDataImportChunkMaxBytes)) bytes.push_back(byte);
      run("write_data_import_chunk", {{"importId", id}, {"offset", offset}, {"bytes", std::move(bytes)}});
    }
    run("finish_data_import", {{"importId", id}});
  }

  // Runs an edit of the notebook, built on its current document.
  CommandAnswer edit(const std::string& command, json payload) {
    // The document is read again for each edit, because every accepted edit replaces it and an
    // older base would be refused as stale. Without a document the base is null.
    const json document = test.current_document(notebook);
    payload["baseDocumentId"] = document.is_null() ? json() : document["id"];
    return test.run(command, test.edit(notebook, std::move(payload)));
  }

  std::vector<json> items() {
    const json document = test.current_document(notebook);
    // No document counts as no items, which is the state expected after the accept itself has been
    // undone.
    return document.is_null() ? std::vector<json>{} : document["items"].get<std::vector<json>>();
  }

  // The first item's reference, context and dataset version.
  json on_first(json payload) {
    const json item = items().at(0);
    const json ref = {{"itemId", item["itemId"]}, {"versionId", item["versionId"]}};
    // An edit also has to name the context and dataset version it was made on, and those are found
    // by reading the item's version. They belong to that version, so call this afresh for each
    // edit.
    const json read = test.run("read_math_item", {{"notebookId", notebook}, {"versionId", ref["versionId"]}}).value();
    payload["item"] = ref;
    payload["contextId"] = read["context"]["id"];
    payload["datasetVersionId"] = read["dataset"]["id"];
    return payload;
  }

  // The service and the notebook are initialised before the constructor's body runs, which is why
  // the body can already upload.
  TestService test;
  std::string notebook = test.create_notebook();
  json table;
};

// Accept, a corrected cell, an appended import and a branch each make one
// undo step, taken back newest first; the original an accepted dataset was
// read from cannot be discarded while any version retains it.
TEST(DataTableThroughTheService, EachEditOfADataItemIsUndoneInTurn) {
  UploadedTable book;
  json accepting = book.table;
  accepting["mappingConfirmed"] = true;
  const CommandAnswer accepted = book.edit("accept_data", accepting);
  ASSERT_TRUE(accepted) << accepted.error().message;
  // The accepted version is remembered so that the last undo but one can be shown to return to it.
  const json first = book.items().at(0);
  const json first_rows =
      book.test
          .run("read_data_rows", {{"notebookId", book.notebook},
                                  {"requestId", "rows"},
                                  {"item", {{"itemId", first["itemId"]}, {"versionId", first["versionId"]}}}})
          .value_or(json());
  ASSERT_EQ(first_rows["result"]["rows"].size(), 2U) << first_rows.dump();

  // The row's id is taken from the rows just read, not assumed, since the store gives an accepted
  // table its ids. The cell goes from "150" to "151".
  const CommandAnswer edited = book.edit(
      "edit_data_rows",
      book.on_first(
          {{"patch",
            {{"cells",
              {{{"rowId", first_rows["result"]["rows"][0]["id"]}, {"columnId", "height"}, {"rawText", "151"}}}}}}}));
  ASSERT_TRUE(edited) << edited.error().message;
  book.upload("more", "height,pet,indoor,note\n170,hamster,true,b\n");
  // The mapping gives, for each column of the dataset, its zero-based position in the appended
  // file.
  const CommandAnswer appended = book.edit(
      "append_data_import",
      book.on_first({{"importId", "more"},
                     {"columnMapping", {{"height", 0}, {"pet", 1}, {"indoor", 2}, {"note", 3}}},
                     {"specification", core::wire_write_data_specification_value(UploadedTable::specification())},
                     {"mappingConfirmed", true}}));
  ASSERT_TRUE(appended) << appended.error().message;
  const json grown = book.items().at(0);
  const json rows =
      book.test
          .run("read_data_rows", {{"notebookId", book.notebook},
                                  {"requestId", "rows"},
                                  {"item", {{"itemId", grown["itemId"]}, {"versionId", grown["versionId"]}}}})
          .value_or(json());
  // Two accepted rows and one appended row make three.
  EXPECT_EQ(rows["result"]["total"], 3) << rows.dump();
  const CommandAnswer branched = book.edit("branch_data", book.on_first(json::object()));
  ASSERT_TRUE(branched) << branched.error().message;
  ASSERT_EQ(book.items().size(), 2U);

  // "pets" is retained through the accept and "more" through the append, so neither original can
  // be discarded now.
  for (const char* id : {"pets", "more"}) {
    expect_command_error(book.test.run("discard_data_import", book.test.edit(book.notebook, {{"importId", id}})),
                         "invalid_request", "The original is retained by a dataset.");
  }

  // The branch, the appended rows, the corrected cell, then the accept.
  std::vector<std::string> versions;
  // Item counts after each undo: two items become one when the branch goes, stay at one for the
  // append and the cell, and reach zero with the accept. Four undos suffice, so the upload
  // commands are not undo steps themselves.
  for (std::size_t count : {1U, 1U, 1U, 0U}) {
    const CommandAnswer undone = book.test.run("undo_edit", book.test.edit(book.notebook, json::object()));
    ASSERT_TRUE(undone) << undone.error().message;
    const std::vector<json> now = book.items();
    ASSERT_EQ(now.size(), count);
    if (count == 1) versions.push_back(now[0]["versionId"]);
  }
  // Undoing the branch leaves the appended version and undoing the cell leaves the accepted one.
  // The version in between was not recorded, so it is only shown to differ from the appended one.
  EXPECT_EQ(versions[0], grown["versionId"]);
  EXPECT_NE(versions[1], versions[0]);
  EXPECT_EQ(versions[2], first["versionId"]);
}

// A review of a table of 8,000 rows (400,000 bytes, within every limit of a
// table, so that only the cancel can stop it) is canceled through its
// request id while the reader is in the middle of the table, and the
// notebook can review again at once. The review is the service's own; its
// cancel check holds partway through the table until the cancel has been
// sent, so the reader cannot finish first however fast it runs.
TEST(DataTableThroughTheService, ACancelDuringALargeReviewStopsIt) {
  constexpr int kRows = 8'000;
  // The reader looks at the cancel check once every few thousand characters:
  // this look comes a third of the way into the table.
  constexpr int kHeldLook = 32;
  constexpr auto kCancelWait = std::chrono::seconds(10);
  UploadedTable book;
  std::string text = "height,pet,indoor,note\n";
  // Each row is 49 bytes, so with the 23-byte header the text is 8,000 * 49 + 23 = 392,023 bytes.
  // Changing the row's text or the row count also moves the point in the table at which the held
  // look falls.
  for (int row = 0; row < kRows; ++row) text += "150,cat,true,a note of some length for the table\n";
  book.upload("large", text);
  json review = book.table;
  review["importId"] = "large";
  review["notebookId"] = book.notebook;
  review["requestId"] = "big";

  // Counted on the worker and read on the test thread, as is `held`, so both are atomic.
  std::atomic<int> looks{0};
  std::atomic<bool> held{false};
  // The real load and review, with only the cancel check wrapped. The frame refers to these steps
  // and the lambda to this test's locals, so all of them must outlive the running review.
  const DataTableReview steps{
      .load = [](StoreConnection& connection,
                 const DataReviewRequest& request) { return store_load_data_item_review(connection, request.load); },
      .review = [&](const ItemReviewInput& input, const DataReviewRequest& request,
                    const core::OutsideCancelHook& canceled) -> Result<json> {
        const core::OutsideCancelHook looking = [&] {
          // The count passes this value once, so one look waits and the others go straight
          // through. `held` is set before the wait begins, which tells the test that the reader is
          // now partway through.
          if (++looks == kHeldLook) {
            held = true;
            const auto until = std::chrono::steady_clock::now() + kCancelWait;
            // Bounded in time, so if the cancel never arrives the review runs on and the test
            // fails instead of hanging.
            while (!canceled() && std::chrono::steady_clock::now() < until) {
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
          }
          return canceled();
        };
        auto reviewed = review_data_proposal(input, request.proposal, looking);
        if (!reviewed) return std::unexpected(std::move(reviewed.error()));
        return write_data_review_answer(*reviewed, request.proposal);
      }};
  auto running = boost::asio::co_spawn(book.test.run_time.tasks(),
                                       run_data_review(book.test.service, read_data_review_request(review), steps),
                                       boost::asio::use_future);
  const auto until = std::chrono::steady_clock::now() + kCancelWait;
  while (!held && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // No early return until the review has answered: its check reads this
  // test's locals.
  EXPECT_TRUE(held) << looks << " looks";
  // Sent while the reader is waiting inside its check, so the cancel is sure to land during the
  // review and not after it.
  const CommandAnswer cancel =
      book.test.run("cancel_math_operation", {{"notebookId", book.notebook}, {"requestId", "big"}});
  EXPECT_TRUE(cancel && (*cancel)["canceled"] == true) << (cancel ? cancel->dump() : cancel.error().message);
  expect_command_error(running.get(), "canceled", "Table review was canceled.");
  // The reader stopped at the look that saw the cancel.
  EXPECT_EQ(looks, kHeldLook);

  // Uses the small "pets" import and the ordinary `review_data` command. It would be answered as
  // busy if the canceled review had left the notebook's key behind.
  json small = book.table;
  small["notebookId"] = book.notebook;
  small["requestId"] = "small";
  const CommandAnswer again = book.test.run("review_data", small);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ((*again)["rowCount"], 2);
}

}  // namespace
}  // namespace kelvra::app::data_commands_test
