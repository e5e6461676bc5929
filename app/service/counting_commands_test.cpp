/*
 * Runs the counting commands by name against a service with a fixture notebook, from review and
 * accept through counts, pages and new values to branch and undo. Most tests build on
 * choose_group_proposal, whose five people and small k give counts that can be checked by hand.
 * Refusals are checked by code and message, and several tests also compare the revision, the items
 * or the context rows to show that nothing was written. Tests about permits take both permits
 * themselves, so the busy state does not depend on timing.
 */
#include "app/service/counting_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>

#include "app/commands/service_entry.h"
#include "app/testing/counting_items.h"
#include "app/testing/service_fixture.h"
#include "app/testing/workspace_service_notebook.h"
#include "core/counting/specification_json.h"

namespace kelvra::app::counting_commands_test {
namespace {

using nlohmann::json;
using testing::CountingItemsBuilder;
using testing::expect_command_error;

// The message expected from a review and from an accept alike when no permit is free.
constexpr const char* kBusy = "Mathematical review is busy. Your input remains available.";

// "Choose a group" of k of five people, k typed as 3: C(5, 3) = 10.
json choose_group_proposal(json base_document_id, const char* k = "3") {
  // The value of k goes in as text. A null base document id fits a notebook that has no document
  // yet; after the first accept it is out of date.
  return {{"specification", core::wire_write_counting_specification_value(testing::choose_group_specification())},
          {"bindings", json::array({CountingItemsBuilder::local("k", k)})},
          {"text", "Choose 3 of 5"},
          {"baseDocumentId", std::move(base_document_id)}};
}

// contexts() counts the notebook's rows in counting_contexts, which lets a test tell an accepted
// item from one that was only reviewed.
struct CountingNotebook : testing::WorkspaceServiceNotebook {
  std::int64_t contexts() { return count("SELECT count(*) FROM counting_contexts WHERE notebook_id=?1"); }
  json accept(json proposal) { return accept_through("accept_counting", std::move(proposal)); }
};

TEST(CountingWorkspaceCommands, AReviewShowsTheValuesAndStoresNothing) {
  CountingNotebook notebook;
  // Read before the review, so that the comparison further down shows whether the review moved the
  // revision.
  const std::int64_t revision = notebook.count("SELECT revision FROM notebooks WHERE id=?1");
  json request = choose_group_proposal(nullptr);
  request["notebookId"] = notebook.id;
  auto review = notebook.test.run("review_counting", request);
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ((*review)["authoredText"], "Choose 3 of 5");
  EXPECT_EQ((*review)["baseDocumentId"], nullptr);
  EXPECT_EQ((*review)["specification"]["name"], "Choose a group");
  EXPECT_EQ((*review)["context"]["bindings"][0]["parameterId"], "k");
  // Both checks are needed to show that nothing was stored: the revision covers the notebook's own
  // row, the count its context rows.
  EXPECT_EQ(notebook.count("SELECT revision FROM notebooks WHERE id=?1"), revision);
  EXPECT_EQ(notebook.contexts(), 0);

  // The notebook has no document, so any base id other than null names one that is not current.
  json stale = request;
  stale["baseDocumentId"] = "older";
  expect_command_error(notebook.test.run("review_counting", stale), "stale_document", "Review the current notebook.");
  // The request holds a versionId that the notebook does not have, and no proposal.
  expect_command_error(notebook.test.run("review_counting", {{"notebookId", notebook.id}, {"versionId", "nowhere"}}),
                       "not_found", "This record does not belong to the notebook.");

  // Both permits held: a review and an accept answer at once.
  auto held = notebook.test.service->computation_permits->try_acquire();
  // Both permits stay in local variables until the test ends, so the review and the accept below
  // each find none free.
  auto other = notebook.test.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  // The limit of 500 milliseconds covers both requests together, and shows that they are refused
  // at once rather than left waiting for a permit.
  const auto started = std::chrono::steady_clock::now();
  expect_command_error(notebook.test.run("review_counting", request), "computation_busy", kBusy);
  json accept = choose_group_proposal(nullptr);
  // Set so that the accept is not turned away for its missing confirmation before it gets to the
  // permit.
  accept["mappingConfirmed"] = true;
  expect_command_error(notebook.test.run("accept_counting", notebook.test.edit(notebook.id, accept)),
                       "computation_busy", kBusy);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_EQ(notebook.contexts(), 0);
}

// A review whose caller has gone answers the cancel, and an accept sent
// with the same raised flag is applied whole: a write that was sent is
// carried out as it would be had its caller stayed.
TEST(CountingWorkspaceCommands, AGoneCallerStopsItsReviewButNotItsAccept) {
  CountingNotebook notebook;
  json request = choose_group_proposal(nullptr);
  request["notebookId"] = notebook.id;
  const core::CancelFlag stop = core::make_cancel_flag();
  // Raised before either command starts, so the outcome does not depend on when a cancel would
  // arrive.
  stop->store(true);
  // Calls run_service_command directly in order to pass the raised flag; both commands get the
  // same one.
  auto run = [&](std::string name, json args) {
    return notebook.test.run_time.run(
        run_service_command(notebook.test.service, std::move(name), std::move(args), stop));
  };
  expect_command_error(run("review_counting", request), "canceled", "The calculation was canceled.");
  json accept = choose_group_proposal(nullptr);
  accept["mappingConfirmed"] = true;
  auto accepted = run("accept_counting", notebook.test.edit(notebook.id, accept));
  ASSERT_TRUE(accepted) << accepted.error().message;
  // The one context row shows that the accept was carried out in full, not merely answered.
  EXPECT_EQ(notebook.contexts(), 1);
}

TEST(CountingWorkspaceCommands, AcceptIsAppliedOnceAndOnlyOnTheReviewedDocument) {
  CountingNotebook notebook;
  json proposal = choose_group_proposal(nullptr);
  // The proposal has no mappingConfirmed yet, and the accept is refused for that alone: the same
  // proposal goes through once the member is set.
  expect_command_error(notebook.test.run("accept_counting", notebook.test.edit(notebook.id, proposal)),
                       "invalid_request", "Confirm the names, counting values and bindings.");
  proposal["mappingConfirmed"] = true;
  // Built once and sent twice, so both sends are the same edit. The second has to return the first
  // answer again and add neither an item nor a context.
  const json envelope = notebook.test.edit(notebook.id, proposal);
  auto first = notebook.test.run("accept_counting", envelope);
  ASSERT_TRUE(first) << first.error().message;
  auto again = notebook.test.run("accept_counting", envelope);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(notebook.document()["items"].size(), 1U);
  EXPECT_EQ(notebook.contexts(), 1);

  // A proposal reviewed before the first accept is now stale.
  const std::int64_t revision = notebook.count("SELECT revision FROM notebooks WHERE id=?1");
  // A new envelope around the same proposal counts as a new edit, not a repeat. Its base document
  // id is still null while the notebook now has a document, so it is refused as stale.
  expect_command_error(notebook.test.run("accept_counting", notebook.test.edit(notebook.id, proposal)),
                       "stale_document", "Review the current document before applying this change.");
  // The refused accept leaves the revision, the single item and the single context as they were.
  EXPECT_EQ(notebook.count("SELECT revision FROM notebooks WHERE id=?1"), revision);
  EXPECT_EQ(notebook.document()["items"].size(), 1U);
  EXPECT_EQ(notebook.contexts(), 1);
}

// An accepted item is read with its workspace, computes through the tracked
// computation with fingerprinted pages kept in the cache, takes new values,
// branches, and each edit is undone in turn.
TEST(CountingWorkspaceCommands, AnAcceptedItemComputesChangesAndIsUndone) {
  CountingNotebook notebook;
  const json item = notebook.accept(choose_group_proposal(nullptr));
  ASSERT_TRUE(item.is_object());

  // The item is read by its version id, and the workspace gives that same id back as the item's
  // "id".
  auto workspace = notebook.test.run("read_math_item", {{"notebookId", notebook.id}, {"versionId", item["versionId"]}});
  ASSERT_TRUE(workspace) << workspace.error().message;
  EXPECT_EQ((*workspace)["item"]["id"], item["versionId"]);
  const std::string context_id = (*workspace)["context"]["id"];

  const json count = notebook.operation(item, "r1", {{"operation", "counting_count"}});
  auto counted = notebook.test.run("run_math_operation", count);
  ASSERT_TRUE(counted) << counted.error().message;
  // C(5, 3) = 10; the result is carried as text, not as a JSON number.
  EXPECT_EQ((*counted)["result"]["value"], "10");
  // The calculation has to name the same context that the workspace read returned for this item.
  EXPECT_EQ((*counted)["inputs"]["context"]["id"], context_id);

  // Named by its profile, the request takes the same computation.
  json page = notebook.operation(
      item, "r2",
      {{"profile", "finite-counting-v1"}, {"operation", "counting_outcomes"}, {"nodeId", "group"}, {"count", 4}});
  // Four of the ten outcomes are asked for, so more remain and the answer must carry a cursor to
  // continue from.
  auto first_page = notebook.test.run("run_math_operation", page);
  ASSERT_TRUE(first_page) << first_page.error().message;
  const json cursor = (*first_page)["result"]["nextCursor"];
  ASSERT_TRUE(cursor.is_object()) << first_page->dump();
  EXPECT_EQ(cursor["fingerprint"].get<std::string>().size(), 64U);
  // The same page under a new request id comes from the cache, with its own
  // arguments and otherwise the same text, inputs included.
  page["requestId"] = "r3";
  auto kept = notebook.test.run("run_math_operation", page);
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)["arguments"]["requestId"], "r3");
  // The expected answer is the first one with only the request id replaced. Comparing the dumped
  // texts then covers all other members, the inputs among them.
  json expected = *first_page;
  expected["arguments"]["requestId"] = "r3";
  EXPECT_EQ(kept->dump(), expected.dump());
  page["requestId"] = "r4";
  // The cursor moves the request on to the following outcomes, so its result must differ from the
  // first page's.
  page["cursor"] = cursor;
  auto second_page = notebook.test.run("run_math_operation", page);
  ASSERT_TRUE(second_page) << second_page.error().message;
  EXPECT_NE((*second_page)["result"], (*first_page)["result"]);

