/*
 * Runs the recognition call against a fake server on the loopback address and checks what is sent,
 * how each ending is reported and that a cancel really drops the connection. The fixture sets up
 * server, run time and settings, and each test scripts an answer before it makes the blocking
 * call.
 */
#include "app/providers/recognition_call.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"

namespace kelvra::app {
namespace {

using testing::FakeHttpServer;
using testing::FakeResponse;

constexpr std::string_view kMyScriptKey = "myscript-app-DISTINCT-2208";
constexpr std::string_view kSentSignature = "ab12cd34";
constexpr std::string_view kSentInkBody = R"({"contentType":"Math"})";

// The request identifier is set on every answer made here, so a test can check that it is carried
// from the head into the result.
FakeResponse latex_answer(unsigned status, std::string content_type, std::string body) {
  FakeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", std::move(content_type)}, {"x-request-id", "ink-req-3"}};
  response.chunks = {std::move(body)};
  return response;
}

class RecognitionCallTest : public ::testing::Test {
 protected:
  ProviderOutcome<RecognitionAnswer> recognize(std::stop_token cancel = {},
                                               std::chrono::milliseconds deadline = testing::kTestProviderDeadline) {
    // Stands in for the instant after signing. The deadline is counted from the same instant, so a
    // test passes only a length of time.
    const auto start = std::chrono::steady_clock::now();
    return run_time.run(recognize_with_myscript(settings, std::string(kMyScriptKey), std::string(kSentSignature),
                                                std::string(kSentInkBody), std::move(cancel), start, start + deadline));
  }

  FakeHttpServer fake;
  ServiceRunTime run_time{2, 1};
  ProviderSettings settings = testing::loopback_provider_settings(fake);
};

TEST_F(RecognitionCallTest, TheSignedBodyGoesOutWithItsHeadersInOrderAndTheLatexComesBack) {
  // The white space around the expression must be trimmed, and the `charset` parameter must not
  // hinder the content type check.
  fake.respond(latex_answer(200, "text/plain; charset=utf-8", "  x^{2}+1\n"));
  auto answer = recognize();
  ASSERT_TRUE(answer.has_value()) << testing::failure_of(answer.error()).code;
  EXPECT_EQ(answer->latex, "x^{2}+1");
  EXPECT_EQ(answer->provider_request_id, "ink-req-3");

  auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/api/v4.0/iink/batch");
  EXPECT_EQ(requests[0].body, kSentInkBody);
  std::vector<std::pair<std::string, std::string>> ours;
  // The HTTP client adds headers of its own, so only the four set for this request are kept. They
  // stay in the order received, which makes the comparison check the order too.
  for (const auto& [name, value] : requests[0].headers) {
    if (name == "applicationKey" || name == "hmac" || name == "Accept" || name == "Content-Type") {
      ours.emplace_back(name, value);
    }
  }
  EXPECT_EQ(ours, (testing::FakeHeaders{{"applicationKey", std::string(kMyScriptKey)},
                                        {"hmac", std::string(kSentSignature)},
                                        {"Accept", "application/x-latex,application/json"},
                                        {"Content-Type", "application/json"}}));
}

TEST_F(RecognitionCallTest, EveryEndingIsItsFailureAndNoneNamesTheKey) {
  FakeResponse silent;
  silent.no_head = true;
  struct Case {
    const char* name;
    FakeResponse response;
    std::string_view code;
  };
  // The refused key's answer repeats the key in its body, so the check for leaks below has
  // something to find if the provider's text were passed on. The answer past its limit is too long
  // by exactly one byte.
  const std::vector<Case> cases{
      {"a refused key", latex_answer(401, "text/plain", std::string(kMyScriptKey)), kProviderAuthenticationCode},
      {"a JSON error report", latex_answer(200, "application/json", "{\"message\":\"bad\"}"),
       kInvalidProviderResponseCode},
      {"an answer of white space", latex_answer(200, "application/x-latex", " \n"), "empty_recognition"},
      {"an answer past its limit", latex_answer(200, "text/plain", std::string(kMaxRecognitionAnswerBytes + 1, 'x')),
       kResponseLimitCode},
      {"no answer before the deadline", silent, kTimeoutCode}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.respond(c.response);
    auto answer = recognize();
    ASSERT_FALSE(answer.has_value());
    const ProviderFailure failure = testing::failure_of(answer.error());
    EXPECT_EQ(failure.code, c.code);
    // The code alone could come from another timeout, so the whole failure is compared.
    if (c.code == kTimeoutCode) {
      EXPECT_EQ(failure, request_timeout_failure());
    }
    EXPECT_FALSE(testing::failure_mentions(failure, {kMyScriptKey, kSentSignature}));
  }
}

TEST_F(RecognitionCallTest, ACancelWhileWaitingEndsTheCallAsCanceledAndDropsTheConnection) {
  FakeResponse silent;
  silent.no_head = true;
  fake.respond(silent);
  std::stop_source cancel;
  auto canceler = testing::cancel_once_requested(fake, cancel, 1);
  const auto sent = std::chrono::steady_clock::now();
  // The deadline is five times the time allowed for the cancel, so a call that ended by its
  // deadline could not pass the elapsed time check.
  auto answer = recognize(cancel.get_token(), testing::kTestCancelPrompt * 5);
  ASSERT_FALSE(answer.has_value());
  EXPECT_TRUE(is_provider_canceled(answer.error()));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, testing::kTestCancelPrompt);
  // The server must see the connection close; a call that merely returned early would leave it
  // open.
  EXPECT_TRUE(fake.wait_for_disconnects(1, testing::kTestCancelPrompt));
}

}  // namespace
}  // namespace kelvra::app
