#pragma once

// Keys that name a JSON value among others without writing it as text.

#include <string>

#include <nlohmann/json.hpp>

#include "core/text/length_prefixed.h"

namespace kelvra::core {

// Appends `value` to a key as its shape and its parts: an object's members
// in key order and an array's elements each after a mark of their own, every
// key and text by its length and bytes (append_length_prefixed) and every
// other value as written. Two values append the same exactly when they are
// written the same, and no text is escaped to say so.
inline void append_json_key(std::string& key, const nlohmann::json& value) {
  if (value.is_string()) {
    key.push_back('"');
    append_length_prefixed(key, value.get_ref<const std::string&>());
  } else if (value.is_object()) {
    key.push_back('{');
    for (auto member = value.begin(); member != value.end(); ++member) {
      key.push_back(',');
      append_length_prefixed(key, member.key());
      append_json_key(key, member.value());
    }
    key.push_back('}');
  } else if (value.is_array()) {
    key.push_back('[');
    for (const nlohmann::json& element : value) {
      key.push_back(',');
      append_json_key(key, element);
    }
    key.push_back(']');
  } else {
    key.append(value.dump());
  }
}

}  // namespace kelvra::core