  // Another family copies the count out of the item's calculation.
  auto copied = notebook.test.run(
      "review_integer", {{"notebookId", notebook.id},
                         {"text", "g=1"},
                         {"sourceValue",
                          {{"item", item},
                           {"operationArguments", {{"operation", "counting_count"}}},
                           {"resultValuePath", "/result/value"}}}});
  ASSERT_TRUE(copied) << copied.error().message;
  // The path "/result/value" points at the count, so the binding holds 10 and not the 1 written in
  // the text "g=1".
  EXPECT_EQ((*copied)["context"]["bindings"][0]["binding"]["value"], "10") << copied->dump();

  // The edit must name the document that is current now, so its id is read afresh after the
  // accept.
  json document = notebook.document();
  auto set = notebook.test.run("set_counting_parameters",
                               notebook.test.edit(notebook.id, {{"baseDocumentId", document["id"]},
                                                                {"item", item},
                                                                {"contextId", context_id},
                                                                {"parameters", {{"k", "4"}}}}));
  ASSERT_TRUE(set) << set.error().message;
  const json changed = notebook.document()["items"][0];
  // New values give the item a new version, so the operations that follow have to name `changed`
  // and not `item`.
  EXPECT_NE(changed["versionId"], item["versionId"]);
  auto recounted = notebook.test.run("run_math_operation", notebook.operation(changed, "r5", {{"operation", "counting_count"}}));
  ASSERT_TRUE(recounted) << recounted.error().message;
  // With k set to 4 the count is C(5, 4) = 5.
  EXPECT_EQ((*recounted)["result"]["value"], "5");
  // The old cursor belongs to the old view.
  json old_cursor = notebook.operation(changed, "r6", {{"operation", "counting_outcomes"}, {"nodeId", "group"}});
  // The cursor was issued while k was 3. The request names the new version of the item, so only
  // the cursor is out of place.
  old_cursor["cursor"] = cursor;
  expect_command_error(notebook.test.run("run_math_operation", old_cursor), "invalid_request",
                       "This cursor belongs to another captured counting view.");

