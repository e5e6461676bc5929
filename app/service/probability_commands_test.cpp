/*
 * Drives the probability commands through a test service and its notebook store, mostly by command
 * name, and checks the answers, the error codes and what the store holds afterwards. Tests that
 * need an item first accept one into a notebook of their own and pass the returned reference to
 * later requests. Edits that carry a baseDocumentId must name the notebook's current document, so
 * the order of edits within a test matters: a base read before an edit is stale after it.
 */
#include "app/service/probability_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "app/finite_items/probability_item.h"
#include "app/service/probability_computation.h"
#include "app/testing/operation_documents.h"
#include "app/testing/probability_items.h"
#include "app/testing/service_fixture.h"
#include "app/testing/workspace_service_notebook.h"

namespace kelvra::app::probability_commands_test {
namespace {

using nlohmann::json;
using testing::expect_command_error;
using testing::ProbabilityItemsBuilder;

// The one text expected of the review, the copy and the accept alike when no computation permit is
// free.
constexpr const char* kBusy = "Mathematical review is busy. Your input remains available.";

// The bindings of "Weighted outcomes" as a review sends them, with the
// weight of A given as `weight_a`.
json weighted_bindings(const json& weight_a = ProbabilityItemsBuilder::local("wA", "1")) {
  // The caller's binding of wA goes in first and the loop adds the other inputs around it, so
  // replacing the weight of A needs no search through the array.
  json bindings = json::array({weight_a});
  for (const auto& [input_id, value] : testing::weighted_outcomes_bindings()) {
    // Without this test wA would be bound a second time wherever the fixture lists it, with the
    // fixture's value beside the caller's.
    if (input_id != "wA") bindings.push_back(ProbabilityItemsBuilder::local(input_id, value));
  }
  return bindings;
}

// "Weighted outcomes" with A, B, C weighted 1, 2, 3 (and scores 1, 2, 3).
json weighted_proposal(json base_document_id) {
  // A null base stands for a notebook that has no document yet; once there is one, callers pass
  // notebook.base(). The proposal carries no mappingConfirmed, so a test that sends it to
  // accept_probability by name has to add that itself.
  return {{"specification", testing::weighted_outcomes_specification()},
          {"bindings", weighted_bindings()},
          {"text", "Weighted outcomes"},
          {"baseDocumentId", std::move(base_document_id)}};
}

// Adds the two numbers by which the tests show that a command stored nothing, and an accept whose
// result they check with is_object before they use it as an item reference.
struct ProbabilityNotebook : testing::WorkspaceServiceNotebook {
  std::int64_t contexts() { return count("SELECT count(*) FROM probability_contexts WHERE notebook_id=?1"); }
  // A review or a refused edit has to leave this number as it was, so tests read it before the
  // command and compare it afterwards.
  std::int64_t revision() { return count("SELECT revision FROM notebooks WHERE id=?1"); }
  json accept(json proposal) { return accept_through("accept_probability", std::move(proposal)); }
};

// The checked specification of the item a request names is read once per
// store connection and shared by the requests after it.
TEST(ProbabilityWorkspaceCommands, TheNamedItemsSpecificationIsKeptWithTheConnection) {
  ProbabilityNotebook notebook;
  const json item = notebook.accept(weighted_proposal(nullptr));
  ASSERT_TRUE(item.is_object());
  const std::string version_id = item["versionId"];
  const json request = notebook.operation(item, "r1", {{"operation", "probability_law"}});
  // The guard is held over both loads, so they run on the same connection and the second can find
  // what the first one kept there.
  auto guard = lock_notebook_store(*notebook.test.service);
  ASSERT_TRUE(guard);
  auto first = load_probability_request(guard->connection(), read_item_request(request), read_review_load_request(request));
  auto again = load_probability_request(guard->connection(), read_item_request(request), read_review_load_request(request));
  ASSERT_TRUE(first && again);
  ASSERT_EQ(first->state.probability_versions.size(), 1U);
  const auto& kept = first->state.probability_versions.at(version_id)->specification;
  EXPECT_EQ(again->state.probability_versions.at(version_id)->specification, kept);
  // Item::id holds the version id, not the itemId that stays the same across versions, so this
  // finds exactly the version the request named.
  const auto loaded = std::ranges::find(first->state.items, version_id, &Item::id);
  ASSERT_NE(loaded, first->state.items.end());
  // Finding the same entry twice does not show that it is the right one, so the kept specification
  // is also compared with one read afresh from the loaded item.
  EXPECT_EQ(*kept, read_probability_item_specification(*loaded).value());
}

// The same item version asked about in a later document is captured with
// that document, whatever was kept for the first.
TEST(ProbabilityWorkspaceCommands, AnItemVersionIsCapturedWithTheDocumentItIsAskedIn) {
  ProbabilityNotebook notebook;
  const json item = notebook.accept(weighted_proposal(nullptr));
  ASSERT_TRUE(item.is_object());
  // This request is sent twice without any change, request id included; what differs between the
  // two runs is the notebook's document.
  const json page = notebook.operation(item, "r1", {{"operation", "probability_law"}});
  auto first = notebook.test.run("run_math_operation", page);
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ((*first)["inputs"]["documentId"], notebook.document()["id"]);
  // A second accept on the current document gives the notebook a new document. The first item must
  // stay in place with its version unchanged, or the later request would not be asking about the
  // same version.
  ASSERT_TRUE(notebook.accept(weighted_proposal(notebook.base())).is_object());
  ASSERT_EQ(notebook.document()["items"][0], item);
  auto later = notebook.test.run("run_math_operation", page);
  ASSERT_TRUE(later) << later.error().message;
  EXPECT_EQ((*later)["inputs"]["documentId"], notebook.document()["id"]);
  // An answer kept for the first document must not come back here with the old documentId. The
  // result is still equal, because the law depends on the item version and not on the document
  // around it.
  EXPECT_NE((*later)["inputs"]["documentId"], (*first)["inputs"]["documentId"]);
  EXPECT_EQ((*later)["result"], (*first)["result"]);
}

TEST(ProbabilityWorkspaceCommands, AReviewPreviewsTheLawAndStoresNothing) {
  ProbabilityNotebook notebook;
  // Read before the review, so that the comparison after it covers whatever the review might have
  // written.
  const std::int64_t revision = notebook.revision();
  json request = weighted_proposal(nullptr);
  request["notebookId"] = notebook.id;
  auto review = notebook.test.run("review_probability", request);
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ((*review)["authoredText"], "Weighted outcomes");
  EXPECT_EQ((*review)["baseDocumentId"], nullptr);
  EXPECT_EQ((*review)["specification"]["name"], "Weighted outcomes");
  // Weights 1, 2, 3 give A, B and C the probabilities 1/6, 1/3 and 1/2.
  const json& preview = (*review)["lawPreview"];
  EXPECT_EQ(preview["status"], "exact");
  // The normalization is the sum of the weights, 1 + 2 + 3 = 6, and is sent as text like the
  // numerators and denominators.
  EXPECT_EQ(preview["normalization"]["numerator"], "6");
  ASSERT_EQ(preview["rows"].size(), 3U);
  // Row 2 is C, with weight 3 out of 6, and the fraction is expected in lowest terms, 1/2 and not
  // 3/6.
  EXPECT_EQ(preview["rows"][2]["probability"], (json{{"denominator", "2"}, {"numerator", "1"}}));
  EXPECT_EQ(notebook.revision(), revision);
  EXPECT_EQ(notebook.contexts(), 0);

  json stale = request;
  // The notebook has no document at this point, so a base that names one cannot match it.
  stale["baseDocumentId"] = "older";
  expect_command_error(notebook.test.run("review_probability", stale), "stale_document",
                       "Review the current notebook.");
  expect_command_error(
      notebook.test.run("review_probability", {{"notebookId", notebook.id}, {"versionId", "nowhere"}}), "not_found",
      "This record does not belong to the notebook.");

  // Both permits held: a review, a copy and an accept answer at once.
  auto held = notebook.test.service->computation_permits->try_acquire();
  // Both handles have to stay in scope until the last command has run, since giving either back
  // would leave a permit for the commands below to take.
  auto other = notebook.test.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  const auto started = std::chrono::steady_clock::now();
  expect_command_error(notebook.test.run("review_probability", request), "computation_busy", kBusy);
  expect_command_error(notebook.test.run("prepare_probability_copy", {{"notebookId", notebook.id}, {"mode", "grouped"}}),
                       "computation_busy", kBusy);
  json accept = weighted_proposal(nullptr);
  // An unconfirmed accept is refused as invalid_request, which would hide the answer this check is
  // after, so the confirmation is set.
  accept["mappingConfirmed"] = true;
  expect_command_error(notebook.test.run("accept_probability", notebook.test.edit(notebook.id, accept)),
                       "computation_busy", kBusy);
  // No permit is given back while these commands run, so one that queued for a permit could not
  // finish in time. The bound tells a refusal given at once from a wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
  EXPECT_EQ(notebook.contexts(), 0);
}

TEST(ProbabilityWorkspaceCommands, AcceptIsAppliedOnceAndOnlyOnTheReviewedDocument) {
  ProbabilityNotebook notebook;
  json proposal = weighted_proposal(nullptr);
  // The unconfirmed proposal is refused and leaves the notebook without a document, so the null
  // base is still the right one for the accept that follows.
  expect_command_error(notebook.test.run("accept_probability", notebook.test.edit(notebook.id, proposal)),
                       "invalid_request", "Confirm the names, probability values and bindings.");
  proposal["mappingConfirmed"] = true;
  // One envelope is sent twice and must take effect once. The repeat gets the first answer back
  // and not a stale_document error, although its null base no longer matches the document that the
  // first accept made.
  const json envelope = notebook.test.edit(notebook.id, proposal);
  auto first = notebook.test.run("accept_probability", envelope);
  ASSERT_TRUE(first) << first.error().message;
  auto again = notebook.test.run("accept_probability", envelope);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(notebook.document()["items"].size(), 1U);
  EXPECT_EQ(notebook.contexts(), 1);

  // A proposal reviewed before the first accept is now stale.
  const std::int64_t revision = notebook.revision();
  // Another call of test.edit wraps the same proposal as a new edit. It is therefore not answered
  // as a repeat, and its null base is checked against the document that now exists.
  expect_command_error(notebook.test.run("accept_probability", notebook.test.edit(notebook.id, proposal)),
                       "stale_document", "Review the current document before applying this change.");
  EXPECT_EQ(notebook.revision(), revision);
  EXPECT_EQ(notebook.contexts(), 1);
}

// An accepted item is read with its workspace, computes through the tracked
// computation with fingerprinted pages kept in the cache, is copied, takes
// new values, branches, keeps a result in Working, and each edit is undone
// in turn.
TEST(ProbabilityWorkspaceCommands, AnAcceptedItemComputesChangesAndIsUndone) {
  ProbabilityNotebook notebook;
  const json item = notebook.accept(weighted_proposal(nullptr));
  ASSERT_TRUE(item.is_object());

  auto workspace = notebook.test.run("read_math_item", {{"notebookId", notebook.id}, {"versionId", item["versionId"]}});
  ASSERT_TRUE(workspace) << workspace.error().message;
  EXPECT_EQ((*workspace)["item"]["id"], item["versionId"]);
  // Taken from the workspace because set_probability_inputs further down has to name the context
  // whose values it changes.
  const std::string context_id = (*workspace)["context"]["id"];

  // The law has three rows, so a count of 2 leaves one over and the first page must come with a
  // nextCursor.
  json page = notebook.operation(item, "r1", {{"operation", "probability_law"}, {"count", 2}});
  auto first_page = notebook.test.run("run_math_operation", page);
  ASSERT_TRUE(first_page) << first_page.error().message;
  EXPECT_EQ((*first_page)["inputs"]["context"]["id"], context_id);
  const json cursor = (*first_page)["result"]["nextCursor"];
  ASSERT_TRUE(cursor.is_object()) << first_page->dump();
  EXPECT_EQ(cursor["fingerprint"].get<std::string>().size(), 64U);
  // Under a new request id the same page comes from the cache, with its own
  // arguments.
  page["requestId"] = "r2";
  auto kept = notebook.test.run("run_math_operation", page);
  ASSERT_TRUE(kept) << kept.error().message;
  EXPECT_EQ((*kept)["arguments"]["requestId"], "r2");
  EXPECT_EQ((*kept)["result"], (*first_page)["result"]);
  // The kept answer is the first one, its own arguments aside.
  json kept_as_first = *kept;
  kept_as_first["arguments"] = (*first_page)["arguments"];
  EXPECT_EQ(kept_as_first, *first_page);
  page["requestId"] = "r3";
  // The count is still 2, and the cursor asks for what follows the first page, which is the one
  // row left of the three.
  page["cursor"] = cursor;
  auto second_page = notebook.test.run("run_math_operation", page);
  ASSERT_TRUE(second_page) << second_page.error().message;
  EXPECT_NE((*second_page)["result"], (*first_page)["result"]);
  // Named by its profile, the request takes the same computation.
  json named = notebook.operation(item, "r3b", {{"profile", "finite-probability-v1"}, {"operation", "probability_law"}});
  auto by_profile = notebook.test.run("run_math_operation", named);
  ASSERT_TRUE(by_profile) << by_profile.error().message;
  // This request sets no count, and the three rows come in a single answer.
  EXPECT_EQ((*by_profile)["result"]["rows"].size(), 3U);

  // A grouped copy of the model is prepared, not stored.
  auto copy = notebook.test.run("prepare_probability_copy", {{"notebookId", notebook.id},
                                                             {"versionId", item["versionId"]},
                                                             {"mode", "conditioned"},
                                                             {"given", {{"kind", "ref"}, {"eventId", "notC"}}}});
  ASSERT_TRUE(copy) << copy.error().message;
  EXPECT_EQ((*copy)["sourceModel"]["item"], item);
  // The one context is the one the accept made, and preparing the copy adds none.
  EXPECT_EQ(notebook.contexts(), 1);

  // A goes from weight 1 to 3, so the weights become 3, 2, 3 with the sum 8, and the probability
  // of A goes from 1/6 to 3/8.
  auto set = notebook.test.run("set_probability_inputs",
                               notebook.test.edit(notebook.id, {{"baseDocumentId", notebook.base()},
                                                                {"item", item},
                                                                {"contextId", context_id},
                                                                {"inputs", {{"wA", "3"}}}}));
  ASSERT_TRUE(set) << set.error().message;
  // New values make a new version of the item in the same place of the document. Requests from
  // here on have to name this reference, since the old one is no longer in the document.
  const json changed = notebook.document()["items"][0];
  EXPECT_NE(changed["versionId"], item["versionId"]);
  // The old cursor belongs to the old view.
  json old_cursor = notebook.operation(changed, "r4", {{"operation", "probability_law"}, {"count", 2}});
  old_cursor["cursor"] = cursor;
  // Operation, count and item are all in order for the changed version, so the cursor from the
  // earlier version is what the refusal is about.
  auto refused = notebook.test.run("run_math_operation", old_cursor);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "invalid_request");

