/*
 * Drives the tutor, continuation, recognition and cancel commands through a test service whose
 * providers point at a loopback HTTP server. A request leaves three traces to check: events,
 * stored rows and the bodies the server received. The receipt comes back while the worker still
 * runs, so a test queues the server's answer first and then waits for an event or for the worker's
 * end before it reads results. The first fixture mostly asks with plain text; the geometry,
 * probability, counting and data fixtures save a draft that names a context and ask by its version
 * id.
 */
#include "app/commands/tutor_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/ink_json.h"
#include "app/store/requests.h"
#include "app/testing/fake_http_server.h"
#include "app/service/computation.h"
#include "app/store/document_change.h"
#include "app/testing/counting_items.h"
#include "app/testing/data_documents.h"
#include "app/testing/stored_data_documents.h"
#include "app/testing/geometry_store_notebook.h"
#include "app/testing/probability_trial_runs.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "app/testing/workspace_service_notebook.h"
#include "core/counting/specification_json.h"
#include "core/data/cells.h"
#include "core/json/format.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app::tutor_requests_test {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using testing::FakeHttpServer;
using testing::FakeResponse;

// The three values differ so that a search through a file, an event or a request body tells
// exactly which key turned up there.
constexpr std::string_view kDeepSeekKey = "sk-deepseek-DISTINCT-9913";
constexpr std::string_view kMyScriptKey = "myscript-app-DISTINCT-5521";
constexpr std::string_view kMyScriptHmac = "myscript-hmac-DISTINCT-7730";
// Longer than the 3000 ms chat deadline the fixtures set, so a chat that hangs can reach its own
// end before a wait gives up.
constexpr milliseconds kEventWait{5000};

// Both arguments are pasted in as they are. The content must therefore already be valid inside a
// JSON string, and finish is raw JSON: the default gives null, while a reason has to bring its own
// quotes, as in "\"stop\"".
std::string delta_event(std::string_view content, std::string_view finish = "null") {
  return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" + std::string(content) +
         "\"},\"finish_reason\":" + std::string(finish) + "}]}\n\n";
}

// The event stream of an answer, ended by the end marker.
FakeResponse chat_answer(std::vector<std::string> chunks) {
  // The marker goes after the caller's chunks, so chat_answer({a, b}) sends three chunks. A count
  // of chunks, such as stall_after, starts at the caller's first one.
  chunks.push_back("data: [DONE]\n\n");
  FakeResponse response;
  // The x-request-id value comes back as providerRequestId in the stored metadata, which the
  // streaming test compares.
  response.headers = {{"Content-Type", "text/event-stream"}, {"x-request-id", "chat-req-1"}};
  response.chunks = std::move(chunks);
  return response;
}

// A recognition answer is the bare LaTeX in a single chunk, with no event framing and no end
// marker.
FakeResponse latex_answer(std::string latex) {
  FakeResponse response;
  response.headers = {{"Content-Type", "application/x-latex"}, {"x-request-id", "ink-req-1"}};
  response.chunks = {std::move(latex)};
  return response;
}

// One service with one notebook and all provider keys set. A test that needs a missing key or
// broken tracking changes the service itself before it sends its command.
class TutorRequestsTest : public ::testing::Test {
 protected:
  TutorRequestsTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(3000);
    settings.deepseek_key = std::string(kDeepSeekKey);
    settings.myscript_application_key = std::string(kMyScriptKey);
    settings.myscript_hmac_key = std::string(kMyScriptHmac);
    // The settings are in place before any command runs, so the first request already goes to the
    // loopback server.
    test.service->providers = std::move(settings);
    notebook = test.create_notebook();
  }

  // Answers the id of the accepted mathematics revision, which tests compare with mathRevisionId
  // in events and mathematicalRevisionId in contexts.
  std::string accept(const std::string& expression) { return test.accept(notebook, expression); }

  // Adds one pen stroke of two samples and makes it the active one. Recognition reads the active
  // strokes, so the edit has to name "s1" in activeStrokeIds as well as add it.
  void write_ink() {
    const Stroke stroke{"s1", Surface{100.0, 50.0}, "pen", {Sample{1.0, 2.0, 0.0, 0.5}, Sample{3.0, 4.0, 8.0, 0.5}}};
    auto written = test.run("apply_ink_edit", test.edit(notebook, {{"addStroke", core::write_json_value(stroke)},
                                                                   {"activeStrokeIds", json::array({"s1"})}}));
    // A fatal assertion leaves this helper only. The calling test goes on, and its later checks
    // fail too.
    ASSERT_TRUE(written) << written.error().message;
  }

  // Runs a command and answers the request id of its receipt.
  std::string start(const std::string& name, json args) {
    auto receipt = test.run(name, std::move(args));
    EXPECT_TRUE(receipt) << (receipt ? "" : receipt.error().message);
    // A refused command yields an empty id besides the recorded failure, so the helper does not
    // look for requestId in a receipt that is not there.
    return receipt ? (*receipt)["requestId"].get<std::string>() : std::string();
  }

  // Sends the question's text in the command itself, without a saved draft. Tests about a recorded
  // context go through saved_question instead.
  std::string ask(const std::string& question) { return start("ask_tutor", test.edit(notebook, {{"question", question}})); }

  std::vector<json> events_of(const std::string& request_id) { return test.events_of(request_id); }

  // Keeps the order in which the events were recorded, so comparing the whole vector checks order,
  // number and absence of extra events at once.
  std::vector<std::string> kinds_of(const std::string& request_id) {
    std::vector<std::string> kinds;
    for (const json& event : events_of(request_id)) kinds.push_back(event["kind"].get<std::string>());
    return kinds;
  }

  // Waits until the request has left the tracking table, which its worker
  // does last.
  void wait_for_worker(const std::string& request_id) {
    // Polls every 10 ms for at most 5 seconds. The deadline uses the steady clock, so a change of
    // the system time cannot shorten or stretch it.
    const auto until = std::chrono::steady_clock::now() + kEventWait;
    while (std::chrono::steady_clock::now() < until) {
      {
        // The inner block releases the tracking lock before the sleep. Held across it, the lock
        // would keep the worker from removing its own entry, which is the very thing awaited here.
        auto requests = lock_request_tracking(*test.service);
        if (requests && !(*requests)->contains(request_id)) return;
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    // A timeout is recorded as a failure but does not stop the test, so the checks that follow
    // still show how far the request got.
    ADD_FAILURE() << "the worker of " << request_id << " did not end";
  }

  // Returns as soon as the event is seen, when the worker may still be running. Checks that no
  // further event follows need wait_for_worker.
  void wait_for_kind(const std::string& request_id, std::string_view kind) {
    test.wait_for_event(request_id, kind, kEventWait);
  }

  // How a request stands in the store. The metadata is JSON null when the column is NULL, and both
  // answer fields stay empty when the request has no tutor message, as with a recognition.
  struct Ended {
    std::string status;
    json metadata;
    std::string answer;
    std::string answer_status;
  };
  Ended ended(const std::string& request_id) {
    auto guard = lock_notebook_store(*test.service);
    // The function returns a value, where a fatal assertion is not allowed, so a store that cannot
    // be locked or read ends the test program.
    if (!guard) std::abort();
    // The metadata is read as an optional because the column may be NULL, while the status must be
    // there.
    auto row = store_query_row<std::string, std::optional<std::string>>(
        guard->connection(), "SELECT status,metadata FROM requests WHERE id=?1", {request_id});
    if (!row) std::abort();
    Ended out{std::get<0>(*row), std::get<1>(*row) ? json::parse(*std::get<1>(*row)) : json(nullptr), "", ""};
    auto message = store_query_row_if_any<std::string, std::string>(
        guard->connection(),
        "SELECT json_extract(data,'$.text'),json_extract(data,'$.status') FROM messages WHERE request_id=?1 AND "
        "json_extract(data,'$.role')='tutor'",
        {request_id});
    // There are two levels to test: the outer one says the query ran, the inner one that it found
    // a row. Without a row the empty strings set above remain.
    if (message && *message) std::tie(out.answer, out.answer_status) = **message;
    return out;
  }

  // Reads the context as it was stored with the request. What actually went out to the provider is
  // checked apart, through sent_body or carries.
  json stored_context(const std::string& request_id) {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) std::abort();
    return store_read_tutor_context(guard->connection(), request_id).value();
  }

  // The chat body the fake received for its `index`-th request: the system
  // message carries the context.
  std::string sent_body(std::size_t index) {
    // An index past the last request gives an empty body, so a search in it fails as an ordinary
    // expectation instead of reading out of range.
    auto requests = fake.requests();
    return index < requests.size() ? requests[index].body : std::string();
  }

  // Members are destroyed in reverse order, so the server declared first outlives the service that
  // sends requests to it. The notebook id is filled in by the constructor and needs both.
  FakeHttpServer fake;
  testing::TestService test;
  std::string notebook;
};

