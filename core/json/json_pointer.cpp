#include "core/json/json_pointer.h"

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvra::core {

namespace {

// One reference token with its escapes undone, or none when an escape is not
// one of the two the standard defines.
std::optional<std::string> pointer_unescaped_token(std::string_view token) {
  std::string text;
  text.reserve(token.size());
  for (std::size_t index = 0; index < token.size(); ++index) {
    if (token[index] != '~') {
      text.push_back(token[index]);
      continue;
    }
    if (index + 1 == token.size()) return std::nullopt;
    const char escaped = token[++index];
    if (escaped == '0') {
      text.push_back('~');
    } else if (escaped == '1') {
      text.push_back('/');
    } else {
      return std::nullopt;
    }
  }
  return text;
}

// The array position a token names, or none when it is no canonical decimal
// or lies past `size`. Stopping as soon as the position reaches the size
// keeps a long run of digits from overflowing: an array never holds near
// SIZE_MAX / 10 values.
std::optional<std::size_t> pointer_array_position(std::string_view token, std::size_t size) {
  if (token.empty() || (token.size() > 1 && token.front() == '0')) return std::nullopt;
  std::size_t position = 0;
  for (const char digit : token) {
    if (digit < '0' || digit > '9') return std::nullopt;
    position = position * 10 + static_cast<std::size_t>(digit - '0');
    if (position >= size) return std::nullopt;
  }
  return position;
}

}  // namespace

const nlohmann::json* json_pointer_find(const nlohmann::json& document, std::string_view path) {
  if (path.empty()) return &document;
  if (path.front() != '/') return nullptr;
  const nlohmann::json* current = &document;
  std::size_t start = 1;
  while (true) {
    const std::size_t end = path.find('/', start);
    const std::string_view raw =
        path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    const std::optional<std::string> token = pointer_unescaped_token(raw);
    if (!token) return nullptr;
    if (current->is_object()) {
      const auto found = current->find(*token);
      if (found == current->end()) return nullptr;
      current = &*found;
    } else if (current->is_array()) {
      const std::optional<std::size_t> position = pointer_array_position(*token, current->size());
      if (!position) return nullptr;
      current = &(*current)[*position];
    } else {
      return nullptr;
    }
    if (end == std::string_view::npos) return current;
    start = end + 1;
  }
}

}  // namespace kelvra::core
