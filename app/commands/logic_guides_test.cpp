/*
 * Drives guides on one small proof through a whole service, with a loopback server giving the
 * model's answers. The fixture creates the argument and keeps its reference and its stored form,
 * from which the plan and the expectations are made. The tests cover what the anchor freezes,
 * which starts are refused, how a case becomes a new proof version, and what a retry keeps. Each
 * model answer is queued before the command that asks for it.
 */
#include "app/commands/logic_guides.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <nlohmann/json.hpp>

#include "app/store/requests.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/logic_notebook.h"
#include "app/testing/provider_test_settings.h"

namespace kelvra::app::logic_guides_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::classical_rule;
using testing::expect_command_error;
using testing::FakeHttpServer;
using testing::LogicNotebook;

constexpr const char* kStale = "Review the current proof before applying an earlier guide case.";

// P, P → Q ⊢ Q, and a guide asking for its truth table beside that of
// P ∧ Q ⊢ Q, and whether Q follows from the two premises in one line.
class LogicGuidesTest : public ::testing::Test {
 protected:
  // The settings go in before the argument is created, and the proof is read last because plan()
  // is built from it.
  LogicGuidesTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(4000);
    settings.deepseek_key = std::string("sk-guide-DISTINCT-3301");
    notebook.test.service->providers = std::move(settings);
    proof_ref = notebook.create_argument({"P", "P → Q"}, "Q");
    proof = (*notebook.read_proof())["proof"];
  }

  json plan() const { return testing::logic_guide_plan(proof); }

  // The target's keys are copied after the defaults, so a test can add `proofRef` or
  // `questionContext`, or replace a default.
  json start_args(json target) {
    auto saved = notebook.test.run("save_question_draft", notebook.test.edit(notebook.id, {{"text", "Why Q?"}}));
    EXPECT_TRUE(saved) << (saved ? "" : saved.error().message);
    const std::string draft = saved ? (*saved)["changes"]["questionDraft"]["id"].get<std::string>() : "";
    json payload = {{"questionDraftVersionId", draft}, {"mathRevisionId", nullptr}};
    for (auto& [key, value] : target.items()) payload[key] = value;
    return notebook.test.edit(notebook.id, payload);
  }

  // A guide on the proof, checked to its end.
  std::string complete_guide(json target) {
    fake.respond(testing::streamed_chat_answer(plan().dump()));
    auto receipt = notebook.test.run("start_guide", start_args(std::move(target)));
    EXPECT_TRUE(receipt) << (receipt ? "" : receipt.error().message);
    // A refused start is already recorded as a failure; returning here avoids reading a receipt
    // that does not exist.
    if (!receipt) return "";
    const std::string guide = (*receipt)["requestId"].get<std::string>();
    EXPECT_EQ(notebook.test.wait_for_event(guide, "guideComplete")["status"], "complete");
    return guide;
  }

  json attempt(const std::string& guide) {
    auto read = notebook.test.run("open_guide", {{"notebookId", notebook.id}, {"guideId", guide}});
    EXPECT_TRUE(read) << (read ? "" : read.error().message);
    return read ? *read : json(nullptr);
  }

  // A failed lock gives the text "no store" and not an empty optional, which the tests would take
  // for the null math id they expect.
  std::optional<std::string> math_id_of(const std::string& request) {
    auto guard = lock_notebook_store(*notebook.test.service);
    if (!guard) return "no store";
    return store_read_request_row(guard->connection(), request).value().math_id;
  }

  json apply_args(const std::string& guide, const char* case_id) {
    // The expected revision is not what a logic guide is checked against.
    return notebook.test.edit(notebook.id,
                              {{"guideId", guide}, {"caseId", case_id}, {"expectedMathRevisionId", "anything"}});
  }

  // Declared before the notebook and so destroyed after it: the server is still there while the
  // service shuts down.
  FakeHttpServer fake;
  LogicNotebook notebook;
  json proof_ref;
  json proof;
};

TEST_F(LogicGuidesTest, AGuideOnAProofFreezesItAndChecksEachCase) {
  const std::string guide = complete_guide({{"proofRef", proof_ref}});
  const json stored = attempt(guide);
  const json& anchor = stored["anchor"];
  EXPECT_EQ(anchor["profile"], (json{{"id", "logic-classical-v1"}, {"version", 1}}));
  // The anchor names the proof version as its revision, although the request row checked below has
  // no math id.
  EXPECT_EQ(anchor["mathRevisionId"], proof_ref["versionId"]);
  const json& snapshot = anchor["snapshot"];
  EXPECT_EQ(snapshot["proof"], proof);
  EXPECT_EQ(snapshot["proofRef"], proof_ref);
  EXPECT_EQ(snapshot["context"]["id"], proof["contextVersionId"]);
  // One entry each for P and P → Q: the kernel's input is frozen with the proof, not worked out
  // again when the guide is read.
  EXPECT_EQ(snapshot["kernel"]["premises"].size(), 2u);
  // A proof version is no math revision, and the request's math id has to
  // name one.
  EXPECT_EQ(math_id_of(guide), std::nullopt);

  const json& result = stored["result"];
  ASSERT_EQ(result["cases"].size(), 2u);
  EXPECT_EQ(result["cases"][0]["label"], "Captured argument");
  const json& tables = result["steps"][0];
  EXPECT_EQ(tables["status"], "passed");
  ASSERT_EQ(tables["cards"].size(), 2u);
  // The proposed argument P ∧ Q ⊢ Q holds because each row of the table that makes P ∧ Q true also
  // makes Q true.
  EXPECT_EQ(tables["cards"][1]["evidence"]["outcome"], "established");
  const json& line = result["steps"][1];
  EXPECT_EQ(line["status"], "passed");
  // With P and P → Q as premises, Q follows in one step, so the single line passes its check.
  EXPECT_EQ(line["cards"][0]["evidence"]["check"]["outcome"], "established");
  EXPECT_EQ(line["cards"][0]["evidence"]["proofRef"], proof_ref);

  // The model was told the profile and what the question is about.
  const std::string sent = fake.requests().at(0).body;
  EXPECT_NE(sent.find("guideStepSchema"), std::string::npos);
  EXPECT_NE(sent.find("logicProof"), std::string::npos);
}

