#pragma once

// Parsing a stored record is a pure function of its text, and the same texts
// are parsed again and again while one notebook is worked on: every command
// reads the whole current document. The texts read most keep what they parse
// to, so a repeated read costs a lookup and a copy instead of a parse.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kelvra::app {

// Parsed texts kept per record type; when full, the memo starts again empty.
inline constexpr std::size_t kParsedRecordMemoSize = 512;
// Longer texts are parsed every time: they are rare, and keeping them would
// hold too much.
inline constexpr std::size_t kParsedRecordMemoMaxBytes = 65536;

template <typename T>
class ParsedRecordMemo {
 public:
  // The record `text` parses to, parsed by `parse` (a pure function of the
  // text returning std::optional-like or expected-like values) when the memo
  // does not hold it. Only successful parses are kept.
  template <typename Parse>
  auto parse(std::string_view text, Parse&& parse_text) -> decltype(parse_text(text)) {
    if (text.size() > kParsedRecordMemoMaxBytes) return parse_text(text);
    {
      const std::lock_guard lock(mutex_);
      if (const auto found = parsed_.find(text); found != parsed_.end()) return found->second;
    }
    auto parsed = parse_text(text);
    if (parsed) {
      const std::lock_guard lock(mutex_);
      if (parsed_.size() >= kParsedRecordMemoSize) parsed_.clear();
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

}  // namespace kelvra::app
