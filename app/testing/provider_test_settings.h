#pragma once

// Provider settings aimed at a loopback fake: every endpoint at the fake's
// address (plain http, which only this client accepts, and only to
// 127.0.0.1), short deadlines, and no keys unless the test sets them.

#include <chrono>
#include <string>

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
  settings.http_client = build_provider_http_client(ProviderHttpClientOptions{.allow_plain_loopback = true});
  return settings;
}

}  // namespace kelvra::app::testing