// Follows one answer from the receipt through the events to the stored row, then repeats the
// command, and finally looks for the provider key in what was left behind.
TEST_F(TutorRequestsTest, AnAnswerStreamsInIsStoredAndIsAnnouncedInOrderOnce) {
  const std::string revision = accept("p(x) = x^2 - 4");
  FakeResponse answer = chat_answer({delta_event("Hel"), delta_event("lo", "\"stop\"")});
  // The pause lets the two pieces arrive apart. The test expects one tutorDelta for each, "Hel"
  // and then "lo", which the store holds as "Hello".
  answer.delay_between_chunks = milliseconds(20);
  fake.respond(answer);

  // The arguments are kept because the same object is sent again below. That makes the second run
  // a repetition of this command and not a new question.
  json args = test.edit(notebook, {{"question", "Where are the roots?"}});
  auto receipt = test.run("ask_tutor", args);
  ASSERT_TRUE(receipt) << receipt.error().message;
  const std::string request = (*receipt)["requestId"].get<std::string>();
  wait_for_worker(request);

  EXPECT_EQ(kinds_of(request), (std::vector<std::string>{"tutorStarted", "tutorDelta", "tutorDelta", "tutorComplete"}));
  const auto events = events_of(request);
  EXPECT_EQ(events[0]["mathRevisionId"], revision);
  EXPECT_TRUE(events[0]["sourceRevisionId"].is_string());
  EXPECT_EQ(events[1]["delta"], "Hel");
  // The start event carries the revision ids and the deltas leave them out, so a reader of the
  // events has to remember them from the start.
  EXPECT_FALSE(events[1].contains("sourceRevisionId"));
  EXPECT_EQ(events[3]["status"], "complete");
  EXPECT_EQ(events[3]["terminalReason"], "stop");
  const Ended stored = ended(request);
  EXPECT_EQ(stored.status, "complete");
  EXPECT_EQ(stored.answer, "Hello");
  EXPECT_EQ(stored.metadata["providerRequestId"], "chat-req-1");
  EXPECT_EQ(stored.metadata["terminalReason"], "stop");
  // The model saw the accepted mathematics.
  EXPECT_NE(sent_body(0).find("x^2 - 4"), std::string::npos);

  // The same command once more is its receipt again, with no second request.
  auto again = test.run("ask_tutor", args);
  ASSERT_TRUE(again);
  EXPECT_EQ((*again)["requestId"], request);
  EXPECT_EQ(fake.requests().size(), 1u);
  EXPECT_EQ(kinds_of(request).size(), 4u);

  // The key reaches the provider only: not the store, not an event.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(test.folder.path())) {
    // Goes through every regular file under the service's folder as raw bytes, database and side
    // files alike, since a key could end up in any of them.
    if (!entry.is_regular_file()) continue;
    std::ifstream each(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(each), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes.find(kDeepSeekKey), std::string::npos) << entry.path();
  }
  // This reads the shared event list directly, not through events_of, so it takes the mutex
  // itself. It also covers events that belong to no request.
  std::lock_guard lock(test.events_mutex);
  for (const json& event : test.events) EXPECT_EQ(event.dump().find(kDeepSeekKey), std::string::npos);
}

