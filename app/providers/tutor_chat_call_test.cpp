/*
 * Runs whole tutor requests against a fake HTTP server and checks both what the caller gets back
 * and what went over the wire. A test changes the fixture's settings, context or guide flag, gives
 * the server its reply with `fake.respond`, and then calls `ask`, which holds the test's thread
 * until the task has its result. The reply must therefore be set before `ask`. Answer text reaches
 * `deltas` through the callback, apart from the result, so a test can still see what arrived when
 * the request ends in a failure.
 */
#include "app/providers/tutor_chat_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using std::chrono::milliseconds;
using testing::FakeHttpServer;
using testing::FakeResponse;

// The replies in these tests do not contain this text, so a failure that mentions it can only have
// got it from the settings.
constexpr std::string_view kDeepSeekKey = "sk-deepseek-DISTINCT-4471";

// One server-sent event, closed by its blank line. Both arguments are pasted into the JSON as they
// are: `content` must need no escaping, and `finish` must be JSON itself, so a reason is passed
// with its quotes ("\"stop\"") and the default is a bare null.
std::string delta_event(std::string_view content, std::string_view finish = "null") {
  return "data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":\"" + std::string(content) +
         "\"},\"finish_reason\":" + std::string(finish) + "}]}\n\n";
}

// Each element is one chunk of the body, not one event, so a test can split an event over two
// chunks or put two events into one. The charset after the media type means that the successful
// tests also cover a content type with a parameter.
FakeResponse event_stream(std::vector<std::string> chunks) {
  FakeResponse response;
  response.headers = {{"Content-Type", "text/event-stream; charset=utf-8"}, {"x-request-id", "chat-req-1"}};
  response.chunks = std::move(chunks);
  return response;
}

// Members are initialised in the order they are declared, and `settings` is built from `fake`, so
// `fake` has to stay above it.
class TutorChatCallTest : public ::testing::Test {
 protected:
  TutorChatCallTest() { settings.deepseek_key = std::string(kDeepSeekKey); }

  // Sends one question with no history. The context and question are copied, so a test may ask
  // more than once, but `deltas` is not cleared between calls.
  ProviderResult<ChatStreamResult> ask(std::stop_token cancel = {}) {
    ChatRequestInput input{context, {}, question, std::move(cancel),
                           [this](std::string_view piece) { deltas.emplace_back(piece); }};
    input.guide = guide;
    return run_time.run(send_tutor_chat(settings, std::move(input)));
  }

  FakeHttpServer fake;
  ServiceRunTime run_time{2, 1};
  ProviderSettings settings = testing::loopback_provider_settings(fake);
  nlohmann::json context = {{"item", "x^2"}};
  std::string question = "Why is x^2 even?";
  std::vector<std::string> deltas;
  bool guide = false;
};

TEST_F(TutorChatCallTest, AStreamedAnswerReachesTheCallbackPieceByPieceAndTheBuiltBodyIsSent) {
  // The first event is cut inside its id: chunk one ends at the opening quote and chunk two brings
  // the rest together with the "Hel" event. The reader must join the halves and also take two
  // events from one chunk. The last chunk comes after the end marker and must leave no trace in
  // the result.
  FakeResponse response = event_stream({"data: {\"id\":\"", "chat-stream-9\",\"choices\":[]}\n\n" + delta_event("Hel"),
                                        delta_event("lo", "\"stop\"") + "data: {\"usage\":{\"total_tokens\":7}}\n\n",
                                        "data: [DONE]\n\n", "data: never read\n\n"});
  // The pause makes it likely that the chunks arrive one by one instead of merged into a single
  // read, which would hide the split event.
  response.delay_between_chunks = milliseconds(20);
  fake.respond(response);

  auto result = ask();
  ASSERT_TRUE(result.has_value()) << result.error().code;
  // Two pieces for four events before the marker: the event with empty choices and the usage event
  // bring no text.
  EXPECT_EQ(deltas, (std::vector<std::string>{"Hel", "lo"}));
  EXPECT_EQ(result->text, "Hello");
  EXPECT_EQ(result->finish_reason, ChatFinishReason::Stop);
  EXPECT_EQ(result->outcome, ChatOutcome::Complete);
  // The id inside the stream is expected here, not the "chat-req-1" that `event_stream` sends as a
  // header.
  EXPECT_EQ(result->provider_request_id, "chat-stream-9");
  EXPECT_EQ(result->usage, (nlohmann::json{{"total_tokens", 7}}));

  auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/chat/completions");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer " + std::string(kDeepSeekKey));
  EXPECT_EQ(requests[0].header("accept"), "text/event-stream");
  EXPECT_EQ(requests[0].header("content-type"), "application/json");
  // The expected body comes from the body builder itself, so this proves that the built body is
  // sent unchanged and says nothing about its format.
  auto built = build_tutor_chat_body(settings.tutor_model_id, context, {}, question);
  ASSERT_TRUE(built.has_value());
  EXPECT_EQ(requests[0].body, core::print_json_value(*built));
}

