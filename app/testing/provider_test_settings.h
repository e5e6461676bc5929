#pragma once

// Provider settings aimed at a loopback fake: every endpoint at the fake's
// address (plain http, which only this client accepts, and only to
// 127.0.0.1), short deadlines, and no keys unless the test sets them.

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/providers/provider_failure.h"
#include "app/providers/provider_http_client.h"
#include "app/providers/provider_settings.h"
#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

// Long enough for a sanitized loopback answer, short enough for a test that
// waits for a deadline on purpose.
inline constexpr std::chrono::milliseconds kTestProviderDeadline{300};

inline ProviderSettings loopback_provider_settings(const FakeHttpServer& fake) {
  ProviderSettings settings;
  settings.page_reading_endpoint = fake.url("/v3/text");
  settings.recognition_endpoint = fake.url("/api/v4.0/iink/batch");
  settings.chat_endpoint = fake.url("/chat/completions");
  settings.recognition_deadline = kTestProviderDeadline;
  settings.chat_deadline = kTestProviderDeadline;
  settings.row_reading_deadline = kTestProviderDeadline;
  settings.http_client = build_provider_http_client(ProviderHttpClientOptions{.allow_plain_loopback = true});
  return settings;
}

// A chat model's whole answer, `text`, streamed as one delta and the end.
inline FakeResponse streamed_chat_answer(const std::string& text) {
  FakeResponse response;
  response.headers = {{"Content-Type", "text/event-stream"}};
  response.chunks = {"data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + nlohmann::json(text).dump() +
                         "},\"finish_reason\":\"stop\"}]}\n\n",
                     "data: [DONE]\n\n"};
  return response;
}

// Long enough never to be reached by a working cancel, short enough that a
// broken one fails the test quickly.
inline constexpr std::chrono::milliseconds kTestCancelPrompt{1000};

// Sets `cancel` once the fake holds its `count`-th request and the caller has
// had time to park in its next await, from a thread of its own.
inline std::jthread cancel_once_requested(const FakeHttpServer& fake, std::stop_source& cancel, std::size_t count) {
  return std::jthread([&fake, &cancel, count] {
    fake.wait_for_requests(count, kTestCancelPrompt);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    cancel.request_stop();
  });
}

// The failure of an interruption; a code no failure has for a cancel.
inline ProviderFailure failure_of(const ProviderInterruption& interruption) {
  const auto* failure = std::get_if<ProviderFailure>(&interruption);
  return failure != nullptr ? *failure : ProviderFailure{"canceled-not-failed", "", std::nullopt};
}

// Whether any of `secrets` shows anywhere in the failure's code or message.
inline bool failure_mentions(const ProviderFailure& failure, std::initializer_list<std::string_view> secrets) {
  for (std::string_view secret : secrets) {
    if (failure.code.find(secret) != std::string::npos || failure.message.find(secret) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace kelvra::app::testing
