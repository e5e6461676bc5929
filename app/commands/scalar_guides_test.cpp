/*
 * Runs scalar item guides end to end through the service's commands, with a fake HTTP server in
 * place of the chat model. The constructor puts x^2 - a = 0 with a = 4 into a notebook, and
 * guide_for_item() queues the model's plan, starts a guide and waits until it is complete. The
 * tests then read the stored attempt, apply cases and check refusals. `item` holds the reference a
 * test works with and must be read again with current_item() after an edit that gives the item a
 * new version.
 */
#include "app/commands/scalar_guides.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::scalar_guides_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::FakeHttpServer;

// Whole numbers only: the denominator is fixed at "1", and the numerator is text, as in the
// expected values below.
json rational(std::string_view numerator) { return {{"numerator", numerator}, {"denominator", "1"}}; }

// A notebook whose document holds x^2 - a = 0 with a = 4 given, and a
// scalar guide plan for it: the roots now and with a = 9.
class ScalarGuidesTest : public ::testing::Test {
 protected:
  // The providers must be set before a guide starts, and the notebook must exist before add_item()
  // edits it.
  ScalarGuidesTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(4000);
    // Any text serves as the key here, since the requests go to the fake server. Tests clear it to
    // make a guide end without a model answer.
    settings.deepseek_key = std::string("sk-scalar-guide-7731");
    test.service->providers = std::move(settings);
    notebook = test.create_notebook();
    add_item();
  }

  // Accepts x^2 - a = 0 with a = 4 into the notebook's document.
  void add_item() {
    // Three commands in order: the draft is what prepare_math_items works from, and its batch id
    // is what accept_math_items needs.
    EXPECT_TRUE(test.run("save_expression_draft", test.edit(notebook, {{"expression", "x^2 - a = 0"}})));
    auto prepared = test.run("prepare_math_items", test.edit(notebook, json::object()));
    EXPECT_TRUE(prepared) << prepared.error().message;
    auto accepted = test.run("accept_math_items",
                             test.edit(notebook, {{"batchId", (*prepared)["changes"]["mathReviewBatchId"]},
                                                  {"choices", json::array({{{"mode", "acceptMeaning"}}})}}));
    EXPECT_TRUE(accepted) << accepted.error().message;
    // The symbol ids for x and a are looked up through the accepted item's context, so the given
    // value can be set only after acceptance.
    const json accepted_item = current_item();
    auto given = test.run("set_math_context", test.edit(notebook, {{"item", accepted_item},
                                                               {"targetSymbolId", symbol_id("x")},
                                                               {"givenValues", {a_is(4)}}}));
    EXPECT_TRUE(given) << given.error().message;
    // Read again because setting the context can give the item a new version, and a guide must
    // name the current one.
    item = current_item();
  }

  // The id the item's context gives the letter.
  std::string symbol_id(std::string_view name) {
    // Looked up afresh on each call from the current version, so no id is carried over from an
    // earlier context or notebook.
    auto read = test.run("read_math_item", {{"notebookId", notebook}, {"versionId", current_item()["versionId"]}});
    EXPECT_TRUE(read) << read.error().message;
    for (const json& entry : read ? (*read)["context"]["symbols"] : json::array()) {
      if (entry["name"] == name) return entry["id"];
    }
    ADD_FAILURE() << "no symbol " << name;
    // Answers null after recording the failure, so the test goes on and the next command shows
    // what the missing id leads to.
    return {};
  }

  json a_is(int value) {
    return {{"symbolId", symbol_id("a")}, {"value", rational(std::to_string(value))}, {"sources", json::array()}};
  }

  // The reference of the document's last item (x^2 - a = 0) as it is now.
  json current_item() {
    std::string document;
    {
      // The guard lives in this inner block, so the store is released before list_math_items runs.
      auto guard = lock_notebook_store(*test.service);
      EXPECT_TRUE(guard);
      auto head = store_query_value<std::string>(
          guard->connection(), "SELECT document_id FROM math_document_heads WHERE notebook_id=?1", {notebook});
      EXPECT_TRUE(head);
      if (head) document = *head;
    }
    auto listed = test.run("list_math_items", {{"notebookId", notebook}, {"documentId", document}});
    EXPECT_TRUE(listed && !(*listed)["items"].empty());
    if (!listed || (*listed)["items"].empty()) return json();
    // The last item is the newest one in these tests: in a notebook that already holds other
    // mathematics, add_item() comes after it.
    const json& last = (*listed)["items"].back();
    return {{"itemId", last["itemId"]}, {"versionId", last["versionId"]}};
  }

  // The plan defines one case, "nine", yet its step also names "current". That id stands for the
  // item's own context, which the service adds itself, so the checked result has two cases.
  json plan() {
    const json given = a_is(9);
    return {{"version", 1},
            {"profile", {{"id", "scalar-algebra-v1"}, {"version", 1}}},
            {"title", "Roots for two values of a"},
            {"cases", {{{"id", "nine"}, {"values", {{"givenValues", {given}}}}}}},
            {"steps",
             {{{"id", "roots"},
               {"title", "Solve"},
               {"explanation", "For $a = 4$ and $a = 9$."},
               {"operation",
                {{"ruleId", "solve"},
                 {"ruleVersion", 1},
                 {"caseIds", {"current", "nine"}},
                 {"arguments", json::object()}}}}}}};
  }

  // `math` is the notebook's current mathematics, as the window sends it.
  CommandAnswer start(json payload, json math = nullptr) {
    // A guide starts from a saved question, so the draft is stored first and its version id is
    // added to the payload.
    auto saved = test.run("save_question_draft", test.edit(notebook, {{"text", "How do the roots move?"}}));
    EXPECT_TRUE(saved) << saved.error().message;
    payload["questionDraftVersionId"] = (*saved)["changes"]["questionDraft"]["id"];
    // Null by default, which says that the notebook has no current mathematics beside the item.
    payload["mathRevisionId"] = std::move(math);
    return test.run("start_guide", test.edit(notebook, std::move(payload)));
  }

  // A started guide, waited for until it is complete.
  std::string guide_for_item() {
    // Queued before the start, so that the answer is ready when the guide's request reaches the
    // fake server.
    fake.respond(testing::streamed_chat_answer(plan().dump()));
    auto receipt = start({{"item", item}});
    EXPECT_TRUE(receipt) << receipt.error().message;
    const std::string guide = receipt ? (*receipt)["requestId"].get<std::string>() : std::string();
    // The guide runs on after start_guide has answered. Without this wait a test could read an
    // attempt that has no result yet.
    EXPECT_EQ(test.wait_for_event(guide, "guideComplete")["status"], "complete");
    return guide;
  }

  json attempt(const std::string& guide) {
    auto read = test.run("open_guide", {{"notebookId", notebook}, {"guideId", guide}});
    EXPECT_TRUE(read) << read.error().message;
    return read ? *read : json();
  }

  // `expected` is JSON rather than text so that a test can also send null.
  json apply_args(const std::string& guide, std::string_view case_id, const json& expected) {
    return test.edit(notebook, {{"guideId", guide}, {"caseId", case_id}, {"expectedMathRevisionId", expected}});
  }

  FakeHttpServer fake;
  testing::TestService test;
  std::string notebook;
  json item;
};

