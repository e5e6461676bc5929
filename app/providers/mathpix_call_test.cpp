#include "app/providers/mathpix_call.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/fake_http_server.h"
#include "app/testing/provider_test_settings.h"

namespace kelvra::app {
namespace {

using testing::FakeHttpServer;
using testing::FakeResponse;

constexpr std::string_view kMathpixId = "mathpix-id-DISTINCT-5150";
constexpr std::string_view kMathpixKey = "mathpix-key-DISTINCT-8086";
constexpr std::array<std::uint8_t, 4> kJpeg{0xff, 0xd8, 0xff, 0xd9};
constexpr std::string_view kStrokesBody = R"({"strokes":{"strokes":{"x":[[1]],"y":[[2]]}}})";

// How a call ended; an answer counts as a failure of its own, so a call that
// should have failed reads as the wrong ending.
template <typename T>
ProviderInterruption ending_of(const ProviderOutcome<T>& outcome) {
  if (outcome) return ProviderFailure{"answered", "", std::nullopt};
  return outcome.error();
}

FakeResponse mathpix_answer(unsigned status, std::string body) {
  FakeResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json"}, {"x-request-id", "page-req-4"}};
  response.chunks = {std::move(body)};
  return response;
}

class MathpixCallTest : public ::testing::Test {
 protected:
  ProviderOutcome<PageRecognition> read_page(std::stop_token cancel = {},
                                             std::optional<std::chrono::milliseconds> deadline = std::nullopt) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::time_point> until;
    if (deadline) until = start + *deadline;
    return run_time.run(read_page_with_mathpix(settings, std::string(kMathpixId), std::string(kMathpixKey),
                                               kJpeg, std::move(cancel), start, until));
  }

  ProviderOutcome<HandRecognition> read_line(std::stop_token cancel = {}) {
    return run_time.run(read_line_with_mathpix(settings, fake.url("/v3/strokes"), std::string(kMathpixId),
                                               std::string(kMathpixKey), std::string(kStrokesBody),
                                               std::move(cancel), std::nullopt));
  }

  void expect_sent_with_keys(const testing::RecordedRequest& request, std::string_view target) {
    EXPECT_EQ(request.target, target);
    EXPECT_EQ(request.header("app_id"), kMathpixId);
    EXPECT_EQ(request.header("app_key"), kMathpixKey);
    EXPECT_EQ(request.header("content-type"), "application/json");
  }

  FakeHttpServer fake;
  ServiceRunTime run_time{2, 1};
  ProviderSettings settings = testing::loopback_provider_settings(fake);
};

TEST_F(MathpixCallTest, APageGoesOutAsItsBuiltBodyAndItsReadingComesBack) {
  fake.respond(mathpix_answer(200, R"json({"text":"\\( x \\)","line_data":[{"type":"math"}],"confidence":0.5})json"));
  auto reading = read_page();
  ASSERT_TRUE(reading.has_value()) << testing::failure_of(reading.error()).code;
  EXPECT_EQ(reading->text, "\\( x \\)");
  EXPECT_EQ(reading->lines, nlohmann::json::parse(R"([{"type":"math"}])"));
  EXPECT_EQ(reading->confidence, 0.5);
  EXPECT_EQ(reading->provider_request_id, "page-req-4");
  auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  expect_sent_with_keys(requests[0], "/v3/text");
  EXPECT_EQ(requests[0].body, mathpix_page_request_body(kJpeg));
}

TEST_F(MathpixCallTest, ARowGoesOutAsGivenAndItsTrimmedLatexComesBack) {
  fake.respond(mathpix_answer(200, R"({"latex_styled":"  x+1 ","confidence":1})"));
  auto reading = read_line();
  ASSERT_TRUE(reading.has_value()) << testing::failure_of(reading.error()).code;
  EXPECT_EQ(*reading, (HandRecognition{"x+1", 1.0}));
  auto requests = fake.requests();
  ASSERT_EQ(requests.size(), 1u);
  expect_sent_with_keys(requests[0], "/v3/strokes");
  EXPECT_EQ(requests[0].body, kStrokesBody);
}

TEST_F(MathpixCallTest, EveryEndingIsItsFailureAndNoneNamesAKey) {
  FakeResponse silent;
  silent.no_head = true;
  const std::string echoed = R"({"error":")" + std::string(kMathpixKey) + "\"}";
  struct Case {
    const char* name;
    bool page;
    FakeResponse response;
    std::string_view code;
  };
  const std::vector<Case> cases{
      {"a page refused by status", true, mathpix_answer(503, echoed), kProviderErrorCode},
      {"a page answer that is not JSON", true, mathpix_answer(200, "<html>"), kInvalidProviderResponseCode},
      {"a page refusal in the answer", true, mathpix_answer(200, echoed), "image_provider_error"},
      {"a page past its deadline", true, silent, kTimeoutCode},
      {"a row refused by status", false, mathpix_answer(404, echoed), kProviderRequestCode},
      {"a row answer past its limit", false, mathpix_answer(200, std::string(kMaxMathpixLineAnswerBytes + 1, ' ')),
       kResponseLimitCode}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fake.respond(c.response);
    const ProviderFailure failure =
        testing::failure_of(c.page ? ending_of(read_page({}, testing::kTestProviderDeadline)) : ending_of(read_line()));
    EXPECT_EQ(failure.code, c.code);
    if (c.code == kTimeoutCode) {
      EXPECT_EQ(failure, request_timeout_failure());
    }
    EXPECT_FALSE(testing::failure_mentions(failure, {kMathpixId, kMathpixKey}));
  }
}

TEST_F(MathpixCallTest, ACancelWhileWaitingEndsEitherReadingAsCanceled) {
  for (bool page : {true, false}) {
    SCOPED_TRACE(page ? "page" : "row");
    FakeResponse stalled = mathpix_answer(200, "{\"text\":");
    stalled.chunks.push_back("\"never\"}");
    stalled.stall_after = 1;
    fake.respond(stalled);
    std::stop_source cancel;
    auto canceler = testing::cancel_once_requested(fake, cancel, fake.requests().size() + 1);
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_TRUE(is_provider_canceled(page ? ending_of(read_page(cancel.get_token()))
                                          : ending_of(read_line(cancel.get_token()))));
    EXPECT_LT(std::chrono::steady_clock::now() - sent, testing::kTestCancelPrompt);
  }
  EXPECT_TRUE(fake.wait_for_disconnects(2, testing::kTestCancelPrompt));
}

}  // namespace
}  // namespace kelvra::app
