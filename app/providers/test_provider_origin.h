#pragma once

// End-to-end tests drive the real program against a loopback fake of the
// providers. A build made for them (the CMake option
// KELVRA_ALLOW_TEST_PROVIDER_ORIGIN, which only the test tree turns on) reads
// the variable KELVRA_TEST_PROVIDER_ORIGIN while the provider settings are
// built and sends every provider request to that origin, over plain http, in
// place of the build's fixed endpoints. Every other build never reads it, so
// the provider keys of a shipped program cannot be sent anywhere else.

#include <optional>
#include <string>
#include <string_view>

#include "app/environment.h"

namespace kelvra::app {

struct ProviderSettings;

inline constexpr std::string_view kTestProviderOriginVariable = "KELVRA_TEST_PROVIDER_ORIGIN";

// Whether this build reads the variable at all.
bool test_provider_origin_allowed();

// The value when it is a plain http loopback origin with a port:
// "http://127.0.0.1:PORT" or "http://[::1]:PORT", PORT from 1 to 65535
// without leading zeros. Anything else (another host, a path, https, no
// port) is none: a fake listens on loopback only.
std::optional<std::string_view> loopback_origin(std::string_view value);

// The endpoint with its scheme and authority replaced by the origin; the
// path stays.
std::string endpoint_at_origin(std::string_view endpoint, std::string_view origin);

// Sends the page-reading, recognition and chat requests to the origin.
void aim_provider_endpoints_at(ProviderSettings& settings, std::string_view origin);

// The origin this run's provider requests go to in place of the build's
// endpoints: none when the build does not allow it or the variable is unset
// or empty. A value that is not a loopback origin is never used; the problem
// is said on standard error.
std::optional<std::string> test_provider_origin(const EnvironmentLookup& environment);

}  // namespace kelvra::app