  // Keeping a result is an edit like the others: it names the current base, adds one step, and is
  // taken back by an undo of its own.
  auto step = notebook.test.run(
      "append_working_step",
      notebook.test.edit(notebook.id, {{"baseDocumentId", notebook.base()},
                                       {"item", changed},
                                       {"operation", "probability_event"},
                                       {"eventId", "notC"}}));
  ASSERT_TRUE(step) << step.error().message;
  EXPECT_EQ(notebook.count("SELECT count(*) FROM math_steps WHERE notebook_id=?1"), 1);

  auto branched = notebook.test.run(
      "branch_probability", notebook.test.edit(notebook.id, {{"baseDocumentId", notebook.base()}, {"item", changed}}));
  ASSERT_TRUE(branched) << branched.error().message;
  // The branch stands beside the item it came from and does not replace it, so the document now
  // holds two.
  EXPECT_EQ(notebook.document()["items"].size(), 2U);

  // Undo takes back the branch, the step, the values, then the accept.
  for (std::size_t items : {1U, 1U, 1U, 0U}) {
    // The expected counts follow the four edits backwards: without the branch one item is left,
    // without the step and without the new values still one, and without the accept none. An edit
    // added above needs its own entry in this list, at the matching place.
    ASSERT_TRUE(notebook.test.run("undo_edit", notebook.test.edit(notebook.id, json::object())));
    const json now = notebook.document();
    // When no document is left it reads as null, which is counted as zero items so that null is
    // never indexed.
    EXPECT_EQ(now.is_null() ? 0U : now["items"].size(), items);
  }
}

// Ten people in a row, each order equally likely: weighing "the first is
// P0" scans the rows and stops at the traversal limit, so its partial answer
// is computed again each time.
TEST(ProbabilityWorkspaceCommands, APartialAnswerIsNeverKept) {
  ProbabilityNotebook notebook;
  json members = json::array();
  for (int index = 0; index < 10; ++index) {
    members.push_back({{"id", "m" + std::to_string(index)}, {"label", "P" + std::to_string(index)}});
  }
  // Ten members drawn in order, without repetition and at full length, make 10! = 3,628,800 rows,
  // which is what takes the weighing past its limit. A much shorter row could be scanned to the
  // end and would give a complete answer.
  const json rows = {
      {"kind", "countingInvestigation"},
      {"name", "Rows"},
      {"parameters", json::array()},
      {"pools", json::array({{{"kind", "named"}, {"id", "p"}, {"name", "People"}, {"members", members}}})},
      {"root",
       {{"kind", "draw"},
        {"id", "all"},
        {"poolId", "p"},
        {"length", {{"kind", "literal"}, {"value", "10"}}},
        {"order", "ordered"},
        {"repetition", "forbidden"}}}};
  const json specification = {{"kind", "probabilityInvestigation"},
                              {"name", "Rows"},
                              {"experiment", "A row of ten."},
                              {"parameters", json::array()},
                              {"space", {{"kind", "counting"}, {"specification", rows}}},
                              {"law", {{"kind", "uniform"}}},
                              {"events", json::array()},
                              {"variables", json::array()}};
  const json item = notebook.accept(
      {{"specification", specification}, {"bindings", json::array()}, {"text", "rows"}, {"baseDocumentId", nullptr}});
  ASSERT_TRUE(item.is_object());
  // Positions count from 0, so this asks for m0, labelled P0, in the first place. By symmetry its
  // probability is 9!/10! = 1/10, yet the answer is partial because the rows are weighed one by
  // one.
  const json first = {{"kind", "primitive"},
                      {"path", json::array()},
                      {"predicate",
                       {{"kind", "positionIs"}, {"position", 0}, {"member", {{"memberId", "m0"}, {"poolId", "p"}}}}}};
  // The lock lasts only for this expression, so the commands run between two readings can take the
  // cache's lock themselves.
  auto kept = [&] { return (*notebook.test.service->result_cache->lock())->size(); };
  // Read after the accept, so that anything the accept may have put into the cache is not counted
  // against the weighings.
  const std::size_t before = kept();
  // Two request ids ask the same question. A complete answer would be kept after the first and
  // serve the second, while here both have to come back partial and the cache has to stay at its
  // earlier size.
  for (const char* request_id : {"p1", "p2"}) {
    auto weighed = notebook.test.run(
        "run_math_operation", notebook.operation(item, request_id, {{"operation", "probability_event"}, {"event", first}}));
    ASSERT_TRUE(weighed) << weighed.error().message;
    EXPECT_EQ((*weighed)["result"]["status"], "partial") << weighed->dump();
    EXPECT_EQ((*weighed)["arguments"]["requestId"], request_id);
  }
  EXPECT_EQ(kept(), before);
}

// The weight of A is the shared letter a of a group connected from
// x + y = a, x − y = 1, a = 3; giving a another value re-versions the item.
TEST(ProbabilityWorkspaceCommands, AGroupChangeReversionsABoundItem) {
  ProbabilityNotebook notebook;
  testing::TestService& test = notebook.test;
  // With a = 3 the first two lines give x = 2 and y = 1, so the three lines agree with one another
  // and can be connected as one group.
  ASSERT_TRUE(test.run("save_expression_draft", test.edit(notebook.id, {{"expression", "x + y = a\nx - y = 1\na = 3"}})));
  auto prepared = test.run("prepare_math_items", test.edit(notebook.id, json::object()));
  ASSERT_TRUE(prepared) << prepared.error().message;
  // The choices follow the lines of the draft in order: the two equations are accepted in their
  // meaning, and a = 3 is taken as a given, which is what lets its value be changed later.
  auto review = test.run(
      "review_algebra_scope",
      {{"notebookId", notebook.id},
       {"batchId", (*prepared)["changes"]["mathReviewBatchId"]},
       {"choices", json::array({{{"mode", "acceptMeaning"}}, {{"mode", "acceptMeaning"}}, {{"mode", "given"}}})}});
  ASSERT_TRUE(review) << review.error().message;
  json connect = (*review)["proposal"];
  // The reviewed proposal becomes an edit: the notebook is dropped because test.edit is handed it
  // separately, and the base the review reports and the confirmation are added.
  connect.erase("notebookId");
  connect["baseDocumentId"] = (*review)["baseDocumentId"];
  connect["mappingConfirmed"] = true;
  ASSERT_TRUE(test.run("accept_algebra_scope", test.edit(notebook.id, connect)));
  const json listed = notebook.document()["algebraScopes"][0];
  // A listed scope may be a pair or an object. The pair ["s", "v"] becomes {"scopeId": "s",
  // "versionId": "v"}, the form the requests below send, and an object is taken as it is.
  const json scope = listed.is_array() ? json{{"scopeId", listed[0]}, {"versionId", listed[1]}} : listed;
  // The symbol's id is made of the scope's id and the letter. The scope's version is no part of
  // it, so the binding and the later change of value can use the same id.
  const std::string symbol = scope["scopeId"].get<std::string>() + ":a";

  // The base is read only now, because accepting the group has already given the notebook a
  // document.
  json proposal = weighted_proposal(notebook.base());
  proposal["bindings"] = weighted_bindings({{"inputId", "wA"},
                                            {"binding", {{"kind", "scalar"}, {"symbolId", symbol}}},
                                            {"sources", json::array()}});
  // The binding names only the symbol, and this reference says which version of the scope its
  // value is taken from.
  proposal["scopeRef"] = scope;
  const json bound = notebook.accept(proposal);
  ASSERT_TRUE(bound.is_object());

  // With a = 5 in place of 3 the weights of A, B and C go from 3, 2, 3 to 5, 2, 3, so the
  // probability of A would go from 3/8 to 1/2.
  const json given = {{"symbolId", symbol}, {"value", testing::exact_value(5)}};
  auto changed = test.run("set_algebra_context", test.edit(notebook.id, {{"baseDocumentId", notebook.base()},
                                                                         {"scope", scope},
                                                                         {"givenValues", json::array({given})}}));
  ASSERT_TRUE(changed) << changed.error().message;
  json followed;
  // Held in a local because the loop runs over a member of it: before C++23, looping over the
  // items of a temporary document would leave the range dangling.
  const json document = notebook.document();
  for (const json& entry : document["items"]) {
    // The change gives the item a new versionId, so it is found again by its itemId, which stays
    // the same.
    if (entry["itemId"] == bound["itemId"]) followed = entry;
  }
  ASSERT_TRUE(followed.is_object());
  EXPECT_NE(followed["versionId"], bound["versionId"]);
  auto workspace = test.run("read_math_item", {{"notebookId", notebook.id}, {"versionId", followed["versionId"]}});
  ASSERT_TRUE(workspace) << workspace.error().message;
  // The item's context must have moved on to the new version of the scope; with the old reference
  // it would still read a = 3.
  EXPECT_NE((*workspace)["context"]["scalarScope"], scope);
}

TEST(ProbabilityWorkspaceCommands, TheViewIsReadByNotebook) {
  ProbabilityNotebook notebook;
  auto view = notebook.test.run("read_probability_view", {{"notebookId", notebook.id}});
  ASSERT_TRUE(view) << view.error().message;
  // A notebook whose view was never set reads as generation 0 with no items and not as an error,
  // unlike a notebook that does not exist.
  EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
  expect_command_error(notebook.test.run("read_probability_view", {{"notebookId", "nowhere"}}), "not_found",
                       "This notebook is unavailable.");
  // Generation 1 follows the 0 that was read for the unset view.
  ASSERT_TRUE(notebook.test.run("set_probability_view",
                                notebook.test.edit(notebook.id, {{"generation", 1}, {"reviewDraft", "p = 1/4"}})));
  auto saved = notebook.test.run("read_probability_view", {{"notebookId", notebook.id}});
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["reviewDraft"], "p = 1/4");
}

}  // namespace
}  // namespace kelvra::app::probability_commands_test
