#pragma once

// The recipe of one data analysis: which rows it looks at and how. The
// filter, grouping, binning and comparison are kept as the JSON values they
// were given; the data engine reads them where it uses them.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::core::data {

struct Recipe {
  std::optional<nlohmann::json> filter;
  // The missing-value policy ("requireComplete", "excludeWithCounts"), checked
  // by the data engine.
  std::optional<std::string> missing;
  std::optional<std::vector<std::string>> selected_columns;  // column ids
  std::optional<nlohmann::json> group_by;
  std::optional<nlohmann::json> binning;
  std::optional<nlohmann::json> comparison;
  friend bool operator==(const Recipe&, const Recipe&) = default;
};

}  // namespace kelvra::core::data
