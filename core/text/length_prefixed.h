#pragma once

// Keys made of several texts, each written with its length first.

#include <string>
#include <string_view>

namespace kelvra::core {

// Appends `part` as its length, a colon and its bytes, so no two different
// sequences of parts make the same key, whatever the texts hold, and no text
// needs escaping first.
inline void append_length_prefixed(std::string& key, std::string_view part) {
  key.append(std::to_string(part.size()));
  key.push_back(':');
  key.append(part);
}

}  // namespace kelvra::core