  // base() supplies the base document id here, because setting the parameters has replaced the
  // document read earlier.
  auto branched = notebook.test.run("branch_counting", notebook.test.edit(notebook.id, {{"baseDocumentId", notebook.base()},
                                                                                        {"item", changed}}));
  ASSERT_TRUE(branched) << branched.error().message;
  EXPECT_EQ(notebook.document()["items"].size(), 2U);

  // Undo takes back the branch, then the values, then the accept.
  for (std::size_t items : {1U, 1U, 0U}) {
    // From two items the counts go 1, 1, 0. The middle undo only puts the old values back, so the
    // number of items stays the same.
    ASSERT_TRUE(notebook.test.run("undo_edit", notebook.test.edit(notebook.id, json::object())));
    const json now = notebook.document();
    // Undoing the accept can leave no document at all, so a null is counted as zero items.
    EXPECT_EQ(now.is_null() ? 0U : now["items"].size(), items);
  }
}

// A count answered on its item alone still refuses what its request names
// beside the item, as a count loaded with the whole document does, and so
// does a count while the current draft holds more statements than a review
// takes: each refusal is the same as a page of outcomes', which reads the
// whole document.
TEST(CountingWorkspaceCommands, AShortCountRefusesWhatItsRequestNamesBesideItsItem) {
  CountingNotebook notebook;
  const json item = notebook.accept(choose_group_proposal(nullptr));
  ASSERT_TRUE(item.is_object());
  // A page of outcomes has to name the node it lists, while the count takes no node. Otherwise the
  // two requests are built alike, so a differing refusal would come from the operation itself.
  const auto fields_of = [](const std::string& operation) {
    return operation == "counting_count" ? json{{"operation", operation}}
                                         : json{{"operation", operation}, {"nodeId", "group"}};
  };
  // Each row adds one member to an otherwise valid request and gives the refusal expected from
  // both operations. The codes differ by member: an unknown batch is not_found, while a passage on
  // a missing page is invalid_data.
  const struct {
    const char* member;
    json value;
    const char* code;
    const char* message;
  } cases[] = {
      {"batchId", "missing", "not_found", "This record does not belong to the notebook."},
      {"draftVersionId", "missing", "not_found", "This record does not belong to the notebook."},
      {"replaceItem", item, "invalid_request", "Review one replacement item at a time."},
      {"passages", json::array({{{"pageId", "missing"}, {"blockIds", json::array({"b"})}}}), "invalid_data",
       "The notebook command or stored record is invalid."},
      {"scopeRef", {{"scopeId", "missing"}, {"versionId", "missing"}}, "not_found",
       "This record does not belong to the notebook."},
  };
  for (const auto& c : cases) {
    for (const char* operation : {"counting_count", "counting_outcomes"}) {
      json request = notebook.operation(item, "r1", fields_of(operation));
      // The member is set at the top level of the request, next to the item and not inside it.
      request[c.member] = c.value;
      expect_command_error(notebook.test.run("run_math_operation", request), c.code, c.message);
    }
  }

  std::string statements;
  // Writes 33 statements, one more than the 32 that the refusal names.
  for (int line = 0; line < 33; ++line) statements += "x = " + std::to_string(line) + "\n";
  // Saving the long draft must succeed; only the calculations made while it is current are
  // refused.
  ASSERT_TRUE(notebook.test.run("save_expression_draft", notebook.test.edit(notebook.id, {{"expression", statements}})));
  for (const char* operation : {"counting_count", "counting_outcomes"}) {
    expect_command_error(
        notebook.test.run("run_math_operation", notebook.operation(item, "r2", fields_of(operation))),
        "review_limit", "Select at most 32 mathematical items for one review; the complete reading stays saved.");
  }
}

