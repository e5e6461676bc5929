/*
 * Runs guides on a connected algebra group through the service's own commands, from start_guide to
 * apply_guided_case, undo_edit and retry_guide, with a fake HTTP server answering in place of the
 * model. The fixture writes one group into a fresh notebook; its helpers save a question draft,
 * start a guide on the group, wait for the completion event and read the stored attempt back. An
 * answer is queued on the fake server before the command that leads to the request for it. Direct
 * looks into the store take its guard for one query or one setup step and let it go before the
 * next command runs.
 */
#include "app/commands/connected_guides.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/requests.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "app/testing/stored_guide_items.h"

namespace kelvra::app::connected_guides_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::FakeHttpServer;

// Version g1 is the one the fixture's document lists, so it also serves as the expected revision
// when a case is applied.
const json kGroup = {{"scopeId", "s"}, {"versionId", "g1"}};
const json kSystem = {{"systemId", "sys"}, {"versionId", "sys-v"}};

// The plan is both the model's streamed answer and the source of the expected case values, so the
// two cannot drift apart.
const json kPlan = testing::pair_system_guide_plan();

class ConnectedGuidesTest : public ::testing::Test {
 protected:
  // The notebook has to exist before the group is written into it. A failed lock aborts, because
  // the fatal ASSERT macros return from a void function and cannot be used in a constructor.
  ConnectedGuidesTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(4000);
    settings.deepseek_key = std::string("sk-guide-DISTINCT-3301");
    test.service->providers = std::move(settings);
    notebook = test.create_notebook();
    auto guard = lock_notebook_store(*test.service);
    if (!guard) std::abort();
    testing::write_pair_system(guard->connection(), notebook);
  }

  // Each call saves a draft first, because the payload has to name the draft's version id. The
  // members of `target` are copied over the payload last, so a key given there wins. A failed save
  // is recorded as a test failure and the payload goes on with an empty draft id.
  json start_args(json target) {
    auto saved = test.run("save_question_draft", test.edit(notebook, {{"text", "What if a were 5?"}}));
    EXPECT_TRUE(saved) << (saved ? "" : saved.error().message);
    const std::string draft = saved ? (*saved)["changes"]["questionDraft"]["id"].get<std::string>() : "";
    json payload = {{"questionDraftVersionId", draft}, {"mathRevisionId", nullptr}};
    for (auto& [key, value] : target.items()) payload[key] = value;
    return test.edit(notebook, payload);
  }

  // A guide on the group's system, checked to its end.
  std::string complete_guide(json target = {{"scope", kGroup}, {"system", kSystem}}) {
    fake.respond(testing::streamed_chat_answer(kPlan.dump()));
    auto receipt = test.run("start_guide", start_args(std::move(target)));
    EXPECT_TRUE(receipt) << (receipt ? "" : receipt.error().message);
    // EXPECT_TRUE does not leave the function, and a failed receipt has no value to read, so the
    // failure ends here with an empty guide id.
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

  // The default is the version the group has before any case is applied; passing nullptr sends a
  // JSON null.
  json apply_args(const std::string& guide, const std::string& case_id, json expected = "g1") {
    return test.edit(notebook, {{"guideId", guide}, {"caseId", case_id}, {"expectedMathRevisionId", expected}});
  }

  // The group versions the current document lists.
  std::string current_groups() {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) return "";
    // Goes from the notebook's head to its document and joins the version ids of the scopes in its
    // data with commas. One group reads as "g1" and two as "g1,g2", so comparing with "g1" also
    // shows that there is no second group.
    return store_query_value<std::string>(
               guard->connection(),
               "SELECT group_concat(json_extract(g.value, '$.versionId')) FROM math_document_heads h "
               "JOIN math_documents d ON d.id = h.document_id, json_each(d.data, '$.algebraScopes') g "
               "WHERE h.notebook_id = ?1",
               {notebook})
        .value_or("");
  }

  // Members are destroyed in reverse order, so the service in `test` is gone before the server its
  // provider settings point at.
  FakeHttpServer fake;
  testing::TestService test;
  std::string notebook;
};

