/*
 * Drives the guide commands end to end against a fake HTTP server that plays the chat model. A
 * typical test accepts mathematics, queues a streamed answer, starts a guide, waits for its
 * closing event and then reads the stored attempt. The wait is needed because generation runs in a
 * task of its own, after the start receipt is back. The request id in that receipt also serves as
 * the guide id. Tests change provider settings on the shared service in place, so an earlier guide
 * has to end before the next is set up. The last test needs no service.
 */
#include "app/commands/guide_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/guide_capture.h"
#include "app/service/tutor_activity.h"
#include "app/store/sql.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "core/json/format.h"

namespace kelvra::app::guide_requests_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::FakeHttpServer;
using testing::FakeResponse;

// Twice the 4000 ms chat deadline the fixture sets, so a generation that ends only by running out
// of time still reports its end within the wait.
constexpr milliseconds kEventWait{8000};

// A plan for p(x) = x^2 - c: its roots now, and compared with c = 2.
const json kPlan = {
    {"version", 1},
    {"profile", {{"id", "polynomial-guide-v1"}, {"version", 1}}},
    {"title", "Roots of p"},
    {"cases", json::array({{{"id", "case2"}, {"values", {{"parameter", {{"numerator", "2"}, {"denominator", "1"}}}}}}})},
    {"steps", json::array({{{"id", "step1"},
                            {"title", "Roots"},
                            {"explanation", "Where $p(x) = 0$."},
                            {"operation", {{"ruleId", "roots"}, {"ruleVersion", 1}, {"caseIds", {"current"}}, {"arguments", json::object()}}}},
                           {{"id", "step2"},
                            {"title", "Compare"},
                            {"explanation", ""},
                            {"operation",
                             {{"ruleId", "compare"}, {"ruleVersion", 1}, {"caseIds", {"current", "case2"}}, {"arguments", json::object()}}}}})}};

// One server-sent event of a streamed chat answer. The content goes through json so that quotes
// and backslashes in a plan stay escaped, while finish is pasted in as raw JSON: null goes in
// bare, and a reason has to bring its own quotes.
std::string delta_event(std::string_view content, std::string_view finish = "null") {
  return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + json(std::string(content)).dump() +
         "},\"finish_reason\":" + std::string(finish) + "}]}\n\n";
}

// The text in three pieces, ended by the model; `before_end` apart, so the
// last pause comes before the end marker.
FakeResponse three_pieces(const std::string& text, milliseconds before_end = milliseconds(0)) {
  FakeResponse response;
  response.headers = {{"Content-Type", "text/event-stream"}};
  // The last piece takes the remainder, so 100 bytes split into 33, 33 and 34. The cut is by
  // bytes, so the text should be ASCII: half of a multibyte character in a piece would make the
  // JSON dump throw.
  const std::size_t third = text.size() / 3;
  response.chunks = {delta_event(text.substr(0, third)), delta_event(text.substr(third, third)),
                     delta_event(text.substr(2 * third), "\"stop\""), "data: [DONE]\n\n"};
  // The pause applies between all four chunks, not just before the end marker, so 300 ms also
  // spreads out the three pieces of text.
  response.delay_between_chunks = before_end;
  return response;
}

class GuideRequestsTest : public ::testing::Test {
 protected:
  GuideRequestsTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(4000);
    settings.deepseek_key = std::string("sk-guide-DISTINCT-3301");
    test.service->providers = std::move(settings);
    notebook = test.create_notebook();
  }

  std::string accept(const std::string& expression) { return test.accept(notebook, expression); }

  // The envelope of start_guide for a saved question about the current
  // mathematics.
  json start_args(const std::optional<std::string>& revision) {
    // Each call saves a draft first and so builds a new command. A test that wants to repeat a
    // command has to send the same returned envelope again, not call this twice.
    auto saved = test.run("save_question_draft", test.edit(notebook, {{"text", "Guide me through p."}}));
    EXPECT_TRUE(saved) << (saved ? "" : saved.error().message);
    const std::string draft = saved ? (*saved)["changes"]["questionDraft"]["id"].get<std::string>() : "";
    return test.edit(notebook, {{"questionDraftVersionId", draft},
                                {"mathRevisionId", revision ? json(*revision) : json(nullptr)}});
  }

  std::string start(const std::optional<std::string>& revision) {
    auto receipt = test.run("start_guide", start_args(revision));
    EXPECT_TRUE(receipt) << (receipt ? "" : receipt.error().message);
    return receipt ? (*receipt)["requestId"].get<std::string>() : std::string();
  }

  std::vector<json> events_of(const std::string& request_id) { return test.events_of(request_id); }

  json wait_for_kind(const std::string& request_id, std::string_view kind) {
    return test.wait_for_event(request_id, kind, kEventWait);
  }

  json attempt(const std::string& guide_id) {
    auto read = test.run("open_guide", {{"notebookId", notebook}, {"guideId", guide_id}});
    EXPECT_TRUE(read) << (read ? "" : read.error().message);
    return read ? *read : json(nullptr);
  }

  std::string current_revision() {
    auto view = test.run("open_notebook", {{"notebookId", notebook}});
    return view && (*view)["mathRevision"].is_object() ? (*view)["mathRevision"]["id"].get<std::string>() : "";
  }

  // Declared before the service so that it is destroyed after it: a generation still running at
  // teardown keeps a server to talk to. The notebook id comes last because creating it needs the
  // service.
  FakeHttpServer fake;
  testing::TestService test;
  std::string notebook;
};

