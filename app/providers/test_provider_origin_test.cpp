#include "app/providers/test_provider_origin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/providers/provider_settings.h"
#include "app/providers/provider_transport.h"
#include "app/run_time/run_time.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app {
namespace {

EnvironmentLookup origin_variable(std::string value) {
  // The lambda owns the text, so the lookup stays usable after this function returns and hands out
  // a copy on each call. Other names read as unset.
  return [value = std::move(value)](std::string_view name) -> std::optional<std::string> {
    if (name == kTestProviderOriginVariable) return value;
    return std::nullopt;
  };
}

TEST(TestProviderOrigin, OnlyPlainLoopbackOriginsWithAPortAreAccepted) {
  struct Case {
    std::string_view value;
    bool accepted;
  };
  // The refused values each break one part of the form: 65536 passes the digit count but not the
  // range, "08080" has a leading zero, and "8080/" or a trailing space leaves a character that is
  // not a digit after the prefix.
  const std::vector<Case> cases{
      {"http://127.0.0.1:8080", true},
      {"http://[::1]:8080", true},
      {"http://127.0.0.1:1", true},
      {"http://127.0.0.1:65535", true},
      {"http://127.0.0.1:65536", false},
      {"http://127.0.0.1:0", false},
      {"http://127.0.0.1:08080", false},
      {"http://127.0.0.1:123456", false},
      {"http://127.0.0.1:", false},
      {"http://127.0.0.1", false},
      {"http://127.0.0.1:80a", false},
      {"http://127.0.0.1:8080/", false},
      {"http://127.0.0.1:8080/chat", false},
      {"http://127.0.0.1:8080?x", false},
      {"https://127.0.0.1:8080", false},
      {"HTTP://127.0.0.1:8080", false},
      {"http://localhost:8080", false},
      {"http://127.0.0.2:8080", false},
      {"http://127.0.0.1.example.com:8080", false},
      {"http://user@127.0.0.1:8080", false},
      {"http://::1:8080", false},
      {"http://[::1]", false},
      {"http://api.deepseek.com:443", false},
      {" http://127.0.0.1:8080", false},
      {"http://127.0.0.1:8080 ", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(loopback_origin(c.value).has_value(), c.accepted);
  }
}

TEST(TestProviderOrigin, TheEndpointsKeepTheirPathsAtTheOrigin) {
  ProviderSettings settings;
  aim_provider_endpoints_at(settings, "http://[::1]:4000");
  EXPECT_EQ(settings.page_reading_endpoint, "http://[::1]:4000/v3/text");
  EXPECT_EQ(settings.recognition_endpoint, "http://[::1]:4000/api/v4.0/iink/batch");
  EXPECT_EQ(settings.chat_endpoint, "http://[::1]:4000/chat/completions");
}

// The settings as the program builds them reach a loopback fake when the
// build allows it, and keep the fixed endpoints otherwise; a refused value
// changes nothing.
TEST(TestProviderOrigin, LoadedSettingsSendRequestsToTheOriginOnlyWhenAllowed) {
  testing::TempFolder folder;
  // Declared before the run time and so destroyed after it.
  testing::FakeHttpServer fake;
  // The client binds itself to the run time of its first request, which
  // must outlive it.
  ServiceRunTime run_time{2, 1};
  const std::string origin = fake.url();

  // The host is not loopback, so these expectations hold in both kinds of build: one refuses the
  // value, the other never reads it.
  const ProviderSettings refused = load_provider_settings(folder.path(), origin_variable("http://example.com:80"));
  EXPECT_EQ(refused.chat_endpoint, kDeepSeekChatEndpoint);
  EXPECT_EQ(refused.recognition_endpoint, kMyScriptBatchEndpoint);
  EXPECT_EQ(refused.page_reading_endpoint, kMathpixTextEndpoint);

  const ProviderSettings settings = load_provider_settings(folder.path(), origin_variable(origin));
  if (!test_provider_origin_allowed()) {
    EXPECT_EQ(settings.chat_endpoint, kDeepSeekChatEndpoint);
    return;
  }
  // An assertion that stops the test, so that no request goes out to a fixed endpoint when the
  // override did not take effect.
  ASSERT_EQ(settings.chat_endpoint, origin + "/chat/completions");
  // The coroutine reads its captures through this temporary lambda, which lives to the end of the
  // statement; run has returned the result by then.
  const bool answered = run_time.run([&]() -> Task<bool> {
    ProviderHttpRequest request{settings.chat_endpoint, {}, "{}"};
    auto started = co_await start_provider_request(settings, std::move(request), {});
    if (!started) co_return false;
    auto head = co_await started->head();
    co_return head.has_value();
  }());
  EXPECT_TRUE(answered);
  const auto requests = fake.requests();
  // Guards the index below, and shows that the one call made one request.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].target, "/chat/completions");
}

}  // namespace
}  // namespace kelvra::app
