#pragma once

// The keys of a review row or a proposal, in sorted order: what a test
// compares when only the row's shape is in question.

#include <set>
#include <string>

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

inline std::set<std::string> review_row_keys(const nlohmann::json& row) {
  std::set<std::string> keys;
  for (const auto& [key, value] : row.items()) keys.insert(key);
  return keys;
}

}  // namespace kelvra::app::testing
