#pragma once

// What a provider request is before the HTTPS client sends it, and the small
// checks every provider answer shares once its head has arrived.
//
// A request's headers carry provider keys: a ProviderRequest is handed to the
// client and nowhere else, never logged, stored or put into a failure.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/providers/provider_failure.h"

namespace kelvra::app {

struct ProviderHeader {
  std::string name;
  std::string value;

  friend bool operator==(const ProviderHeader&, const ProviderHeader&) = default;
};

// One POST: the address, the headers in the order they are sent, the body
// bytes exactly as they go out (and, for signed requests, as they were signed).
struct ProviderRequest {
  std::string url;
  std::vector<ProviderHeader> headers;
  std::string body;

  friend bool operator==(const ProviderRequest&, const ProviderRequest&) = default;
};

inline constexpr std::string_view kInvalidProviderResponseMessage =
    "The provider returned an unreadable response. You can request another response explicitly.";

inline ProviderFailure invalid_provider_response_failure() {
  return new_provider_failure("invalid_provider_response", std::string(kInvalidProviderResponseMessage));
}

// The media type of a "content-type" header value: its part before the first
// ";" without spaces or tabs around it. None when the header is missing or
// holds anything but printable ASCII and tabs, so a caller comparing the
// result with the exact type it reads refuses both cases alike.
std::optional<std::string_view> provider_media_type(std::optional<std::string_view> content_type);

// Whole milliseconds from `start` to `end` (none when `end` comes first),
// saturating at the largest count.
std::uint64_t provider_duration_ms(std::chrono::steady_clock::time_point start,
                                   std::chrono::steady_clock::time_point end);

}  // namespace kelvra::app
