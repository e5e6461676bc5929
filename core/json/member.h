#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace kelvra::core {

// The member `key` of an object, or null when the value is no object or lacks
// it: stored and sent values are never taken on trust to have their shape.
inline const nlohmann::json* json_member(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

}  // namespace kelvra::core