// Ten people in a row with the first one fixed: the filtered count stops at
// the traversal limit, so its partial answer is computed again each time.
TEST(CountingWorkspaceCommands, APartialCountIsNeverKept) {
  CountingNotebook notebook;
  json members = json::array();
  // Makes the members m0 to m9; the predicate below fixes m0 at position 0.
  for (int index = 0; index < 10; ++index) {
    members.push_back({{"id", "m" + std::to_string(index)}, {"label", "P" + std::to_string(index)}});
  }
  // Ten people in order without repetition make 10! = 3628800 rows, of which 9! = 362880 have m0
  // in front. There are no parameters, so the accept below passes an empty bindings array.
  const json specification = {
      {"kind", "countingInvestigation"},
      {"name", "Rows"},
      {"parameters", json::array()},
      {"pools", json::array({{{"kind", "named"}, {"id", "p"}, {"name", "People"}, {"members", members}}})},
      {"root",
       {{"kind", "constrained"},
        {"id", "row"},
        {"base",
         {{"kind", "draw"},
          {"id", "all"},
          {"poolId", "p"},
          {"length", {{"kind", "literal"}, {"value", "10"}}},
          {"order", "ordered"},
          {"repetition", "forbidden"}}},
        {"predicate", {{"kind", "positionIs"}, {"position", 0}, {"member", {{"memberId", "m0"}, {"poolId", "p"}}}}}}}};
  const json item = notebook.accept({{"specification", specification},
                                     {"bindings", json::array()},
                                     {"text", "rows"},
                                     {"baseDocumentId", nullptr}});
  ASSERT_TRUE(item.is_object());
  // Reads the number of cached results, holding the cache's lock only for that one expression.
  auto kept = [&] { return (*notebook.test.service->result_cache->lock())->size(); };
  // Taken after the accept, so that whatever the setup may have cached does not count.
  const std::size_t before = kept();
  // The same count is asked twice under different request ids. Both answers must be partial and
  // carry their own id, and the cache must not have grown after either.
  for (const char* request_id : {"p1", "p2"}) {
    auto counted = notebook.test.run("run_math_operation", notebook.operation(item, request_id, {{"operation", "counting_count"}}));
    ASSERT_TRUE(counted) << counted.error().message;
    EXPECT_EQ((*counted)["result"]["status"], "partial");
    EXPECT_EQ((*counted)["arguments"]["requestId"], request_id);
  }
  EXPECT_EQ(kept(), before);
}