TEST_F(GuideRequestsTest, AGuideStreamsIsCheckedSavedAndOneOfItsCasesApplied) {
  const std::string revision = accept("p(x) = x^2 - c");
  fake.respond(three_pieces(kPlan.dump()));
  json args = start_args(revision);
  auto receipt = test.run("start_guide", args);
  ASSERT_TRUE(receipt) << receipt.error().message;
  const std::string guide = (*receipt)["requestId"].get<std::string>();
  const json complete = wait_for_kind(guide, "guideComplete");
  EXPECT_EQ(complete["status"], "complete");
  EXPECT_TRUE(complete["error"].is_null());

  // Numbers run through the whole guide, not per kind: the start is 0, the three pieces are 1 to 3
  // and the end is 4. A lost, doubled or reordered event breaks the comparison.
  std::vector<json> sequence;
  for (const json& event : events_of(guide)) sequence.push_back({event["kind"], event["sequence"]});
  EXPECT_EQ(sequence, (std::vector<json>{{"guideStarted", 0}, {"guideProgress", 1}, {"guideProgress", 2},
                                         {"guideProgress", 3}, {"guideComplete", 4}}));
  // The same command once more starts nothing.
  ASSERT_TRUE(test.run("start_guide", args));
  EXPECT_EQ(fake.requests().size(), 1u);
  // The model was told the plan's format, with the larger allowance.
  const json sent = json::parse(fake.requests()[0].body);
  EXPECT_EQ(sent["max_tokens"], 4096);
  EXPECT_EQ(sent["messages"][1]["role"], "system");

  const json stored = attempt(guide);
  EXPECT_EQ(stored["status"], "complete");
  EXPECT_EQ(stored["result"]["title"], "Roots of p");
  // The plan lists one case, case2, but its steps also name current, and the checked result holds
  // both.
  ASSERT_EQ(stored["result"]["cases"].size(), 2u);

  json apply = test.edit(notebook, {{"guideId", guide}, {"caseId", "case2"}, {"expectedMathRevisionId", revision}});
  auto applied = test.run("apply_guided_case", apply);
  ASSERT_TRUE(applied) << applied.error().message;
  auto view = test.run("open_notebook", {{"notebookId", notebook}});
  ASSERT_TRUE(view);
  EXPECT_EQ((*view)["mathRevision"]["parameter"], (json{{"denominator", "1"}, {"numerator", "2"}}));
  EXPECT_EQ((*view)["mathRevision"]["reason"], "guided_case");
  // The receipt again for the same command; the change is one undo step.
  auto replayed = test.run("apply_guided_case", apply);
  ASSERT_TRUE(replayed);
  // An equal receipt alone would not show that the replay left the notebook untouched. The single
  // undo does: had the replay added a second revision, one undo would not lead back to the
  // starting one.
  EXPECT_EQ(*replayed, *applied);
  ASSERT_TRUE(test.run("undo_edit", test.edit(notebook, json::object())));
  EXPECT_EQ(current_revision(), revision);

  // Once the mathematics moved on, the guide no longer applies.
  accept("p(x) = x^2 - 9");
  // The guide and its case are still stored and the expected revision still matches the guide, so
  // the refusal comes from the notebook's current mathematics having changed.
  testing::expect_command_error(
      test.run("apply_guided_case",
               test.edit(notebook, {{"guideId", guide}, {"caseId", "case2"}, {"expectedMathRevisionId", revision}})),
      "stale_guide", "This guide belongs to earlier mathematics. Return to the notebook to request a guide for the current state.");
}

