/*
 * Reads just the member names of a JSON object; nested objects add none of theirs.
 */
#include "app/testing/review_rows.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

std::set<std::string> review_row_keys(const nlohmann::json& row) {
  std::set<std::string> keys;
  for (const auto& [key, value] : row.items()) keys.insert(key);
  return keys;
}

}  // namespace kelvra::app::testing
