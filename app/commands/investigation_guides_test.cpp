/*
 * Runs guide commands through a whole service, with a loopback HTTP server answering for the chat
 * provider and one integer and one sequence item written straight into the store. The fixture
 * saves a question draft, queues a model answer, starts a guide and waits for its completion
 * event; the tests then read the stored attempt back and try to apply its cases. Two tests follow
 * a guide from capture to the refusal of its cases. The third checks that refused starts leave no
 * row among the guide attempts.
 */
#include "app/commands/investigation_guides.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/requests.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "app/testing/stored_guide_items.h"

namespace kelvra::app::investigation_guides_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::FakeHttpServer;

// The ids have to match the rows the constructor has written: version `n@1` is recorded with
// context `n-context`, and `s@1` with `s-context`.
const json kInteger = {{"itemId", "n"}, {"versionId", "n@1"}};
const json kSequence = {{"itemId", "s"}, {"versionId", "s@1"}};

class InvestigationGuidesTest : public ::testing::Test {
 protected:
  // The provider settings are put in place before a command runs, so that chat requests go to the
  // loopback server. The store guard is a local of the constructor and is let go before the test
  // body starts its commands.
  InvestigationGuidesTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(4000);
    settings.deepseek_key = std::string("sk-guide-DISTINCT-3301");
    test.service->providers = std::move(settings);
    notebook = test.create_notebook();
    auto guard = lock_notebook_store(*test.service);
    // A constructor cannot use the fatal ASSERT macros, and without the stored items no test here
    // means anything, so a failed lock ends the process.
    if (!guard) std::abort();
    testing::write_number_guide_items(guard->connection(), notebook);
  }

  // Saves a new draft on each call, so each start names a draft version of its own. The target's
  // keys are copied last and replace a default of the same name.
  json start_args(json target) {
    auto saved = test.run("save_question_draft", test.edit(notebook, {{"text", "What changes?"}}));
    EXPECT_TRUE(saved) << (saved ? "" : saved.error().message);
    const std::string draft = saved ? (*saved)["changes"]["questionDraft"]["id"].get<std::string>() : "";
    json payload = {{"questionDraftVersionId", draft}, {"mathRevisionId", nullptr}};
    for (auto& [key, value] : target.items()) payload[key] = value;
    return test.edit(notebook, payload);
  }

  // A guide on the target, checked to its end with `plan`.
  std::string complete_guide(json target, const json& plan) {
    // The answer is queued before the start, as the guide may ask the server as soon as the
    // command is admitted.
    fake.respond(testing::streamed_chat_answer(plan.dump()));
    auto receipt = test.run("start_guide", start_args(std::move(target)));
    EXPECT_TRUE(receipt) << (receipt ? "" : receipt.error().message);
    // Fatal assertions need a void function, so a refused start is recorded as a failure and an
    // empty id goes back to the test.
    if (!receipt) return "";
    const std::string guide = (*receipt)["requestId"].get<std::string>();
    EXPECT_EQ(test.wait_for_event(guide, "guideComplete")["status"], "complete");
    return guide;
  }

  json attempt(const std::string& guide) {
    auto read = test.run("open_guide", {{"notebookId", notebook}, {"guideId", guide}});
    EXPECT_TRUE(read) << (read ? "" : read.error().message);
    return read ? *read : json(nullptr);
  }

  // `expected` fills a field the payload carries, but an item guide's refusal does not depend on
  // it.
  json apply_args(const std::string& guide, const std::string& case_id, json expected) {
    return test.edit(notebook, {{"guideId", guide}, {"caseId", case_id}, {"expectedMathRevisionId", expected}});
  }

  // Members are destroyed in reverse order: declared first, the server outlives the service that
  // sends requests to it.
  FakeHttpServer fake;
  testing::TestService test;
  std::string notebook;
};

// Follows one guide through its anchor, its checked cases, both refusals and a retry. The anchor's
// `mathRevisionId` holds the item version `n@1`, while the request row's math id stays empty,
// because that version is no math revision.
TEST_F(InvestigationGuidesTest, AnIntegerGuideIsCheckedOnTheCapturedInputsAndReviewedInTheNotebook) {
  const std::string guide = complete_guide({{"item", kInteger}}, testing::integer_guide_plan());
  const json stored = attempt(guide);
  const json& anchor = stored["anchor"];
  EXPECT_EQ(anchor["profile"], (json{{"id", "integer-number-theory-v1"}, {"version", 1}}));
  EXPECT_EQ(anchor["mathRevisionId"], "n@1");
  EXPECT_EQ(anchor["snapshot"]["item"]["id"], "n@1");
  EXPECT_EQ(anchor["snapshot"]["context"]["id"], "n-context");
  EXPECT_EQ(anchor["snapshot"]["documentId"], "doc");

  const json& result = stored["result"];
  EXPECT_EQ(result["status"], "ready");
  ASSERT_EQ(result["cases"].size(), 2u);
  EXPECT_EQ(result["cases"][0]["label"], "Captured Numbers");
  EXPECT_EQ(result["cases"][1]["label"], "Proposed case: case2");
  const json& step = result["steps"][0];
  EXPECT_EQ(step["lens"], "numbers");
  ASSERT_EQ(step["cards"].size(), 2u);
  // The two cards differ in the second number: 12 and 18 share 6 as their greatest divisor, while
  // 12 and 20 share only 4.
  EXPECT_EQ(step["cards"][0]["latex"], "\\gcd(12,18)=6");
  EXPECT_EQ(step["cards"][1]["latex"], "\\gcd(12,20)=4");
  // The question is about the item in its recorded context.
  {
    // The guard lives in this block alone, so the store is free again for the commands that
    // follow.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    EXPECT_EQ(json::parse(store_query_value<std::string>(guard->connection(),
                                                         "SELECT data FROM guide_message_contexts").value()),
              (json{{"contextVersionId", "n-context"}, {"itemRef", kInteger}, {"kind", "item"}}));
  }

  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "case2", "n@1")), "review_required",
                                "Review integer changes before accepting them.");
  // The case is looked up before the family's refusal is given: `case2` exists and gets the review
  // words, while `case9` is refused as no case of this guide.
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "case9", "n@1")), "invalid_request",
                                "Choose a case from this guide.");

  // A retry asks again on the same item, with no math revision.
  fake.respond(testing::streamed_chat_answer(testing::integer_guide_plan().dump()));
  auto retried = test.run("retry_guide", test.edit(notebook, {{"guideId", guide}}));
  ASSERT_TRUE(retried) << retried.error().message;
  const std::string second = (*retried)["requestId"].get<std::string>();
  test.wait_for_event(second, "guideComplete");
  // The whole anchor is compared, so the retry has to keep the same item version, context and
  // snapshot as the first attempt.
  EXPECT_EQ(attempt(second)["anchor"], anchor);
  auto guard = lock_notebook_store(*test.service);
  ASSERT_TRUE(guard);
  EXPECT_EQ(store_read_request_row(guard->connection(), second).value().math_id, std::nullopt);
}

