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

#include <nlohmann/json_fwd.hpp>

#include "app/providers/provider_failure.h"
#include "app/providers/provider_http_client.h"
#include "app/providers/provider_settings.h"
#include "app/testing/fake_http_server.h"

namespace kelvra::app::testing {

// Long enough for a sanitized loopback answer, short enough for a test that
// waits for a deadline on purpose.
inline constexpr std::chrono::milliseconds kTestProviderDeadline{300};

ProviderSettings loopback_provider_settings(const FakeHttpServer& fake);

// A chat model's whole answer, `text`, streamed as one delta and the end.
FakeResponse streamed_chat_answer(const std::string& text);

// Long enough never to be reached by a working cancel, short enough that a
// broken one fails the test quickly.
inline constexpr std::chrono::milliseconds kTestCancelPrompt{1000};

// Sets `cancel` once the fake holds its `count`-th request and the caller has
// had time to park in its next await, from a thread of its own.
std::jthread cancel_once_requested(const FakeHttpServer& fake, std::stop_source& cancel, std::size_t count);

// The failure of an interruption; a code no failure has for a cancel.
ProviderFailure failure_of(const ProviderInterruption& interruption);

// Whether any of `secrets` shows anywhere in the failure's code or message.
bool failure_mentions(const ProviderFailure& failure, std::initializer_list<std::string_view> secrets);

}  // namespace kelvra::app::testing