TEST_F(LogicGuidesTest, TheCaptureNeedsTheNotebooksProofAndKeepsAGivenQuestion) {
  // `proofRef` is an object, so the capture takes the start as its own, and then fails because the
  // reference cannot be read.
  expect_command_error(notebook.test.run("start_guide", start_args({{"proofRef", {{"proofId", 3}}}})), "invalid_data",
                       "The notebook command or stored record is invalid.");
  json absent = proof_ref;
  absent["versionId"] = "gone";
  // These are the store's words and not the capture's "Open the captured proof.", so the refusal
  // comes from loading the review, before the proof is looked up in it.
  expect_command_error(notebook.test.run("start_guide", start_args({{"proofRef", absent}})), "not_found",
                       "This record does not belong to the notebook.");
  // Counted before the successful guide below adds a row of its own.
  EXPECT_EQ(notebook.count("SELECT count(*) FROM guide_attempts WHERE notebook_id=?1"), 0);

  // The capture passes a given question on without checking that the step exists. The unusual step
  // id makes it certain that a match in the request body comes from this question.
  const json question = {{"kind", "logicStep"}, {"proofRef", proof_ref}, {"stepId", "step-asked-about-77"}};
  const std::string guide = complete_guide({{"proofRef", proof_ref}, {"questionContext", question}});
  EXPECT_NE(fake.requests().at(0).body.find("step-asked-about-77"), std::string::npos);
  EXPECT_EQ(attempt(guide)["anchor"]["snapshot"]["proofRef"], proof_ref);
}

TEST_F(LogicGuidesTest, ACaseIsAppliedOnceAsTheArgumentsEditWhileItsProofIsCurrent) {
  // The proof is still current here, so the unknown `case9` gets past the stale check and fails on
  // the case itself.
  const std::string guide = complete_guide({{"proofRef", proof_ref}});
  expect_command_error(notebook.test.run("apply_guided_case", apply_args(guide, "case9")), "not_found",
                       "Choose a saved guide case.");

  // Built once and sent twice, as the replay below needs the identical command.
  const json args = apply_args(guide, "case2");
  auto applied = notebook.test.run("apply_guided_case", args);
  ASSERT_TRUE(applied) << applied.error().message;

  // The proof has a new version with the case's premises and goal.
  const json revised = notebook.proof_ref();
  EXPECT_EQ(revised["proofId"], proof_ref["proofId"]);
  EXPECT_NE(revised["versionId"], proof_ref["versionId"]);
  const json now = (*notebook.read_proof())["proof"];
  EXPECT_EQ(now["parentVersionId"], proof_ref["versionId"]);
  // The single premise P ∧ Q has taken the place of the two captured ones, P and P → Q.
  EXPECT_EQ(now["premises"].size(), 1u);
  EXPECT_NE(now["goal"], proof["goal"]);

  // The same command again answers its receipt and makes no other version.
  auto replayed = notebook.test.run("apply_guided_case", args);
  ASSERT_TRUE(replayed);
  EXPECT_EQ(*replayed, *applied);
  EXPECT_EQ(notebook.proof_ref(), revised);

  // The captured version is no longer the document's: the guide is stale,
  // until the change is undone as one step.
  expect_command_error(notebook.test.run("apply_guided_case", apply_args(guide, "current")), "stale_guide", kStale);
  // Undo brings back the very version the guide captured, with the same `versionId`, so the
  // guide's reference matches again and `current` can be applied.
  ASSERT_TRUE(notebook.test.run("undo_edit", notebook.test.edit(notebook.id, json::object())));
  EXPECT_EQ(notebook.proof_ref(), proof_ref);
  auto current = notebook.test.run("apply_guided_case", apply_args(guide, "current"));
  ASSERT_TRUE(current) << current.error().message;
}

TEST_F(LogicGuidesTest, ARetryAsksAgainForTheSameProofWithoutAMathId) {
  const std::string first = complete_guide({{"proofRef", proof_ref}});
  const json anchor = attempt(first)["anchor"];
  // The first answer was used up by the first guide, so the retry needs another in the queue.
  fake.respond(testing::streamed_chat_answer(plan().dump()));
  auto retried = notebook.test.run("retry_guide", notebook.test.edit(notebook.id, {{"guideId", first}}));
  ASSERT_TRUE(retried) << retried.error().message;
  const std::string second = (*retried)["requestId"].get<std::string>();
  EXPECT_EQ(notebook.test.wait_for_event(second, "guideComplete")["status"], "complete");
  // Equal anchors mean that the retry asks about the frozen proof, signature and kernel input of
  // the first attempt.
  EXPECT_EQ(attempt(second)["anchor"], anchor);
  EXPECT_EQ(math_id_of(second), std::nullopt);
}

}  // namespace
}  // namespace kelvra::app::logic_guides_test