TEST_F(TutorChatCallTest, EveryEndingIsItsFailureAndNoneNamesTheKey) {
  // Both refusals keep the event-stream content type, so the status alone has to end them.
  FakeResponse unauthorized = event_stream({"{}"});
  unauthorized.status = 401;
  FakeResponse unavailable = event_stream({"{}"});
  unavailable.status = 503;
  // The body is a good stream and only the header is wrong. No delta is expected, because the
  // content type is checked before the first chunk is read.
  FakeResponse json_answer = event_stream({delta_event("x"), "data: [DONE]\n\n"});
  json_answer.headers[0].second = "application/json";
  FakeResponse stalled = event_stream({delta_event("Par"), delta_event("tial")});
  // The server sends "Par" and then goes quiet, so the deadline has to end a wait for a chunk. In
  // the `silent` case it has to end the wait for the head.
  stalled.stall_after = 1;
  FakeResponse silent;
  silent.no_head = true;
  // The body closes without the end marker, which makes the answer incomplete even though "cut"
  // has already reached the callback.
  FakeResponse unended = event_stream({delta_event("cut")});
  struct Case {
    const char* name;
    FakeResponse response;
    std::string_view code;
    std::vector<std::string> deltas;
  };
  const std::vector<Case> cases{
      {"a refused key", unauthorized, kProviderAuthenticationCode, {}},
      {"a provider fault", unavailable, kProviderErrorCode, {}},
      {"an answer that is not a stream", json_answer, kInvalidProviderResponseCode, {}},
      {"a stall inside the stream", stalled, kTimeoutCode, {"Par"}},
      {"no answer at all", silent, kTimeoutCode, {}},
      {"a body that ends before its marker", unended, "incomplete_response", {"cut"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture gathers pieces over all its requests, so each case starts from an empty list.
    deltas.clear();
    fake.respond(c.response);
    // Taken before the request starts its own clock, so the time measured below can be less than
    // the deadline only if the request gave up early.
    const auto sent = std::chrono::steady_clock::now();
    auto result = ask();
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, c.code);
    if (c.code == kTimeoutCode) {
      EXPECT_EQ(result.error(), request_timeout_failure());
      EXPECT_GE(std::chrono::steady_clock::now() - sent, settings.chat_deadline);
    }
    EXPECT_EQ(deltas, c.deltas);
    EXPECT_FALSE(testing::failure_mentions(result.error(), {kDeepSeekKey}));
  }
}

TEST_F(TutorChatCallTest, ACancelInsideTheStreamEndsItAtOnceAndDropsTheConnection) {
  // The deadline is five times the bound checked below, so an ending within that bound comes from
  // the cancel and not from a timeout.
  settings.chat_deadline = testing::kTestCancelPrompt * 5;
  FakeResponse stalled = event_stream({delta_event("Kept"), delta_event("never sent")});
  stalled.stall_after = 1;
  fake.respond(stalled);
  std::stop_source cancel;
  // Set up before `ask`, which holds this thread until the request is over.
  auto canceler = testing::cancel_once_requested(fake, cancel, 1);
  const auto sent = std::chrono::steady_clock::now();
  auto result = ask(cancel.get_token());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), request_canceled_failure());
  EXPECT_LT(std::chrono::steady_clock::now() - sent, testing::kTestCancelPrompt);
  // A cancel does not take back text that the callback already has.
  EXPECT_EQ(deltas, (std::vector<std::string>{"Kept"}));
  EXPECT_TRUE(fake.wait_for_disconnects(1, testing::kTestCancelPrompt));
}

