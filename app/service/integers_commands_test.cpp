/*
 * Runs the integer and view commands through a test service and checks both the replies and the
 * rows they leave in the store. Each test builds its own service and notebook, so the tests share
 * no state. Edits go through test.edit, and the current document is read again after an edit,
 * because the ids it holds feed the next request. The last test goes below the command layer and
 * runs the operation itself, to compare its printed value with the reply the service sends.
 */
#include "app/service/integers_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/foundation/integers/investigations.h"
#include "app/json/review_load_request.h"
#include "app/service/investigation_computation.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_answers.h"
#include "core/json/format.h"

namespace kelvra::app::integers_commands_test {
namespace {

using nlohmann::json;

constexpr const char* kBusy = "Mathematical review is busy. Your input remains available.";

// Takes the proposal by value, so each call site can pass a literal; a notebookId already in it
// would be overwritten.
json review_request(const std::string& notebook_id, json proposal) {
  proposal["notebookId"] = notebook_id;
  return proposal;
}

TEST(IntegerWorkspaceCommands, AReviewShowsTheValuesAndStoresNothing) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  // Read before the review, so that the comparison below shows the review made no edit; the count
  // of integer_contexts shows that it left no context row either.
  const std::int64_t revision = test.count(notebook, "SELECT revision FROM notebooks WHERE id=?1");
  auto review = test.run("review_integer", review_request(notebook, {{"text", "a = 240, b = 46"}}));
  ASSERT_TRUE(review) << review.error().message;
  EXPECT_EQ((*review)["authoredText"], "a = 240, b = 46");
  EXPECT_EQ((*review)["specification"]["inputs"].size(), 2U);
  EXPECT_EQ((*review)["baseDocumentId"], nullptr);
  EXPECT_EQ(test.count(notebook, "SELECT revision FROM notebooks WHERE id=?1"), revision);
  EXPECT_EQ(test.count(notebook, "SELECT count(*) FROM integer_contexts WHERE notebook_id=?1"), 0);

  // The notebook has no document yet, so a proposal based on "older" cannot match the current one.
  testing::expect_command_error(
      test.run("review_integer", review_request(notebook, {{"text", "a = 1"}, {"baseDocumentId", "older"}})),
      "stale_document", "Review the current notebook.");
  testing::expect_command_error(test.run("review_integer", review_request(notebook, {{"versionId", "nowhere"}})),
                                "not_found", "This record does not belong to the notebook.");

  // Both permits stay held until the test ends, so the review finds none free and is refused at
  // once instead of waiting. Letting either go before the command would let the review run.
  auto held = test.service->computation_permits->try_acquire();
  auto other = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  testing::expect_command_error(test.run("review_integer", review_request(notebook, {{"text", "a = 1"}})),
                                "computation_busy", kBusy);
}

TEST(IntegerWorkspaceCommands, ViewsAreReadByNotebook) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  for (const char* name : {"read_integer_view", "read_sequence_view"}) {
    SCOPED_TRACE(name);
    auto view = test.run(name, {{"notebookId", notebook}});
    ASSERT_TRUE(view) << view.error().message;
    // Compares the whole object, so a new notebook must answer generation 0 and empty items with
    // no further member.
    EXPECT_EQ(*view, (json{{"generation", 0}, {"items", json::object()}}));
    testing::expect_command_error(test.run(name, {{"notebookId", "nowhere"}}), "not_found",
                                  "This notebook is unavailable.");
    // A request with no notebookId is malformed, which is told apart from a well-formed id that
    // names no notebook.
    testing::expect_command_error(test.run(name, json::object()), "invalid_request", "Missing notebookId.");
  }
  // A saved lens is read back.
  ASSERT_TRUE(test.run("set_sequence_view", test.edit(notebook, {{"generation", 1}, {"reviewDraft", "a_0 = 1"}})));
  auto saved = test.run("read_sequence_view", {{"notebookId", notebook}});
  ASSERT_TRUE(saved);
  EXPECT_EQ((*saved)["reviewDraft"], "a_0 = 1");
}