TEST_F(GuideRequestsTest, HowAGuideEndsWhenItsAnswerIsMissingOrRefused) {
  const std::string revision = accept("p(x) = x^2 - c");
  // What one row sends and expects. An empty response stands for a service without a key, where no
  // request is queued. The status tells how the transfer ended and the error code what went wrong,
  // so the two can differ: a plan that arrives whole but fails its check is complete with an error
  // and no result.
  struct Case {
    const char* name;
    std::optional<FakeResponse> response;
    std::string status;
    std::string reason;
    std::string error_code;
  };
  // Valid JSON that lacks the other parts of a plan. Its 13 characters arrive as 4, 4 and 5, so
  // the refusal concerns the joined text and not a single piece.
  FakeResponse refused = three_pieces("{\"version\":1}");
  FakeResponse cut;
  cut.headers = {{"Content-Type", "text/event-stream"}};
  cut.chunks = {delta_event("{\"version\":"), delta_event("1"), delta_event("never sent")};
  // The server goes quiet after two of the three chunks, so the shortened 600 ms deadline ends the
  // guide with some text already received. That makes it incomplete, where the guide without a key
  // is failed.
  cut.stall_after = 2;
  const std::vector<Case> cases{
      {"no key", std::nullopt, "failed", "not_configured", "tutor_unavailable"},
      {"a refused plan", refused, "complete", "stop", "invalid_guide_format"},
      {"a timeout after text", cut, "incomplete", "network_error", "timeout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.response) {
      // The key is set again for each answer because the first row removes it from the shared
      // service.
      test.service->providers.deepseek_key = "sk-guide-DISTINCT-3301";
      test.service->providers.chat_deadline = milliseconds(600);
      fake.respond(*c.response);
    } else {
      test.service->providers.deepseek_key.reset();
    }
    const std::string guide = start(revision);
    const json complete = wait_for_kind(guide, "guideComplete");
    EXPECT_EQ(complete["status"], c.status);
    EXPECT_EQ(complete["error"]["code"], c.error_code);
    const json stored = attempt(guide);
    EXPECT_EQ(stored["status"], c.status);
    EXPECT_EQ(stored["terminalReason"], c.reason);
    EXPECT_TRUE(stored["result"].is_null());
  }
}

TEST_F(GuideRequestsTest, AGenerationThatStopsByAnExceptionEndsFailedAndANewGuideCanStart) {
  const std::string revision = accept("p(x) = x^2 - c");
  // The event sink never fails in the program; one that throws at the first
  // piece makes the generation stop by an exception halfway.
  const EventSink events = test.service->events;
  // Shared, so that copies of the sink see one flag. The exchange lets just the first piece throw;
  // the closing event and the whole second guide then pass through the same sink.
  auto thrown = std::make_shared<std::atomic<bool>>(false);
  test.service->events = EventSink([events, thrown](const json& event) {
    if (event["kind"] == "guideProgress" && !thrown->exchange(true)) throw std::runtime_error("the window is gone");
    events(event);
  });
  const std::string text = kPlan.dump();
  fake.respond(three_pieces(text, milliseconds(50)));
  const std::string stopped = start(revision);
  const json ended = wait_for_kind(stopped, "guideComplete");
  EXPECT_EQ(ended["status"], "failed");
  EXPECT_EQ(ended["error"]["code"], "computation_error");
  // The start took 0 and the piece whose event threw took 1, although that event was never passed
  // on. The end therefore carries 2, and a reader sees a gap instead of a reused number.
  EXPECT_EQ(ended["sequence"], 2);
  const json stored = attempt(stopped);
  EXPECT_EQ(stored["status"], "failed");
  // The text is kept before its event goes out, so the piece whose event threw is still stored.
  // The 50 ms pause keeps the second piece from arriving along with it.
  EXPECT_EQ(stored["rawResponse"], text.substr(0, text.size() / 3));

  fake.respond(three_pieces(text));
  const std::string next = start(revision);
  EXPECT_EQ(wait_for_kind(next, "guideComplete")["status"], "complete");
  EXPECT_EQ(attempt(next)["result"]["title"], "Roots of p");
}