// Asks three questions in a row, with no mathematics, with new mathematics and with the same
// mathematics again. The transition is always relative to the question before, so each answer must
// have ended before the next question is asked.
TEST_F(TutorRequestsTest, TheContextDescribesTheMathematicsAndWhatChangedSinceTheLastQuestion) {
  // Without accepted mathematics the fragment says so.
  fake.respond(chat_answer({delta_event("One.", "\"stop\"")}));
  const std::string first = ask("What can I do here?");
  wait_for_worker(first);
  json context = stored_context(first);
  EXPECT_EQ(context["fragment"], "polynomial-v1");
  // Before anything is accepted the revision is an explicit null and the state is "absent", so the
  // tutor is still given a well-formed context.
  EXPECT_TRUE(context["mathematicalRevisionId"].is_null());
  EXPECT_EQ(context["contextState"], "absent");

  const std::string revision = accept("p(x) = x^2 - 4");
  fake.respond(chat_answer({delta_event("Two.", "\"stop\"")}));
  const std::string second = ask("And now?");
  wait_for_worker(second);
  context = stored_context(second);
  EXPECT_EQ(context["mathematicalRevisionId"], revision);
  EXPECT_EQ(context["acceptedExpression"], "p(x) = x^2 - 4");
  EXPECT_EQ(context["contextState"], "available");
  EXPECT_FALSE(context["facts"].is_null());
  // The facts stand once, at the top of the context; the transition's description of the current
  // mathematics does not repeat them.
  EXPECT_FALSE(context["transition"]["current"].contains("facts"));
  // Nothing was evaluated before or now.
  EXPECT_EQ(context["transition"]["changedFields"], json::array({"revisionId", "expression", "parameter", "domain"}));

  // Asked again about the same mathematics, nothing changed.
  fake.respond(chat_answer({delta_event("Three.", "\"stop\"")}));
  const std::string third = ask("Once more?");
  wait_for_worker(third);
  // The third question compares the accepted revision with itself, so the list is present but
  // empty, not null.
  EXPECT_EQ(stored_context(third)["transition"]["changedFields"], json::array());
}

// Cuts a long answer at the length limit, then continues it and checks how much of the first
// answer is sent along.
TEST_F(TutorRequestsTest, AContinuationSendsTheEndOfTheCutAnswer) {
  // 30,000 characters, cut by the model's length limit.
  std::vector<std::string> chunks;
  // Each chunk is 999 letters and a bar, 1000 characters, and 30 of them make 30,000. The letter
  // changes from chunk to chunk, so a tail cut at the wrong place would not compare equal.
  for (int i = 0; i < 30; ++i) chunks.push_back(delta_event(std::string(999, 'a' + i % 26) + "|"));
  // The finish reason comes in a piece without text, so the stored answer stays at exactly 30,000
  // characters.
  chunks.push_back(delta_event("", "\"length\""));
  fake.respond(chat_answer(chunks));
  const std::string first = ask("Explain everything.");
  wait_for_worker(first);
  const Ended cut = ended(first);
  ASSERT_EQ(cut.status, "incomplete");
  // Fatal, because substr(6000) below throws when the answer is shorter than that.
  ASSERT_EQ(cut.answer.size(), 30000u);
  EXPECT_EQ(events_of(first).back()["terminalReason"], "length");

  std::string message_id;
  {
    auto guard = lock_notebook_store(*test.service);
    // A continuation names the tutor's message, not the request, so its id is looked up by request
    // and role. The question's own message belongs to another role and is filtered out.
    message_id = store_query_value<std::string>(guard->connection(),
                                                "SELECT id FROM messages WHERE request_id=?1 AND "
                                                "json_extract(data,'$.role')='tutor'",
                                                {first})
                     .value();
  }
  fake.respond(chat_answer({delta_event("The rest.", "\"stop\"")}));
  const std::string second = start("continue_tutor", test.edit(notebook, {{"messageId", message_id}}));
  wait_for_worker(second);
  const json context = stored_context(second);
  EXPECT_EQ(context["continuationOf"], message_id);
  // Of 30,000 characters the last 24,000 are sent: the text from position 6000 on, which starts
  // with the seventh chunk, the one made of the letter g.
  EXPECT_EQ(context["partialText"], cut.answer.substr(6000));
  EXPECT_EQ(ended(second).status, "complete");
}

// Cancels an answer that has stopped halfway. What had arrived is kept, and the cancel is
// announced once however often it is asked for.
TEST_F(TutorRequestsTest, CancelingEndsTheRequestOnceAndAnswersTheOpenView) {
  FakeResponse stalled = chat_answer({delta_event("Partly"), delta_event(" never sent")});
  // The server sends the first piece and then stalls, which leaves the request open for as long as
  // the test needs to cancel it.
  stalled.stall_after = 1;
  fake.respond(stalled);
  const std::string request = ask("A long question?");
  // Canceling before the first delta could end the request with no text, and the stored answer
  // would then not be "Partly".
  wait_for_kind(request, "tutorDelta");

  // The second notebook belongs to the same service, so the request id is known there. The refusal
  // is about ownership, and it must leave the request running for the cancel that follows.
  auto other = test.create_notebook("Other");
  testing::expect_command_error(test.run("cancel_request", {{"requestId", request}, {"notebookId", other}}),
                                "not_found", "This request does not belong to the notebook.");
  auto view = test.run("cancel_request", {{"requestId", request}, {"notebookId", notebook}});
  ASSERT_TRUE(view) << view.error().message;
  EXPECT_EQ((*view)["notebook"]["id"], notebook);
  // The command answers without waiting for the worker. Only once the worker has gone is it
  // certain that it adds no event after requestCanceled.
  wait_for_worker(request);

  const Ended stored = ended(request);
  EXPECT_EQ(stored.status, "canceled");
  EXPECT_EQ(stored.metadata["terminalReason"], "user_canceled");
  EXPECT_TRUE(stored.metadata["durationMs"].is_number_integer());
  EXPECT_EQ(stored.answer, "Partly");
  EXPECT_EQ(kinds_of(request), (std::vector<std::string>{"tutorStarted", "tutorDelta", "requestCanceled"}));

  // An ended request is left as it is.
  ASSERT_TRUE(test.run("cancel_request", {{"requestId", request}, {"notebookId", notebook}}));
  EXPECT_EQ(kinds_of(request).size(), 3u);
}

