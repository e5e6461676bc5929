#pragma once

// Reading a text (a stored record, a line of working) is a pure function of
// it, and the same texts are read again and again: every notebook command
// reads the whole current document, every question about a line reads the
// line. The texts read most keep what they read to, so a repeated read costs
// a lookup and a copy instead of a parse.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelvra::core {

// Texts kept per memo; when full, the memo starts again empty.
inline constexpr std::size_t kTextMemoSize = 512;
// Longer texts are parsed every time: they are rare, and keeping them would
// hold too much.
inline constexpr std::size_t kTextMemoMaxBytes = 65536;

template <typename T>
class TextMemo {
 public:
  // The record `text` parses to, parsed by `parse` (a pure function of the
  // text returning std::optional-like or expected-like values) when the memo
  // does not hold it. Only successful parses are kept.
  template <typename Parse>
  auto parse(std::string_view text, Parse&& parse_text) -> decltype(parse_text(text)) {
    if (text.size() > kTextMemoMaxBytes) return parse_text(text);
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = parsed_.find(text); found != parsed_.end()) return found->second;
    }
    auto parsed = parse_text(text);
    if (parsed) {
      const std::lock_guard lock(mutex_);
      if (parsed_.size() >= kTextMemoSize) parsed_.clear();
      parsed_.try_emplace(std::string(text), *parsed);
    }
    return parsed;
  }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  std::mutex mutex_;
  std::unordered_map<std::string, T, TextHash, std::equal_to<>> parsed_;
};

}  // namespace kelvra::core
