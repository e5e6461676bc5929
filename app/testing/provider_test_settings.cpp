/*
 * Supplies what a provider test needs around a loopback fake: settings that send the three
 * endpoints to it, a canned streamed reply, a delayed cancel, and two ways to inspect the outcome.
 * failure_of flattens an interruption to a failure, which failure_mentions can then search.
 */
#include "app/testing/provider_test_settings.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

ProviderSettings loopback_provider_settings(const FakeHttpServer& fake) {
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

FakeResponse streamed_chat_answer(const std::string& text) {
  FakeResponse response;
  response.headers = {{"Content-Type", "text/event-stream"}};
  // dump() quotes and escapes the text, so a newline in it stays inside the one data line instead
  // of ending the event early.
  response.chunks = {"data: {\"choices\":[{\"index\":0,\"delta\":{\"content\":" + nlohmann::json(text).dump() +
                         "},\"finish_reason\":\"stop\"}]}\n\n",
                     "data: [DONE]\n\n"};
  return response;
}

std::jthread cancel_once_requested(const FakeHttpServer& fake, std::stop_source& cancel, std::size_t count) {
  // Both references are used on the new thread, so they must outlive it. Keep the returned
  // jthread: its destructor joins, so dropping it blocks the caller until the cancel is sent.
  return std::jthread([&fake, &cancel, count] {
    fake.wait_for_requests(count, kTestCancelPrompt);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    cancel.request_stop();
  });
}

ProviderFailure failure_of(const ProviderInterruption& interruption) {
  const auto* failure = std::get_if<ProviderFailure>(&interruption);
  return failure != nullptr ? *failure : ProviderFailure{"canceled-not-failed", "", std::nullopt};
}

bool failure_mentions(const ProviderFailure& failure, std::initializer_list<std::string_view> secrets) {
  for (std::string_view secret : secrets) {
    if (failure.code.find(secret) != std::string::npos || failure.message.find(secret) != std::string::npos) {
      return true;
    }
  }
  return false;
}

}  // namespace kelvra::app::testing