TEST_F(GuideRequestsTest, AnOutcomeTheStoreCannotTakeIsHeldAndSavedOnRequest) {
  const std::string revision = accept("p(x) = x^2 - c");
  fake.respond(three_pieces(kPlan.dump(), milliseconds(300)));
  const std::string guide = start(revision);
  // The store goes away before the answer ends.
  const auto until = std::chrono::steady_clock::now() + kEventWait;
  // Four events are the start and the three pieces. The end marker follows 300 ms after the last
  // piece, and the store has to be taken away inside that gap: any later and the outcome would
  // already be saved.
  while (events_of(guide).size() < 4 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(milliseconds(5));
  }
  std::optional<NotebookStore> closed;
  {
    // The lock lasts for this block only. Held any longer, it would block the generation's own
    // attempt to save, and the waiting event would not come.
    auto slot = test.service->store.lock();
    ASSERT_TRUE(slot);
    // A moved-from optional still counts as holding a value, so the reset that follows is what
    // makes the service see no open store.
    closed = std::move((*slot)->store);
    (*slot)->store.reset();
  }
  const json waiting = wait_for_kind(guide, "guideWaitingToSave");
  EXPECT_TRUE(waiting["error"].is_object());
  EXPECT_TRUE(service_has_unsaved_provider_results(*test.service));
  {
    auto slot = test.service->store.lock();
    ASSERT_TRUE(slot);
    (*slot)->store = std::move(closed);
  }
  // Having the store back does not save the outcome by itself: the activity still reports it as
  // waiting until the retry command is sent.
  auto activity = read_tutor_activity(*test.service);
  ASSERT_TRUE(activity);
  EXPECT_EQ((*activity)["status"], "waiting_to_save");
  EXPECT_EQ((*activity)["guideId"], guide);

  // A mismatched guide id is refused before the held outcome is touched, which the successful save
  // just below confirms.
  testing::expect_command_error(
      test.run("retry_guide_result_save", {{"requestId", guide}, {"guideId", "other"}, {"notebookId", notebook}}),
      "not_found", "The request does not belong to this guide.");
  auto saved = test.run("retry_guide_result_save", {{"requestId", guide}, {"guideId", guide}, {"notebookId", notebook}});
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ((*saved)["status"], "complete");
  EXPECT_EQ((*saved)["result"]["title"], "Roots of p");
  wait_for_kind(guide, "guideSaved");
  EXPECT_FALSE(service_has_unsaved_provider_results(*test.service));
  // The second save used the held answer: the model was asked once in all.
  EXPECT_EQ(fake.requests().size(), 1u);
}

TEST_F(GuideRequestsTest, AnAnswerPastItsLimitEndsTheGuideAndIsSavedAtOnce) {
  const std::string revision = accept("p(x) = x^2 - c");
  FakeResponse long_answer;
  long_answer.headers = {{"Content-Type", "text/event-stream"}};
  // Together the first two pieces are 70000 characters, over the limit, while the first alone is
  // under it. The third would end the answer normally, so a guide that read on would not report
  // response_limit.
  long_answer.chunks = {delta_event(std::string(40000, 'a')), delta_event(std::string(30000, 'b')),
                        delta_event("c", "\"stop\"") + "data: [DONE]\n\n"};
  fake.respond(long_answer);
  const std::string guide = start(revision);
  const json complete = wait_for_kind(guide, "guideComplete");
  EXPECT_EQ(complete["status"], "incomplete");
  EXPECT_EQ(complete["error"]["code"], "response_limit");
  const json stored = attempt(guide);
  EXPECT_EQ(stored["terminalReason"], "response_limit");
  // The piece that would cross the limit is dropped whole, not cut to fit, so the stored text ends
  // at the last piece that fitted.
  EXPECT_EQ(stored["rawResponse"], std::string(40000, 'a'));
  EXPECT_FALSE(service_has_unsaved_provider_results(*test.service));
}

