#include "core/data/records.h"

#include <algorithm>

namespace kelvra::core::data {

ColumnInterpretation data_default_read_options() {
  ColumnInterpretation options;
  options.boolean_token_map = {{"false", false}, {"true", true}};
  return options;
}

bool column_has_level(const Column& column, std::string_view id) {
  return std::any_of(column.category_levels.begin(), column.category_levels.end(),
                     [&](const Level& level) { return level.id == id; });
}

}  // namespace kelvra::core::data