TEST_F(ScalarGuidesTest, AGuideOnAPlainItemIsCheckedWithCardsAndRetriedWithoutAMathVersion) {
  const std::string guide = guide_for_item();
  const json stored = attempt(guide);
  EXPECT_EQ(stored["anchor"]["profile"]["id"], "scalar-algebra-v1");
  // The anchor names the version that holds a = 4, not the one first accepted without a given
  // value.
  EXPECT_EQ(stored["anchor"]["mathRevisionId"], item["versionId"]);
  EXPECT_EQ(stored["anchor"]["snapshot"]["item"]["id"], item["versionId"]);
  const json& snapshot = stored["anchor"]["snapshot"];
  EXPECT_EQ(snapshot["computed"]["targetSymbolId"], snapshot["context"]["targetSymbolId"]);
  const json& result = stored["result"];
  EXPECT_EQ(result["status"], "ready");
  ASSERT_EQ(result["cases"].size(), 2u);
  EXPECT_EQ(result["cases"][0]["label"], "Original context");
  ASSERT_EQ(result["steps"][0]["cards"].size(), 2u);
  EXPECT_EQ(result["steps"][0]["lens"], "roots");
  // Card 1 belongs to case "nine": x^2 - 9 = 0 has the roots -3 and 3, so the value at index 1 is
  // 3.
  EXPECT_EQ(result["steps"][0]["cards"][1]["evidence"]["result"]["values"][1]["exact"]["value"], rational("3"));
  // The model was asked about this item in its context.
  const json sent = json::parse(fake.requests()[0].body);
  EXPECT_NE(sent["messages"][1]["content"].get<std::string>().find("\"caseFields\":{"), std::string::npos);

  // With no key the retry cannot ask the model. The test needs only its final event, and its
  // status is left unchecked, since the anchor is what must match.
  test.service->providers.deepseek_key.reset();
  auto retried = test.run("retry_guide", test.edit(notebook, {{"guideId", guide}}));
  ASSERT_TRUE(retried) << retried.error().message;
  const std::string again = (*retried)["requestId"].get<std::string>();
  test.wait_for_event(again, "guideComplete");
  EXPECT_EQ(attempt(again)["anchor"], stored["anchor"]);
  auto guard = lock_notebook_store(*test.service);
  ASSERT_TRUE(guard);
  for (const std::string& request : {guide, again}) {
    // Each request has two messages, and neither may point at a math revision, for the retry as
    // well as for the first guide.
    EXPECT_EQ(store_query_value<std::int64_t>(guard->connection(),
                                              "SELECT count(*) FROM messages WHERE request_id=?1 AND "
                                              "math_id IS NULL",
                                              {request})
                  .value(),
              2);
  }
}

