/*
 * Reads an origin for provider requests from the environment and puts it in place of the scheme
 * and host of the configured endpoints. test_provider_origin asks the build switch first, then the
 * variable, then loopback_origin, and yields an owned string. aim_provider_endpoints_at rewrites
 * whatever it is given, so a value has to be checked before it gets there.
 */
#include "app/providers/test_provider_origin.h"

#include <array>
#include <cstdio>

#include "app/providers/provider_settings.h"

// The build option arrives as a compile definition of this file alone
// (CMakeLists.txt), so turning it on recompiles nothing else.

namespace kelvra::app {

namespace {

constexpr std::array<std::string_view, 2> kLoopbackOriginPrefixes{"http://127.0.0.1:", "http://[::1]:"};
constexpr unsigned kMaxPort = 65535;
constexpr std::size_t kMaxPortDigits = 5;

bool is_port(std::string_view digits) {
  // Five digits give at most 99999, so the sum below cannot overflow; refusing a leading zero also
  // refuses port 0.
  if (digits.empty() || digits.size() > kMaxPortDigits || digits.front() == '0') return false;
  unsigned port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + static_cast<unsigned>(c - '0');
  }
  return port <= kMaxPort;
}

}  // namespace

bool test_provider_origin_allowed() {
#ifdef KELVRA_ALLOW_TEST_PROVIDER_ORIGIN
  return true;
#else
  return false;
#endif
}

std::optional<std::string_view> loopback_origin(std::string_view value) {
  for (const std::string_view prefix : kLoopbackOriginPrefixes) {
    if (value.starts_with(prefix) && is_port(value.substr(prefix.size()))) return value;
  }
  return std::nullopt;
}

std::string endpoint_at_origin(std::string_view endpoint, std::string_view origin) {
  constexpr std::string_view kSchemeEnd = "://";
  const std::size_t authority = endpoint.find(kSchemeEnd);
  // The search starts after "://", so those slashes are not taken for the path. Without a scheme
  // or a path, the result is the bare origin.
  const std::size_t path =
      authority == std::string_view::npos ? std::string_view::npos : endpoint.find('/', authority + kSchemeEnd.size());
  std::string out(origin);
  if (path != std::string_view::npos) out += endpoint.substr(path);
  return out;
}

void aim_provider_endpoints_at(ProviderSettings& settings, std::string_view origin) {
  for (std::string* endpoint :
       {&settings.page_reading_endpoint, &settings.recognition_endpoint, &settings.chat_endpoint}) {
    *endpoint = endpoint_at_origin(*endpoint, origin);
  }
}

std::optional<std::string> test_provider_origin(const EnvironmentLookup& environment) {
  if (!test_provider_origin_allowed()) return std::nullopt;
  const std::optional<std::string> value = environment(kTestProviderOriginVariable);
  if (!value || value->empty()) return std::nullopt;
  // The view points into value, which ends with this function, hence the copy.
  if (const auto origin = loopback_origin(*value)) return std::string(*origin);
  std::fputs(
      "kelvra: KELVRA_TEST_PROVIDER_ORIGIN is ignored: it must be http://127.0.0.1:PORT or http://[::1]:PORT; "
      "provider requests keep their fixed endpoints\n",
      stderr);
  return std::nullopt;
}

}  // namespace kelvra::app
