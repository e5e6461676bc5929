#pragma once

// Replacement of every occurrence of a text.

#include <string>
#include <string_view>

namespace kelvra::core {

// Replaces every occurrence of `pattern`, left to right without overlap; the
// replaced text is not searched again. An empty pattern changes nothing.
inline void replace_every(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return;
  std::size_t at = text.find(pattern);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (; at != std::string::npos; at = text.find(pattern, from)) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + pattern.size();
  }
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

}  // namespace kelvra::core
