#pragma once

// Keys that name a JSON value among others without writing it as text.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::core {

// Appends `value` to a key as its shape and its parts: an object's members
// in key order and an array's elements each after a mark of their own, every
// key and text by its length and bytes (append_length_prefixed) and every
// other value as written. Two values append the same exactly when they are
// written the same, and no text is escaped to say so.
void append_json_key(std::string& key, const nlohmann::json& value);

}  // namespace kelvra::core