TEST_F(InvestigationGuidesTest, ASequenceGuideKeepsItsSelectionAndIsReviewedInTheNotebook) {
  // The kind is the sequence family's own, and both the item and the context match the captured
  // ones, so the capture keeps this selection instead of making its default {kind "item"} context.
  const json selection = {{"kind", "sequenceSelection"},
                          {"itemRef", kSequence},
                          {"contextId", "s-context"},
                          {"selection", {{"kind", "term"}, {"index", 2}}}};
  const std::string guide =
      complete_guide({{"item", kSequence}, {"questionContext", selection}}, testing::sequence_guide_plan());
  const json stored = attempt(guide);
  EXPECT_EQ(stored["anchor"]["profile"], (json{{"id", "rational-sequences-v1"}, {"version", 1}}));
  EXPECT_EQ(stored["anchor"]["mathRevisionId"], "s@1");
  const json& result = stored["result"];
  ASSERT_EQ(result["cases"].size(), 2u);
  // The captured case stands second here, where the integer guide had it first, so its place in
  // the list is not fixed.
  EXPECT_EQ(result["cases"][1]["label"], "Captured sequence");
  EXPECT_EQ(result["steps"][0]["lens"], "sequence");
  EXPECT_EQ(result["steps"][0]["cards"][0]["latex"], "12");
  // Looks in the body sent to the model, which shows that the selection reached the question and
  // was not merely accepted.
  EXPECT_NE(fake.requests().at(0).body.find("sequenceSelection"), std::string::npos);

  // `current` names the captured case itself, and it is refused like a proposed one.
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "current", "s@1")), "review_required",
                                "Review sequence changes before accepting them.");
}

TEST_F(InvestigationGuidesTest, AStartIsRefusedBeforeAnythingIsStored) {
  // Names the sequence item but the integer's context; the guide is asked on the integer, so the
  // item reference is what fails.
  const json other_item = {{"kind", "integerSelection"},
                           {"itemRef", kSequence},
                           {"contextId", "n-context"},
                           {"selection", {{"kind", "input"}, {"inputId", "n:x"}}}};
  json other_context = other_item;
  other_context["itemRef"] = kInteger;
  other_context["contextId"] = "s-context";
  // Built from the selection with the wrong context and then stripped of its `inputId`, so it is
  // wrong in two ways. The expected invalid_data shows that reading the selection comes before
  // matching it to the item.
  json unreadable = other_context;
  unreadable["selection"] = {{"kind", "input"}};
  const std::string other_version = "Choose a selection from this integer version.";
  const struct {
    const char* name;
    json target;
    const char* code;
    std::string message;
  } table[] = {
      {"a selection of another item", {{"item", kInteger}, {"questionContext", other_item}}, "invalid_context",
       other_version},
      {"a selection of another context", {{"item", kInteger}, {"questionContext", other_context}}, "invalid_context",
       other_version},
      {"a selection that does not read", {{"item", kInteger}, {"questionContext", unreadable}}, "invalid_data",
       "The notebook command or stored record is invalid."},
      {"an item without a text version", {{"item", {{"itemId", "n"}, {"versionId", 1}}}}, "invalid_request",
       "Missing versionId."},
      {"a version the notebook does not hold", {{"item", {{"itemId", "n"}, {"versionId", "n@9"}}}}, "not_found",
       "This record does not belong to the notebook."},
  };
  // The trace names the row in a failure message. A refused start leaves nothing that would change
  // the outcome of the next row.
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    testing::expect_command_error(test.run("start_guide", start_args(row.target)), row.code, row.message);
  }
  {
    // The capture computes under a permit it does not wait for.
    auto first = test.service->computation_permits->try_acquire();
    // Both permits are held to the end of the block, which leaves none for the capture: the start
    // is refused at once instead of waiting for one to be returned.
    auto second = test.service->computation_permits->try_acquire();
    testing::expect_command_error(test.run("start_guide", start_args({{"item", kSequence}})), "computation_busy",
                                  "Mathematical review is busy. Your input remains available.");
  }
  auto guard = lock_notebook_store(*test.service);
  ASSERT_TRUE(guard);
  // The drafts saved by start_args do stay in the store, so the check counts guide attempts and
  // not all that was written.
  EXPECT_EQ(store_query_value<std::int64_t>(guard->connection(), "SELECT count(*) FROM guide_attempts").value(), 0);
}

}  // namespace
}  // namespace kelvra::app::investigation_guides_test
