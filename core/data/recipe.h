#pragma once

// The recipe of one data analysis: which rows it looks at and how. The
// filter, grouping, binning and comparison are kept as the JSON values they
// were given; the data engine reads them where it uses them.

#include <optional>
#include <string>
#include <vector>

#include "core/json/json_box.h"

namespace kelvra::core::data {

struct Recipe {
  std::optional<JsonBox> filter;
  // The missing-value policy ("requireComplete", "excludeWithCounts"), checked
  // by the data engine.
  std::optional<std::string> missing;
  std::optional<std::vector<std::string>> selected_columns;  // column ids
  std::optional<JsonBox> group_by;
  std::optional<JsonBox> binning;
  std::optional<JsonBox> comparison;
  friend bool operator==(const Recipe&, const Recipe&) = default;
};

}  // namespace kelvra::core::data