// Sends an answer that is too large for the store although the stream itself is in order, and
// checks that the recorded reason is the limit.
TEST_F(TutorRequestsTest, AnAnswerTheStoreRefusesEndsForThatReasonNotAsCanceled) {
  // Three-byte characters pass the store's byte limit well before the
  // stream's character limit.
  std::string piece;
  for (int i = 0; i < 1000; ++i) piece += "\xE2\x82\xAC";
  // Each piece holds 1000 characters in 3000 bytes. Fifty of them come to 50,000 characters but
  // 150,000 bytes, so counting bytes and counting characters lead to different results.
  std::vector<std::string> chunks(50, delta_event(piece));
  fake.respond(chat_answer(chunks));
  const std::string request = ask("Say a lot.");
  wait_for_worker(request);

  const Ended stored = ended(request);
  EXPECT_EQ(stored.status, "incomplete");
  EXPECT_EQ(stored.metadata["terminalReason"], "response_limit");
  EXPECT_EQ(stored.metadata["error"]["code"], "response_limit");
  const auto kinds = kinds_of(request);
  EXPECT_EQ(kinds.back(), "requestFailed");
  // The failure is announced exactly once, and no cancel event stands beside it although the
  // answer was broken off midway.
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "requestFailed"), 1);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "requestCanceled"), 0);
}

TEST_F(TutorRequestsTest, ARequestThatCannotBeTrackedDoesNotStayPending) {
  // Breaks the tracking before the command runs. The request is already recorded when its
  // registration fails, so the command has to end the row it has just written.
  test.service->requests.mark_broken();
  json args = test.edit(notebook, {{"question", "Anyone there?"}});
  testing::expect_command_error(test.run("ask_tutor", args), "request_unavailable", "Request tracking is unavailable.");
  auto guard = lock_notebook_store(*test.service);
  // group_concat joins the statuses of all rows with commas. Equality with "failed" therefore
  // proves there is exactly one request; a second one would give something like "failed,pending".
  auto statuses = store_query_value<std::string>(guard->connection(), "SELECT group_concat(status) FROM requests");
  EXPECT_EQ(statuses.value(), "failed");
}

// Covers a reading that arrives but does not parse, and then the same ink once more, which must be
// answered without the provider.
TEST_F(TutorRequestsTest, ARecognitionIsSavedWithTheReadingsComplaintAndReusedForTheSameInk) {
  write_ink();
  const std::string revision = accept("p(x) = x^2 - 4");
  // An unfinished fraction is a successful recognition with unusable mathematics: the request ends
  // as complete, and the complaint belongs to the candidate.
  fake.respond(latex_answer("\\frac{"));
  const std::string first = start("recognize_source", test.edit(notebook, json::object()));
  wait_for_worker(first);
  EXPECT_EQ(kinds_of(first), (std::vector<std::string>{"recognitionStarted", "recognitionComplete"}));
  EXPECT_EQ(events_of(first)[0]["mathRevisionId"], revision);
  EXPECT_EQ(ended(first).status, "complete");
  auto view = test.run("open_notebook", {{"notebookId", notebook}});
  ASSERT_TRUE(view);
  EXPECT_EQ((*view)["candidate"]["latex"], "\\frac{");
  EXPECT_EQ((*view)["candidate"]["status"], "invalid");
  EXPECT_TRUE((*view)["candidate"]["error"].is_string());
  // The signed body went out with the keys in headers only.
  const auto sent = fake.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body.find(kMyScriptHmac), std::string::npos);

  const std::string second = start("recognize_source", test.edit(notebook, json::object()));
  wait_for_worker(second);
  // Still the one request from before, so the second reading came from the earlier result for the
  // same strokes.
  EXPECT_EQ(fake.requests().size(), 1u);
  const Ended reused = ended(second);
  EXPECT_EQ(reused.status, "complete");
  // Compares the whole object, so an additional member fails as well. A reused reading has no
  // provider call behind it, hence zero duration and a null id.
  EXPECT_EQ(reused.metadata, (json{{"durationMs", 0}, {"providerRequestId", nullptr}}));
}

TEST_F(TutorRequestsTest, ARecognitionWithoutItsKeysFailsInKelvrasWords) {
  write_ink();
  // One of the two keys is enough to make recognition impossible. The command still gives its
  // receipt, and the failure arrives as the request's outcome.
  test.service->providers.myscript_hmac_key.reset();
  const std::string request = start("recognize_source", test.edit(notebook, json::object()));
  wait_for_worker(request);
  const Ended stored = ended(request);
  EXPECT_EQ(stored.status, "failed");
  EXPECT_EQ(stored.metadata["terminalReason"], "protocol_incomplete");
  EXPECT_EQ(stored.metadata["error"]["code"], "recognition_unavailable");
  const auto events = events_of(request);
  // Fatal, since the lines below index the second event.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]["kind"], "requestFailed");
  EXPECT_EQ(events[1]["error"]["message"],
            "Set the MyScript application and HMAC keys to interpret handwriting. You can type the expression now.");
  // The missing key is noticed before anything is sent, so the server has seen no request.
  EXPECT_TRUE(fake.requests().empty());
}