TEST_F(ScalarGuidesTest, AGuideOnAnItemStartsBesideANotebooksCurrentMathematics) {
  // The anchor holds no math revision; the one the notebook has is no reason
  // to call the question's context changed.
  notebook = test.create_notebook();
  // Gives the new notebook a math revision of its own before the item is added, and start() sends
  // that revision along as the window would.
  const std::string revision = test.accept(notebook, "p(x) = x^2 - 1");
  add_item();
  fake.respond(testing::streamed_chat_answer(plan().dump()));
  auto receipt = start({{"item", item}}, revision);
  ASSERT_TRUE(receipt) << receipt.error().message;
  EXPECT_EQ(test.wait_for_event((*receipt)["requestId"], "guideComplete")["status"], "complete");
}

TEST_F(ScalarGuidesTest, ACheckedCaseIsAppliedAsTheItemsContextEditOnceAndUndoably) {
  const std::string guide = guide_for_item();
  const json original = item;
  struct Refused {
    const char* name;
    json args;
    const char* code;
    const char* message;
  };
  const char* kStale = "This guide belongs to an earlier item context. Its evidence remains available.";
  const std::vector<Refused> refused{
      {"another version expected", apply_args(guide, "nine", "v-other"), "stale_guide", kStale},
      {"no version expected", apply_args(guide, "nine", nullptr), "stale_guide", kStale},
      {"a case the guide lacks", apply_args(guide, "ten", original["versionId"]), "invalid_request",
       "Choose a case from this guide."},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    testing::expect_command_error(test.run("apply_guided_case", r.args), r.code, r.message);
  }
  // A guide that ended without a checked result has no case to apply.
  test.service->providers.deepseek_key.reset();
  // The start itself is still accepted without a key, and the failure shows later in the
  // completion event.
  auto unchecked = start({{"item", item}});
  ASSERT_TRUE(unchecked) << unchecked.error().message;
  const std::string failed = (*unchecked)["requestId"].get<std::string>();
  EXPECT_EQ(test.wait_for_event(failed, "guideComplete")["status"], "failed");
  // The item has not changed since, so the version check passes and the missing result is what
  // stops the command.
  testing::expect_command_error(test.run("apply_guided_case", apply_args(failed, "current", original["versionId"])),
                                "guide_unavailable", "This guide has no checked cases.");

  // Kept in a variable because the replay below must send exactly the same arguments.
  const json apply = apply_args(guide, "nine", original["versionId"]);
  auto applied = test.run("apply_guided_case", apply);
  ASSERT_TRUE(applied) << applied.error().message;
  item = current_item();
  EXPECT_EQ(item["itemId"], original["itemId"]);
  // The same item in a new version: a context edit replaces the version and keeps the item id.
  EXPECT_NE(item["versionId"], original["versionId"]);
  auto read = test.run("read_math_item", {{"notebookId", notebook}, {"versionId", item["versionId"]}});
  ASSERT_TRUE(read) << read.error().message;
  // The case's a = 9 has replaced the a = 4 set by the fixture.
  EXPECT_EQ((*read)["context"]["givenValues"][0]["value"], rational("9"));
  // The same command again answers its receipt; the item has moved on, so
  // a new one is refused.
  auto replayed = test.run("apply_guided_case", apply);
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, *applied);
  // Even the "current" case is refused, since the document now lists the version with a = 9 and
  // the guide was made for the one with a = 4.
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "current", original["versionId"])),
                                "stale_guide", kStale);

  // One undo step brings the guided version back, and the guide with it.
  ASSERT_TRUE(test.run("undo_edit", test.edit(notebook, json::object())));
  EXPECT_EQ(current_item(), original);
  // Undo put the guided version back into the document, so the command that was refused as stale
  // is now accepted.
  auto current = test.run("apply_guided_case", apply_args(guide, "current", original["versionId"]));
  ASSERT_TRUE(current) << current.error().message;
}

TEST_F(ScalarGuidesTest, AnItemGuideNeedsTheItemAsTheDocumentHoldsIt) {
  struct Case {
    const char* name;
    json payload;
    const char* code;
    const char* message;
  };
  // Each row is refused at a different point: the text check on versionId, the load of the review,
  // and, with a proof named, outside the plain item capture, which steps aside.
  const std::vector<Case> cases{
      {"no text version", {{"item", {{"itemId", item["itemId"]}, {"versionId", 7}}}}, "invalid_request",
       "Missing versionId."},
      // The store is asked first whether the version is an integer item.
      {"another version", {{"item", {{"itemId", item["itemId"]}, {"versionId", "gone"}}}}, "not_found",
       "This record does not belong to the notebook."},
      // A proof beside the item is the logic family's, which reads the
      // proof from the notebook.
      {"an item with a proof", {{"item", item}, {"proofRef", {{"proofId", "p"}, {"versionId", "v"}}}},
       "not_found", "This record does not belong to the notebook."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::expect_command_error(start(c.payload), c.code, c.message);
  }
  auto guard = lock_notebook_store(*test.service);
  ASSERT_TRUE(guard);
  // A refused start must leave no attempt behind, so the table is still empty after all three
  // rows.
  EXPECT_EQ(store_query_value<std::int64_t>(guard->connection(), "SELECT count(*) FROM guide_attempts").value(), 0);
}

}  // namespace
}  // namespace kelvra::app::scalar_guides_test
