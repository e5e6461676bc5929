#pragma once

// The small checks every provider answer shares once its head has arrived.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/providers/provider_failure.h"
#include "app/providers/provider_http_client.h"

namespace kelvra::app {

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