// Checking the reading needs a computation permit, but saving it does not: with none free, the
// LaTeX is kept and only its check is replaced by the busy message.
TEST_F(TutorRequestsTest, AReadingThatFindsNoPermitIsStillSavedWithTheBusySentence) {
  write_ink();
  fake.respond(latex_answer("x^2-4"));
  // The service has two permits and the test takes both. They are held by local variables, so they
  // stay taken until the test returns.
  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(first && second);
  const std::string request = start("recognize_source", test.edit(notebook, json::object()));
  wait_for_kind(request, "recognitionComplete");
  auto view = test.run("open_notebook", {{"notebookId", notebook}});
  ASSERT_TRUE(view);
  EXPECT_EQ((*view)["candidate"]["latex"], "x^2-4");
  EXPECT_EQ((*view)["candidate"]["error"], "Mathematical review is busy. Your input remains available.");
}

// Saves a question draft about `context` and answers the ask_tutor
// payload of its question (null when the save is refused).
json saved_question(testing::TestService& test, const std::string& notebook_id, const json& context) {
  auto saved =
      test.run("save_question_draft", test.edit(notebook_id, {{"text", "What is this?"}, {"context", context}}));
  EXPECT_TRUE(saved) << saved.error().message;
  if (!saved) return nullptr;
  return {{"questionDraftVersionId", (*saved)["changes"]["questionDraft"]["id"]}, {"mathRevisionId", nullptr}};
}

// Asks the question of a draft about `context` and waits for the answer:
// what the tutor was told, and the chat body the fake received.
std::pair<json, std::string> ask_question_about(testing::TestService& test, FakeHttpServer& fake,
                                                const std::string& notebook_id, const json& context) {
  // The answer is queued before the question is asked, because the worker may reach the server as
  // soon as the command has run.
  fake.respond(chat_answer({delta_event("Seen.", "\"stop\"")}));
  const json payload = saved_question(test, notebook_id, context);
  if (payload.is_null()) return {};
  auto receipt = test.run("ask_tutor", test.edit(notebook_id, payload));
  EXPECT_TRUE(receipt) << receipt.error().message;
  if (!receipt) return {};
  const std::string request = (*receipt)["requestId"].get<std::string>();
  // The context and the body are read only after completion, when the chat body has certainly been
  // sent.
  EXPECT_EQ(test.wait_for_event(request, "tutorComplete")["status"], "complete");
  auto guard = lock_notebook_store(*test.service);
  if (!guard) return {};
  json told = store_read_tutor_context(guard->connection(), request).value();
  const auto sent = fake.requests();
  // Takes the latest body, which is the right one because questions are asked one at a time. With
  // no request at all the body is empty, and carries answers false for it.
  return {std::move(told), sent.empty() ? std::string() : sent.back().body};
}

// The system message of a chat body ends with the context it was told.
bool carries(const std::string& body, const json& context) {
  if (body.empty()) return false;
  const json sent = json::parse(body);
  const std::string system = sent["messages"][0]["content"].get<std::string>();
  const std::string text = core::print_json_value(context);
  // The length is tested first because the subtraction is unsigned and would wrap for a shorter
  // message. With 100 characters of message and 40 of context, the 40 from position 60 are
  // compared. The comparison is exact, so member order and spacing count too.
  return system.size() >= text.size() && system.compare(system.size() - text.size(), text.size(), text) == 0;
}

// A notebook with the circle and line and f(x) = x^2 - 1 accepted through
// the service, as the geometry and functions workspaces accept them.
class TutorGeometryQuestionsTest : public ::testing::Test {
 protected:
  TutorGeometryQuestionsTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(3000);
    settings.deepseek_key = std::string(kDeepSeekKey);
    // Only the chat key is set, as these tests recognise no handwriting.
    test().service->providers = std::move(settings);
    notebook.accept_circle_and_line();
    notebook.accept_x_squared_minus_one();
  }

  testing::TestService& test() { return notebook.test; }

  // The label of an object item's meaning, null for anything else.
  static json label_of(const json& meaning) {
    return core::json_member_or_null(core::json_member_or_null(meaning, "payload"), "label");
  }

  // The pointer leads into the given state, so the caller has to keep that state alive while using
  // it; null means no item has the label. Items without a meaning are skipped.
  const Item* item_labelled(const MathDocumentState& state, const std::string& label) {
    for (const Item& item : state.items) {
      if (item.meaning && label_of(*item.meaning) == label) return &item;
    }
    return nullptr;
  }

  std::pair<json, std::string> ask_about(const json& context) {
    return ask_question_about(test(), fake, notebook.id, context);
  }

  // Declared before the notebook, whose service therefore goes away first and does not outlast its
  // server.
  FakeHttpServer fake;
  testing::GeometryStoreNotebook notebook;
};

TEST_F(TutorGeometryQuestionsTest, AQuestionAboutAPointCarriesThePointInItsConstruction) {
  const json construction = notebook.construction_ref();
  const MathDocumentState state = notebook.load();
  const Item* point = item_labelled(state, "P");
  ASSERT_NE(point, nullptr);
  // A reference pairs the item's lasting id with the id of one version of it. The version id is
  // the field called id, not item_id.
  const json point_ref = {{"itemId", point->item_id}, {"versionId", point->id}};
  const json context = {{"kind", "geometryObject"}, {"constructionRef", construction}, {"itemRef", point_ref}};

  auto [told, body] = ask_about(context);
  EXPECT_EQ(told["questionContext"], context);
  json facts = told["facts"];
  EXPECT_EQ(facts["request"]["objectRef"], point_ref);
  EXPECT_EQ(facts["construction"]["id"], construction["versionId"]);
  EXPECT_EQ(facts["construction"]["title"], "Circle and line");
  // A question about a geometry object describes the construction and its members, so there is no
  // single item. Indexing a non-const json also gives null for an absent member, so either form
  // passes.
  EXPECT_TRUE(facts["item"].is_null());
  std::vector<std::string> labels;
  for (const json& member : facts["members"]) {
    const json label = label_of(core::json_member_or_null(member, "meaning"));
    // Members without a label give null and are left out, so only labelled objects are searched
    // for "P".
    if (label.is_string()) labels.push_back(label.get<std::string>());
  }
  EXPECT_NE(std::ranges::find(labels, "P"), labels.end()) << facts["members"].dump();
  EXPECT_TRUE(carries(body, told)) << body;
}