TEST_F(TutorChatCallTest, ASetFlagOrAMissingKeyEndsTheRequestBeforeAnythingIsSent) {
  std::stop_source already;
  already.request_stop();
  // No reply is set in this test: the flag is looked at first, before the key or the body.
  auto canceled = ask(already.get_token());
  ASSERT_FALSE(canceled.has_value());
  EXPECT_EQ(canceled.error(), request_canceled_failure());

  settings.deepseek_key.reset();
  auto unconfigured = ask();
  ASSERT_FALSE(unconfigured.has_value());
  EXPECT_EQ(unconfigured.error(), tutor_unavailable_failure());
  // Covers both requests above, the canceled one and the one without a key.
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(TutorChatCallTest, AGuideRequestTellsTheModelThePlanFormatRightAfterTheTutorsOwnInstruction) {
  guide = true;
  context = {{"guideAnchor", {{"profile", {{"id", "polynomial-guide-v1"}, {"version", 1}}}}}};
  // The answer's text does not matter here; the reply only lets the request finish so that its
  // body can be inspected.
  fake.respond(event_stream({delta_event("{}", "\"stop\""), "data: [DONE]\n\n"}));
  ASSERT_TRUE(ask().has_value());
  const auto body = nlohmann::json::parse(fake.requests().at(0).body);
  EXPECT_EQ(body["max_tokens"], kGuideMaxTokens);
  const auto& messages = body["messages"];
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0]["role"], "system");
  EXPECT_EQ(messages[1]["role"], "system");
  const std::string instruction = messages[1]["content"];
  EXPECT_NE(instruction.find(R"({"version":1,"profile":{"id":"polynomial-guide-v1","version":1},)"), std::string::npos);
  EXPECT_NE(instruction.find("Definitions:\n{\"argumentValues\""), std::string::npos);
  // Looked up from the end, so the check holds however many messages stand between the two
  // instructions and the question.
  EXPECT_EQ(messages.back()["role"], "user");
}

// The key is missing as well, so getting `invalid_context` instead of the unavailable failure
// proves that the profile is checked before the key.
TEST_F(TutorChatCallTest, AGuideWhoseProfileHasNoFamilyIsRefusedBeforeTheKey) {
  guide = true;
  settings.deepseek_key.reset();
  struct Case {
    nlohmann::json context;
    std::string_view message;
  };
  // The first two contexts have no readable profile: one lacks the anchor, the other the version.
  // The third reads well but names a version that no family serves, hence the other message.
  const Case cases[] = {
      {{{"item", "x^2"}}, "The mathematical profile is unavailable."},
      {{{"guideAnchor", {{"profile", {{"id", "finite-data-v1"}}}}}}, "The mathematical profile is unavailable."},
      {{{"guideAnchor", {{"profile", {{"id", "finite-data-v1"}, {"version", 2}}}}}}, "The guide profile is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.context.dump());
    context = c.context;
    auto refused = ask();
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code, "invalid_context");
    EXPECT_EQ(refused.error().message, c.message);
  }
  EXPECT_TRUE(fake.requests().empty());
}

}  // namespace
}  // namespace kelvra::app