TEST(CountingWorkspaceCommands, ACancelStopsAnOperationWaitingForAPermit) {
  CountingNotebook notebook;
  const json item = notebook.accept(choose_group_proposal(nullptr));
  auto held = notebook.test.service->computation_permits->try_acquire();
  // With both permits taken, the operation below cannot begin its calculation and stays waiting
  // until the cancel reaches it.
  auto other = notebook.test.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  // Started on the run time's own tasks, which leaves the test's thread free to send the cancel
  // while the operation waits.
  auto waiting = boost::asio::co_spawn(
      notebook.test.run_time.tasks(),
      run_service_command(notebook.test.service, "run_math_operation",
                          notebook.operation(item, "held", {{"operation", "counting_count"}})),
      boost::asio::use_future);
  // The key is the notebook id, a colon and the request id. Without this wait the cancel could
  // arrive before the operation is registered and find nothing to stop.
  notebook.test.wait_until_registered(notebook.id + ":held");
  auto canceled = notebook.test.run("cancel_math_operation", {{"notebookId", notebook.id}, {"requestId", "held"}});
  ASSERT_TRUE(canceled);
  EXPECT_EQ((*canceled)["canceled"], true);
  // Both permits are still held here, so the operation can only have ended through the cancel. The
  // bounded wait makes a missed cancel fail the test instead of blocking it in get().
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  expect_command_error(waiting.get(), "canceled", "The calculation was canceled.");
}

TEST(CountingWorkspaceCommands, TheViewIsReadByNotebook) {
  CountingNotebook notebook;
  auto view = notebook.test.run("read_counting_view", {{"notebookId", notebook.id}});
  ASSERT_TRUE(view) << view.error().message;
  // A notebook whose view was never saved still reads as a view, with generation 0 and no items,
  // whereas an unknown notebook is an error.
  EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
  expect_command_error(notebook.test.run("read_counting_view", {{"notebookId", "nowhere"}}), "not_found",
                       "This notebook is unavailable.");
  // The first save carries generation 1, the next after the 0 that was just read.
  ASSERT_TRUE(notebook.test.run("set_counting_view", notebook.test.edit(notebook.id, {{"generation", 1},
                                                                                      {"reviewDraft", "k = 3"}})));
  auto saved = notebook.test.run("read_counting_view", {{"notebookId", notebook.id}});
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["reviewDraft"], "k = 3");
}

}  // namespace
}  // namespace kelvra::app::counting_commands_test