TEST_F(TutorGeometryQuestionsTest, AQuestionAboutAFunctionItemCarriesTheFunctionInItsGroup) {
  const json function = notebook.function_item_ref();
  ASSERT_TRUE(function.is_object());
  std::optional<std::string> context_version;
  for (const Item& item : notebook.load().items) {
    if (item.id == function["versionId"]) context_version = item.context_version_id;
  }
  json context = {{"kind", "item"}, {"itemRef", function}};
  // The member is added only when the item has a recorded context; otherwise the question is asked
  // without it.
  if (context_version) context["contextVersionId"] = *context_version;

  auto [told, body] = ask_about(context);
  json facts = told["facts"];
  EXPECT_EQ(facts["request"]["item"], function);
  EXPECT_EQ(facts["item"]["id"], function["versionId"]);
  EXPECT_EQ(facts["item"]["meaning"]["family"], (json{{"id", "scalar-v1"}, {"version", 3}}));
  EXPECT_EQ(facts["contextVersionId"], facts["scope"]["contextVersionId"]);
  EXPECT_TRUE(carries(body, told)) << body;
}

// The draft keeps what it names once the construction and the item are
// found; whether the object is one of the construction's is the facts'
// concern, so the question is refused when it is asked.
TEST_F(TutorGeometryQuestionsTest, AnObjectOutsideTheConstructionIsRefused) {
  const json context = {{"kind", "geometryObject"},
                        {"constructionRef", notebook.construction_ref()},
                        {"itemRef", notebook.function_item_ref()}};
  const json payload = saved_question(test(), notebook.id, context);
  ASSERT_FALSE(payload.is_null());
  testing::expect_command_error(test().run("ask_tutor", test().edit(notebook.id, payload)), "invalid_request",
                                "Choose an object in this recorded construction.");
  // The refusal comes before a chat is started, so the server stays untouched.
  EXPECT_TRUE(fake.requests().empty());
}

// A probability item (the die, with five saved trials) and a counting item
// (choose 3 of 5) accepted in notebooks of one service, asked about through
// the commands the window sends.
class TutorDomainQuestionsTest : public ::testing::Test {
 protected:
  // Both notebooks live in the counting notebook's service, so setting its providers once serves
  // the die's questions too.
  TutorDomainQuestionsTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.chat_deadline = milliseconds(3000);
    settings.deepseek_key = std::string(kDeepSeekKey);
    counting.test.service->providers = std::move(settings);
  }

  testing::TestService& test() { return counting.test; }

  std::pair<json, std::string> ask(const std::string& notebook_id, const json& context) {
    return ask_question_about(test(), fake, notebook_id, context);
  }

  json die_selection(const json& selection) const {
    return {{"kind", "probabilitySelection"},
            {"itemRef", core::write_json_value(die.item)},
            {"contextId", die.context_id},
            {"selection", selection}};
  }

  // The accepted counting item's reference and recorded context.
  std::pair<json, std::string> accepted_counting() {
    // Accepting gives the item's reference but not its context, so the context id is read back
    // from the accepted version.
    const json item = counting.accept_through(
        "accept_counting",
        {{"specification", core::wire_write_counting_specification_value(testing::choose_group_specification())},
         {"bindings", json::array({testing::CountingItemsBuilder::local("k", "3")})},
         {"text", "Choose 3 of 5"},
         {"baseDocumentId", nullptr}});
    auto read = test().run("read_math_item", {{"notebookId", counting.id}, {"versionId", item["versionId"]}});
    EXPECT_TRUE(read) << read.error().message;
    // An empty context id stands for a failed read; the tests check for it before they build a
    // question on it.
    return {item, read ? (*read)["context"]["id"].get<std::string>() : std::string()};
  }

  FakeHttpServer fake;
  // The order matters: the die notebook is added to the counting notebook's service, which must
  // exist by then.
  testing::WorkspaceServiceNotebook counting;
  testing::TrialDieNotebook die = testing::add_trial_die_notebook(counting.test);
};

TEST_F(TutorDomainQuestionsTest, AProbabilitySelectionTellsTheCompanionItsRunItsInputOrTheWholeItem) {
  // The run has to be finished and saved first, because a draft that names an unknown run is
  // refused.
  const json run = testing::finished_die_run(test(), die, testing::die_trial_recipe(5));
  ASSERT_TRUE(run.is_object());
  const json trial = {{"kind", "trial"}, {"runId", run["id"]}};
  auto [told, body] = ask(die.notebook_id, die_selection(trial));
  EXPECT_EQ(told["questionContext"], die_selection(trial));
  EXPECT_EQ(told["facts"]["interpretationState"], "accepted-probability");
  EXPECT_EQ(told["facts"]["selection"], trial);
  EXPECT_EQ(told["facts"]["selectedRun"]["id"], run["id"]);
  EXPECT_EQ(told["facts"]["modelResults"].size(), 2U) << told["facts"].dump();
  EXPECT_TRUE(carries(body, told)) << body;

  const json input = {{"kind", "input"}, {"inputId", "v3"}};
  // Assigns to the names bound above, so told and body now describe the second question.
  std::tie(told, body) = ask(die.notebook_id, die_selection(input));
  EXPECT_EQ(told["facts"]["selectedResult"], (json{{"status", "exact"}, {"value", "3"}}));
  // An input has its own result and no run, so the member is absent altogether and not null.
  EXPECT_FALSE(told["facts"].contains("selectedRun"));

  // A question about the whole item calls its context contextVersionId, where a selection calls it
  // contextId.
  const json whole = {{"kind", "item"}, {"itemRef", core::write_json_value(die.item)}, {"contextVersionId", die.context_id}};
  std::tie(told, body) = ask(die.notebook_id, whole);
  EXPECT_EQ(told["facts"]["interpretationState"], "accepted-probability");
  EXPECT_FALSE(told["facts"].contains("selection"));
  EXPECT_TRUE(told["facts"]["specification"].is_object());
  EXPECT_TRUE(carries(body, told)) << body;
}

