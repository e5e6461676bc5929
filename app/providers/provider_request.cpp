#include "app/providers/provider_request.h"

#include <algorithm>

namespace kelvra::app {

namespace {

bool is_header_text_byte(char byte) {
  const auto code = static_cast<unsigned char>(byte);
  return byte == '\t' || (code >= 0x20 && code < 0x7F);
}

}  // namespace

std::optional<std::string_view> provider_media_type(std::optional<std::string_view> content_type) {
  if (!content_type || !std::all_of(content_type->begin(), content_type->end(), is_header_text_byte)) {
    return std::nullopt;
  }
  return trim_header_spaces(content_type->substr(0, content_type->find(';')));
}

std::uint64_t provider_duration_ms(std::chrono::steady_clock::time_point start,
                                   std::chrono::steady_clock::time_point end) {
  if (end <= start) return 0;
  // The clock counts in a signed 64-bit unit, so its whole milliseconds always
  // fit the unsigned count.
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count());
}

}  // namespace kelvra::app