// An accepted item runs its operations through the tracked computation, is
// read with its context, takes new values as a new version, keeps a result
// in Working, and undo takes the last edit back.
TEST(IntegerWorkspaceCommands, AnAcceptedItemComputesIsReadAndChanges) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  json proposal = {{"text", "a = 240, b = 46"}, {"baseDocumentId", nullptr}};
  // The same proposal is sent twice and only mappingConfirmed differs, so the refusal can come
  // from nothing but the absent confirmation.
  testing::expect_command_error(test.run("accept_integer", test.edit(notebook, proposal)), "invalid_request",
                                "Confirm the names, integer values and bindings.");
  proposal["mappingConfirmed"] = true;
  auto accepted = test.run("accept_integer", test.edit(notebook, proposal));
  ASSERT_TRUE(accepted) << accepted.error().message;
  json document = test.current_document(notebook);
  ASSERT_EQ(document["items"].size(), 1U);
  // A copy, not a reference: document is assigned again below, and the old versionId is still
  // needed to show that the edit made a new version.
  const json item = document["items"][0];
  EXPECT_EQ(test.count(notebook, "SELECT count(*) FROM integer_contexts WHERE notebook_id=?1"), 1);

  auto state = test.run("read_math_item", {{"notebookId", notebook}, {"versionId", item["versionId"]}});
  ASSERT_TRUE(state) << state.error().message;
  const json inputs = (*state)["specification"]["inputs"];
  ASSERT_EQ(inputs.size(), 2U);
  // Operations and value edits name an input by its id, not by the letter written in the text.
  const std::string a = inputs[0]["id"];
  const std::string b = inputs[1]["id"];

  const json euclid = {{"notebookId", notebook}, {"requestId", "r1"},       {"item", item},
                       {"operation", "integer_euclid"}, {"a", a}, {"b", b}};
  auto run = test.run("run_math_operation", euclid);
  ASSERT_TRUE(run) << run.error().message;
  // 240 = 5*46 + 10, 46 = 4*10 + 6, 10 = 6 + 4, 6 = 4 + 2 and 4 = 2*2, so the last nonzero
  // remainder is 2.
  EXPECT_EQ((*run)["result"]["gcd"], "2");
  // The same question under another request id is answered from the kept
  // reply with its own arguments, and otherwise the same text, inputs
  // included.
  json again = euclid;
  // The fingerprint leaves requestId out, so "r2" finds the reply kept for "r1".
  again["requestId"] = "r2";
  auto kept = test.run("run_math_operation", again);
  ASSERT_TRUE(kept);
  EXPECT_EQ((*kept)["arguments"]["requestId"], "r2");
  json expected = *run;
  expected["arguments"]["requestId"] = "r2";
  // Comparing the dumps is stricter than comparing values: it also catches a number written in
  // another form.
  EXPECT_EQ(kept->dump(), expected.dump());

  const std::string context_id = (*state)["context"]["id"];
  // Only b is given a value; a keeps 240, which the gcd checked below depends on.
  auto set = test.run("set_integer_values",
                      test.edit(notebook, {{"baseDocumentId", document["id"]},
                                           {"item", item},
                                           {"contextId", context_id},
                                           {"values", {{b, "45"}}}}));
  ASSERT_TRUE(set) << set.error().message;
  document = test.current_document(notebook);
  const json changed = document["items"][0];
  EXPECT_NE(changed["versionId"], item["versionId"]);
  json on_new = euclid;
  on_new["requestId"] = "r3";
  // The item is part of the fingerprint, so naming the new version keeps the earlier reply from
  // answering.
  on_new["item"] = changed;
  auto gcd = test.run("run_math_operation", on_new);
  ASSERT_TRUE(gcd) << gcd.error().message;
  // 240 = 5*45 + 15 and 45 = 3*15, so the gcd is 15.
  EXPECT_EQ((*gcd)["result"]["gcd"], "15");

  json step = on_new;
  // The step reuses the operation's members without its request envelope; test.edit is given the
  // notebook separately.
  step.erase("requestId");
  step.erase("notebookId");
  step["baseDocumentId"] = document["id"];
  auto kept_step = test.run("append_working_step", test.edit(notebook, step));
  ASSERT_TRUE(kept_step) << kept_step.error().message;
  EXPECT_EQ(test.count(notebook, "SELECT count(*) FROM math_steps WHERE notebook_id=?1"), 1);

  // Takes back the appended step alone, so the item is still there to branch from.
  ASSERT_TRUE(test.run("undo_edit", test.edit(notebook, json::object())));
  document = test.current_document(notebook);
  EXPECT_EQ(document["workingStepIds"].size(), 0U);

  // A branch is a second item; its title defaults.
  auto branched = test.run("branch_integer", test.edit(notebook, {{"baseDocumentId", document["id"]},
                                                                  {"item", document["items"][0]}}));
  ASSERT_TRUE(branched) << branched.error().message;
  EXPECT_EQ(test.current_document(notebook)["items"].size(), 2U);
}