TEST_F(TutorDomainQuestionsTest, ACountingSelectionTellsTheCompanionItsParameterOrResult) {
  const auto [item, context_id] = accepted_counting();
  ASSERT_FALSE(context_id.empty());
  // The result path is a JSON pointer into the operation's result. Choosing 3 of 5 gives 5·4·3 /
  // (3·2·1) = 10, and "/value" picks out the string "10".
  const json selection = {{"kind", "operation"}, {"arguments", {{"operation", "counting_count"}}}, {"resultPath", "/value"}};
  const json context = {{"kind", "countingSelection"}, {"itemRef", item}, {"contextId", context_id}, {"selection", selection}};
  auto [told, body] = ask(counting.id, context);
  EXPECT_EQ(told["facts"]["interpretationState"], "accepted-counting");
  EXPECT_EQ(told["facts"]["selectedResult"], "10");
  EXPECT_EQ(told["facts"]["operationResult"]["value"], "10");
  EXPECT_TRUE(carries(body, told)) << body;

  json parameter = context;
  // Selects the parameter instead of a result. The acceptance bound k to 3, and that binding is
  // what comes back.
  parameter["selection"] = {{"kind", "parameter"}, {"parameterId", "k"}};
  std::tie(told, body) = ask(counting.id, parameter);
  EXPECT_EQ(told["facts"]["selectedResult"]["value"], "3") << told["facts"].dump();
}

// What the question names is checked when the draft is saved; what it
// selects, when the facts are built.
TEST_F(TutorDomainQuestionsTest, AQuestionOutsideItsRecordedContextOrItsItemIsRefused) {
  const auto [item, context_id] = accepted_counting();
  const json input = {{"kind", "input"}, {"inputId", "v1"}};
  json elsewhere = die_selection(input);
  // A context that exists in the service but belongs to the counting item. The id is valid in
  // itself, so what is refused is the mismatch.
  elsewhere["contextId"] = context_id;
  const struct {
    const char* name;
    std::string notebook_id;
    json context;
    const char* code;
    const char* message;
  } at_save[] = {
      {"a probability selection in another context", die.notebook_id, elsewhere, "invalid_request",
       "This question does not match the probability's recorded context."},
      {"a counting selection in another context", counting.id,
       {{"kind", "countingSelection"}, {"itemRef", item}, {"contextId", die.context_id},
        {"selection", {{"kind", "parameter"}, {"parameterId", "k"}}}},
       "invalid_request", "This question does not match the counting's recorded context."},
      {"a trial of no saved run", die.notebook_id, die_selection({{"kind", "trial"}, {"runId", "nowhere"}}),
       "not_found", "This record does not belong to the notebook."},
  };
  for (const auto& c : at_save) {
    // Names the table row in a failure message, since the rows share one assertion.
    SCOPED_TRACE(c.name);
    testing::expect_command_error(
        test().run("save_question_draft", test().edit(c.notebook_id, {{"text", "Why?"}, {"context", c.context}})),
        c.code, c.message);
  }

  // The draft is accepted although the die has no input "w9": saving looks at the item and its
  // context, and the input is looked up only when the question is asked.
  const json payload = saved_question(test(), die.notebook_id, die_selection({{"kind", "input"}, {"inputId", "w9"}}));
  ASSERT_FALSE(payload.is_null());
  testing::expect_command_error(test().run("ask_tutor", test().edit(die.notebook_id, payload)), "invalid_request",
                                "Choose an input of this item.");
  EXPECT_TRUE(fake.requests().empty());
}

// The facts are built on a blocking thread under a computation permit: a
// draft is saved while both permits are held, and the question waits for
// one for up to two seconds before it is refused as busy.
TEST_F(TutorDomainQuestionsTest, FactsWaitForAComputationPermitAndAreBusyWithoutOne) {
  auto held = test().service->computation_permits->try_acquire();
  auto other = test().service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  // Saving a draft takes no permit, so it succeeds while the test holds both.
  const json payload = saved_question(test(), die.notebook_id, die_selection({{"kind", "input"}, {"inputId", "v2"}}));
  ASSERT_FALSE(payload.is_null());
  const auto started = std::chrono::steady_clock::now();
  testing::expect_command_error(test().run("ask_tutor", test().edit(die.notebook_id, payload)), "computation_busy",
                                "Mathematical review is busy. Your input remains available.");
  // The refusal must come after the wait and not at once. The 50 ms give the timing some room:
  // with an allowance of two seconds, anything from 1950 ms on passes.
  EXPECT_GE(std::chrono::steady_clock::now() - started, kPermitWaitAllowance - milliseconds(50));
  EXPECT_TRUE(fake.requests().empty());

  // A permit freed while the question waits is taken.
  fake.respond(chat_answer({delta_event("Seen.", "\"stop\"")}));
  // Frees one permit after 200 ms, well within the allowance, while the other stays held, so a
  // single free permit has to be enough. The same payload is sent again, as the refused question
  // left its draft usable.
  std::thread release([&held] {
    std::this_thread::sleep_for(milliseconds(200));
    held.reset();
  });
  auto receipt = test().run("ask_tutor", test().edit(die.notebook_id, payload));
  // Joined before the assertion, because leaving the test with a joinable thread would terminate
  // the program.
  release.join();
  ASSERT_TRUE(receipt) << receipt.error().message;
  EXPECT_EQ(test().wait_for_event((*receipt)["requestId"].get<std::string>(), "tutorComplete")["status"], "complete");
}

// A notebook of a service whose current document holds the "Pets" data
// item "d", its observations repeated `copies` times in chunks of 500
// rows, stored as one change.
class TutorDataQuestionsTest : public ::testing::Test {
 protected:
  // The chat keeps its released deadline: nothing here tests it, and a short
  // one ends an answer of the fake on a loaded machine.
  TutorDataQuestionsTest() {
    ProviderSettings settings = testing::loopback_provider_settings(fake);
    settings.deepseek_key = std::string(kDeepSeekKey);
    test.service->providers = std::move(settings);
  }