TEST_F(ConnectedGuidesTest, AGuideOnAGroupIsCheckedOnEachCase) {
  const std::string guide = complete_guide();
  const json stored = attempt(guide);
  const json& anchor = stored["anchor"];
  EXPECT_EQ(anchor["profile"], (json{{"id", "connected-algebra-v1"}, {"version", 1}}));
  EXPECT_EQ(anchor["mathRevisionId"], "g1");
  // A part the payload does not name is kept in the stored request as an explicit null, here the
  // item.
  EXPECT_EQ(anchor["snapshot"]["request"], (json{{"item", nullptr}, {"scope", kGroup}, {"system", kSystem}}));
  EXPECT_EQ(anchor["snapshot"]["documentId"], "doc");

  // The captured group comes first and the plan's cases follow, so case 1 of the result is case 0
  // of the plan.
  const json& result = stored["result"];
  ASSERT_EQ(result["cases"].size(), 2u);
  EXPECT_EQ(result["cases"][0]["label"], "Original context");
  EXPECT_EQ(result["cases"][1]["snapshot"]["values"], kPlan["cases"][0]["values"]);
  ASSERT_EQ(result["steps"].size(), 1u);
  const json& step = result["steps"][0];
  EXPECT_EQ(step["status"], "passed");
  EXPECT_EQ(step["lens"], "solutions");
  ASSERT_EQ(step["cards"].size(), 2u);
  // The solution of each card is a point: the captured values give (2, 1) and the proposed ones
  // (3, 2), which shows that the two cards were worked out from different inputs.
  const auto point = [](const json& card) { return card["evidence"]["result"]["origin"]; };
  EXPECT_EQ(point(step["cards"][0]), (json{testing::exact_value(2), testing::exact_value(1)}));
  EXPECT_EQ(point(step["cards"][1]), (json{testing::exact_value(3), testing::exact_value(2)}));

  // The question is about the system, and the model was told the profile.
  const json sent = json::parse(fake.requests().at(0).body);
  EXPECT_NE(sent["messages"][1]["content"].get<std::string>().find("\"connected-exact\""), std::string::npos);
  EXPECT_NE(sent.dump().find("algebraSystem"), std::string::npos);
}

TEST_F(ConnectedGuidesTest, ACaseIsAppliedOnceAsTheGroupsContextAndUndoneAsOne) {
  const std::string guide = complete_guide();
  // The expected version is right here, so this refusal is about the case alone: the captured
  // context is not a proposal.
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "current")), "not_found",
                                "Choose a proposed case.");
  const std::string stale = "This guide belongs to earlier group inputs. Start a new investigation to apply a case.";
  // Both a different version and, below, a null one are stale; leaving the version out does not
  // mean that any version will do.
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "case2", "g0")), "stale_guide", stale);
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "case2", nullptr)), "stale_guide",
                                stale);

  // These arguments are kept and sent twice: the second call repeats the same edit and gets the
  // first answer, though the group has changed by then. The call further down builds its arguments
  // anew, so it counts as a new edit and is refused.
  const json args = apply_args(guide, "case2");
  auto applied = test.run("apply_guided_case", args);
  ASSERT_TRUE(applied) << applied.error().message;
  EXPECT_NE(current_groups(), "g1");
  auto replayed = test.run("apply_guided_case", args);
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, *applied);

  // The group moved on: the guide no longer applies, until the change is
  // undone as one step.
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "case2")), "stale_guide", stale);
  ASSERT_TRUE(test.run("undo_edit", test.edit(notebook, json::object())));
  // Undoing brings back version g1 itself, not a new version with the old content.
  EXPECT_EQ(current_groups(), "g1");
}

TEST_F(ConnectedGuidesTest, ARetryAsksAgainForTheSameGroupWithoutAMathRevision) {
  const json on_item = {{"scope", kGroup}, {"item", {{"itemId", "sum"}, {"versionId", "sum-v"}}}};
  {
    // The capture computes under a permit it does not wait for.
    auto first = test.service->computation_permits->try_acquire();
    // The two permits held here leave none for the capture, so the start is refused. They are
    // given back at the end of this block, before the guide that has to succeed.
    auto second = test.service->computation_permits->try_acquire();
    testing::expect_command_error(test.run("start_guide", start_args(on_item)), "computation_busy",
                                  "Mathematical review is busy. Your input remains available.");
  }
  const std::string first = complete_guide(on_item);
  const json anchor = attempt(first)["anchor"];
  EXPECT_EQ(anchor["snapshot"]["request"]["system"], nullptr);
  EXPECT_NE(fake.requests().at(0).body.find("algebraItem"), std::string::npos);
  // A retry asks the model again, so it needs a second queued answer.
  fake.respond(testing::streamed_chat_answer(kPlan.dump()));
  auto retried = test.run("retry_guide", test.edit(notebook, {{"guideId", first}}));
  ASSERT_TRUE(retried) << retried.error().message;
  const std::string second = (*retried)["requestId"].get<std::string>();
  test.wait_for_event(second, "guideComplete");
  EXPECT_EQ(attempt(second)["anchor"], anchor);
  auto guard = lock_notebook_store(*test.service);
  ASSERT_TRUE(guard);
  // The request row holds no math revision: the group's version is recorded in the anchor instead.
  EXPECT_EQ(store_read_request_row(guard->connection(), second).value().math_id, std::nullopt);
}

}  // namespace
}  // namespace kelvra::app::connected_guides_test