TEST_F(GuideRequestsTest, TheCheckWaitsForAPermitAndStopsWhenTheGuideIsCanceled) {
  const std::string revision = accept("p(x) = x^2 - c");
  // Takes both computation permits, so the check of the finished answer has to wait. With one left
  // over, the guide would complete before the cancel below could reach it.
  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(first && second);
  fake.respond(three_pieces(kPlan.dump()));
  const std::string guide = start(revision);
  wait_for_kind(guide, "guideProgress");
  ASSERT_TRUE(fake.wait_for_requests(1, milliseconds(2000)));
  // Gives the rest of the stream time to arrive, so that the cancel meets the guide while it waits
  // for a permit and not while it is still reading.
  std::this_thread::sleep_for(milliseconds(300));
  ASSERT_TRUE(test.run("cancel_request", {{"requestId", guide}, {"notebookId", notebook}}));
  const json complete = wait_for_kind(guide, "guideComplete");
  EXPECT_EQ(complete["status"], "canceled");
  EXPECT_EQ(attempt(guide)["terminalReason"], "user_canceled");

  // A free permit lets a waiting check through.
  fake.respond(three_pieces(kPlan.dump()));
  const std::string again = start(revision);
  wait_for_kind(again, "guideProgress");
  std::this_thread::sleep_for(milliseconds(300));
  // One permit is enough: the second stays taken until the test ends, and the waiting check still
  // completes.
  first.reset();
  EXPECT_EQ(wait_for_kind(again, "guideComplete")["status"], "complete");
  EXPECT_FALSE(attempt(again)["result"].is_null());
}

TEST_F(GuideRequestsTest, AGuideNeedsMathematicsItsFamilyAndATrackedTask) {
  testing::expect_command_error(test.run("start_guide", start_args(std::nullopt)), "mathematics_required",
                                "Accept mathematics before requesting a guide.");
  const std::string revision = accept("p(x) = x^2 - c");
  json item = start_args(revision);
  // A proof goes to the logic family, which reads it from the notebook.
  item["payload"]["proofRef"] = {{"proofId", "p-1"}, {"versionId", "v-1"}};
  testing::expect_command_error(test.run("start_guide", item), "not_found",
                                "This record does not belong to the notebook.");
  {
    // Neither refusal above may leave an attempt behind. The guard sits in a block of its own
    // because the next command needs the store lock.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    EXPECT_EQ(store_query_value<std::int64_t>(guard->connection(), "SELECT count(*) FROM guide_attempts").value(), 0);
  }

  // A request that cannot be tracked is ended at once, not left pending.
  test.service->requests.mark_broken();
  testing::expect_command_error(test.run("start_guide", start_args(revision)), "request_unavailable",
                                "Request tracking is unavailable.");
  // group_concat joins the status of every row, so the plain word also shows that there is one
  // request: a second row would give a list with a comma.
  auto guard = lock_notebook_store(*test.service);
  EXPECT_EQ(store_query_value<std::string>(guard->connection(), "SELECT group_concat(status) FROM requests").value(),
            "failed");
}

TEST_F(GuideRequestsTest, ARetryAsksAgainForTheSameMathematicsAndAGuideNoTaskCarriesCanBeStopped) {
  const std::string revision = accept("p(x) = x^2 - c");
  // Without a key the first guide ends before anything is sent, which is why the request read
  // below as number 0 is the retry's.
  test.service->providers.deepseek_key.reset();
  const std::string first = start(revision);
  wait_for_kind(first, "guideComplete");
  test.service->providers.deepseek_key = "sk-guide-DISTINCT-3301";
  FakeResponse stalled;
  // The server takes the request but sends no response head, which keeps the retried guide pending
  // while its tracking entry is removed.
  stalled.no_head = true;
  fake.respond(stalled);
  auto retried = test.run("retry_guide", test.edit(notebook, {{"guideId", first}}));
  ASSERT_TRUE(retried) << retried.error().message;
  const std::string second = (*retried)["requestId"].get<std::string>();
  ASSERT_TRUE(fake.wait_for_requests(1, milliseconds(2000)));
  const json sent = json::parse(fake.requests()[0].body);
  EXPECT_NE(sent["messages"][0]["content"].get<std::string>().find(revision), std::string::npos);
  EXPECT_EQ(attempt(second)["anchor"], attempt(first)["anchor"]);

  // Without its tracking entry (as when its task is gone) the guide would
  // stay pending for good; stopping it ends it. The entry's signal is kept
  // here only to let the task end before the test does.
  RequestMap::node_type entry;
  {
    // Extracting moves the entry out of the map without destroying it, so its stop signal still
    // works. The tracking lock is released with the block, before cancel_request runs.
    auto requests = lock_request_tracking(*test.service);
    ASSERT_TRUE(requests);
    entry = (*requests)->extract(second);
  }
  auto stopped = test.run("cancel_request", {{"requestId", second}, {"notebookId", notebook}});
  ASSERT_TRUE(stopped) << stopped.error().message;
  // Read straight after the receipt, with no event awaited: with no task tracked, the command
  // itself has to store the ending.
  EXPECT_EQ(attempt(second)["status"], "canceled");
  EXPECT_EQ(attempt(second)["terminalReason"], "user_canceled");
  wait_for_kind(second, "requestCanceled");
  entry.mapped().cancel.request_stop();
  wait_for_kind(second, "guideComplete");
}