// The service writes a fresh integer result straight as its text: the reply
// it sends is, byte for byte, the one the operation's value prints, for a
// record of many rows and for records of each other shape it writes so.
TEST(IntegerWorkspaceCommands, AFreshReplyIsTheTextOfTheOperationsValue) {
  testing::TestService test;
  const std::string notebook = test.create_notebook();
  // Two values of forty digits, one negative, go far past 64 bits, while 360 stays small enough to
  // list its 24 positive divisors.
  auto accepted = test.run("accept_integer",
                           test.edit(notebook, {{"text", "a = 3141592653589793238462643383279502884197, "
                                                         "b = -2718281828459045235360287471352662497757, m = 360"},
                                                {"baseDocumentId", nullptr},
                                                {"mappingConfirmed", true}}));
  ASSERT_TRUE(accepted) << accepted.error().message;
  const json item = test.current_document(notebook)["items"][0];
  auto state = test.run("read_math_item", {{"notebookId", notebook}, {"versionId", item["versionId"]}});
  ASSERT_TRUE(state) << state.error().message;
  const json& inputs = (*state)["specification"]["inputs"];
  ASSERT_EQ(inputs.size(), 3U);
  const std::string a = inputs[0]["id"];
  const std::string b = inputs[1]["id"];
  const std::string m = inputs[2]["id"];
  // The seven requests differ in more than their ids, so none is answered from a reply kept for
  // another. The congruence swaps a and b to put the negative value first.
  const json operations[] = {
      {{"operation", "integer_euclid"}, {"a", a}, {"b", b}},
      {{"operation", "integer_division"}, {"a", a}, {"b", b}},
      {{"operation", "integer_divisors"}, {"a", a}, {"b", m}, {"count", 5}, {"offset", "0"}},
      {{"operation", "integer_divisors"}, {"n", m}, {"count", 30}},
      {{"operation", "integer_modular"}, {"a", a}, {"b", b}, {"m", m}, {"mode", "power"}, {"exponent", "5"}},
      {{"operation", "integer_linear_congruence"}, {"a", b}, {"b", a}, {"m", m}},
      {{"operation", "integer_divisibility"}, {"a", m}, {"b", a}},
  };
  int call = 0;
  for (json request : operations) {
    SCOPED_TRACE(request.dump());
    request.update({{"notebookId", notebook}, {"requestId", "r" + std::to_string(++call)}, {"item", item}});
    auto sent = test.run_time.run(run_service_command(test.service, "run_math_operation", request));
    // Taken after the command, which needs the store lock for its own loading, and released at the
    // end of each pass so the next command can load.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    auto loaded = load_investigation_request(guard->connection(), read_item_request(request),
                                             read_review_load_request(request));
    ASSERT_TRUE(loaded) << loaded.error().message;
    core::ComputationBudget budget = core::start_computation_budget();
    // Runs the operation directly, past the reply cache and with a fresh budget, on the same item
    // and arguments.
    auto value = testing::written_answer(run_integer_operation(loaded->state, loaded->request, budget));
    ASSERT_TRUE(sent) << sent.error().message;
    ASSERT_TRUE(value) << value.error().message;
    // Both sides are printed first, because a sent reply may hold members as prepared text where
    // the value holds a tree.
    auto sent_text = core::print_json_reply(*sent);
    auto value_text = core::print_json_reply(*value);
    ASSERT_TRUE(sent_text && value_text);
    EXPECT_EQ(*sent_text, *value_text);
  }
}

}  // namespace
}  // namespace kelvra::app::integers_commands_test