  // Writes the document straight into the store instead of through commands. The rows are the pets
  // records laid one copy after another.
  void store_pets(std::size_t copies) {
    testing::DataDocumentBuilder built(notebook);
    std::vector<std::vector<std::string>> records;
    for (std::size_t copy = 0; copy < copies; ++copy) {
      for (auto& record : testing::pets_records()) records.push_back(std::move(record));
    }
    built.data_item("d", testing::pets_specification(), records, 500);
    testing::store_data_document(*test.service, notebook, built);
  }

  // The item, version and context ids are those of the item "d" that store_pets builds, and the
  // two must stay in step. A null selection asks about the item as a whole.
  static json selection_of(json selection) {
    return {{"kind", "dataSelection"},
            {"itemRef", {{"itemId", "d"}, {"versionId", "d@1"}}},
            {"contextId", "d-context"},
            {"selection", std::move(selection)}};
  }

  FakeHttpServer fake;
  testing::TestService test;
  // Created by the initialiser, after the service declared above it and before the constructor
  // sets the providers; making a notebook needs none.
  std::string notebook = test.create_notebook();
};

TEST_F(TutorDataQuestionsTest, ADataSelectionTellsTheCompanionTheSelectedResultAndItsRows) {
  store_pets(1);
  // The path picks the first bin of the frequency result, so both the bin and rows behind it
  // should reach the tutor.
  const json selection = {{"arguments", {{"operation", "data_frequency"}, {"columnId", "pet"}}},
                          {"resultPath", "/bins/0"}};
  auto [told, body] = ask_question_about(test, fake, notebook, selection_of(selection));
  // This refers into told and must not be used once told is assigned again below; the later checks
  // start from told["facts"] for that reason.
  const json& facts = told["facts"];
  EXPECT_EQ(facts["interpretationState"], "accepted-data");
  EXPECT_EQ(facts["selection"], selection);
  EXPECT_EQ(facts["analysis"]["operation"], "data_frequency");
  EXPECT_FALSE(facts["selectedResult"].is_null()) << facts.dump();
  EXPECT_FALSE(facts["rowExcerpt"].empty()) << facts.dump();
  EXPECT_EQ(facts["excerptLimit"], 32);
  EXPECT_TRUE(carries(body, told)) << body;

  // No selection: the quality of the whole item.
  std::tie(told, body) = ask_question_about(test, fake, notebook, selection_of(nullptr));
  // With nothing selected the facts fall back to the quality analysis, and the null selection is
  // passed on as it is.
  EXPECT_EQ(told["facts"]["analysis"]["operation"], "data_quality");
  EXPECT_EQ(told["facts"]["selection"], nullptr);
  EXPECT_EQ(told["facts"]["rowExcerpt"].size(), 4U);

  // Only the context id is wrong here, and the draft is refused at once, before any row is read
  // for facts.
  json elsewhere = selection_of(nullptr);
  elsewhere["contextId"] = "another";
  testing::expect_command_error(
      test.run("save_question_draft", test.edit(notebook, {{"text", "Why?"}, {"context", elsewhere}})),
      "invalid_request", "This question does not match the data's recorded context.");
}

// The rows are read under the store; the two analyses run on a blocking
// thread holding a computation permit but not the store, so a store read
// answers while they run. The item holds as many rows as a dataset may, so
// that the analyses outlast a read in an optimised build too. On a loaded
// machine one read may still outlast one computation, which proves nothing
// either way, so the question is asked again until a read falls inside it;
// a computation that held the store would never let one do so.
TEST_F(TutorDataQuestionsTest, AStoreReadAnswersWhileADataFactsComputationRuns) {
  // The division rounds down, so the rows never exceed the limit. For example, a limit of 1000
  // with 3 records a copy would give 333 copies and 999 rows.
  store_pets(core::data::kDatasetRowLimit / testing::pets_records().size());
  // One permit is the test's, so the question's computation holds the other.
  auto mine = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(mine);
  constexpr int kQuestions = 6;
  bool read_during_facts = false;
  // Stops at the first round that proves the point. Further rounds only cover the case where no
  // read happened to fall inside the computation.
  for (int asked_times = 0; asked_times < kQuestions && !read_during_facts; ++asked_times) {
    const json payload = saved_question(test, notebook, selection_of(nullptr));
    ASSERT_FALSE(payload.is_null());
    fake.respond(chat_answer({delta_event("Seen.", "\"stop\"")}));
    // Atomic because the question's thread sets it while this one polls it. The receipt is an
    // ordinary variable and is read only after the join.
    std::atomic<bool> asked{false};
    CommandAnswer receipt;
    std::thread question([&] {
      receipt = test.run("ask_tutor", test.edit(notebook, payload));
      asked = true;
    });
    const auto until = std::chrono::steady_clock::now() + kEventWait;
    while (!asked && !read_during_facts && std::chrono::steady_clock::now() < until) {
      // With one permit held by the test, getting the other means no computation is running. The
      // permit is given back as the condition's scope ends, and a question that meets it taken for
      // that moment waits for it.
      if (auto free = test.service->computation_permits->try_acquire()) continue;  // not started, or done
      // Reached only when the other permit was taken. If it is still taken after this read and the
      // command has not returned, the read was answered in the middle of the computation.
      auto view = test.run("read_data_view", {{"notebookId", notebook}});
      ASSERT_TRUE(view) << view.error().message;
      // Still computing once the read has answered: it did not wait for it.
      read_during_facts = !test.service->computation_permits->try_acquire() && !asked;
    }
    question.join();
    ASSERT_TRUE(receipt) << receipt.error().message;
    // Each round's answer is complete before the next question is asked, so rounds do not overlap
    // and every queued response is used by its own question.
    EXPECT_EQ(test.wait_for_event((*receipt)["requestId"].get<std::string>(), "tutorComplete")["status"], "complete");
  }
  EXPECT_TRUE(read_during_facts);
}

}  // namespace
}  // namespace kelvra::app::tutor_requests_test