// Each profile's guide reaches the branch of its own: a failed guide on the
// current mathematics, its anchor rewritten to name each profile in turn
// over an empty snapshot, is refused with the first words of that branch.
TEST_F(GuideRequestsTest, EachProfileAppliesItsCasesThroughItsOwnBranch) {
  const std::string revision = accept("p(x) = x^2 - c");
  test.service->providers.deepseek_key.reset();
  const std::string guide = start(revision);
  wait_for_kind(guide, "guideComplete");
  json stored;
  {
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    stored = json::parse(
        store_query_value<std::string>(guard->connection(), "SELECT data FROM guide_attempts WHERE id=?1", {guide})
            .value());
  }
  const char* kEarlierMathematics =
      "This guide belongs to earlier mathematics. Return to the notebook to request a guide for the current state.";
  const char* kInvalid = "The notebook command or stored record is invalid.";
  // The first refusal expected from a profile's branch. A profile that fell through to the current
  // mathematics would give the polynomial row's stale message instead.
  struct Branch {
    const char* profile;
    const char* code;
    const char* message;
  };
  const Branch branches[] = {
      {"finite-data-v1", "stale_guide", "Choose the captured Data guide."},
      {"finite-probability-v1", "invalid_data", kInvalid},
      {"finite-counting-v1", "invalid_data", kInvalid},
      {"integer-number-theory-v1", "invalid_data", kInvalid},
      {"rational-sequences-v1", "invalid_data", kInvalid},
      {"real-functions-v1", "review_required", "Review and confirm the proposed case."},
      {"euclidean-plane-v1", "review_required", "Review and confirm the proposed case."},
      {"connected-algebra-v1", "invalid_data", kInvalid},
      {"logic-classical-v1", "invalid_data", kInvalid},
      {"scalar-algebra-v1", "invalid_data", kInvalid},
      {"polynomial-guide-v1", "stale_guide", kEarlierMathematics},
  };
  for (const Branch& branch : branches) {
    SCOPED_TRACE(branch.profile);
    // The whole anchor is replaced in each round, so nothing of the previous profile remains. Its
    // revision m matches the one the command expects but is not the notebook's, which is what
    // makes the polynomial row stale.
    stored["anchor"] = {{"profile", {{"id", branch.profile}, {"version", 1}}},
                        {"mathRevisionId", "m"},
                        {"sourceOrigin", nullptr},
                        {"sourceRevisionId", "s"},
                        {"snapshot", json::object()}};
    {
      // Writes the record straight into the table, and lets go of the store before the command
      // needs it.
      auto guard = lock_notebook_store(*test.service);
      ASSERT_TRUE(guard);
      ASSERT_TRUE(store_execute(guard->connection(), "UPDATE guide_attempts SET data=?1 WHERE id=?2",
                                {core::print_json_value(stored), guide}));
    }
    testing::expect_command_error(
        test.run("apply_guided_case",
                 test.edit(notebook, {{"guideId", guide}, {"caseId", "case2"}, {"expectedMathRevisionId", "m"}})),
        branch.code, branch.message);
  }
}

// A profile added to the capture list without a branch of its own fails here, and the message
// names it.
TEST(GuidedCases, EveryCapturedFamilyHasABranchOfItsOwn) {
  // A guide captured on an item names no math revision: taken as a revision
  // of the current mathematics, its case could only be refused as stale.
  for (const std::string_view profile : guide_capture_profiles()) {
    EXPECT_TRUE(has_guided_case_branch(profile)) << profile;
  }
  // The counterexample: polynomial guides are the ones whose case becomes a revision of the
  // current mathematics, so an answer of true for all profiles would not pass.
  EXPECT_FALSE(has_guided_case_branch("polynomial-guide-v1"));
}

}  // namespace
}  // namespace kelvra::app::guide_requests_test
