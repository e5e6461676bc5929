#include "core/data/records.h"

namespace kelvra::core::data {

ColumnInterpretation data_default_read_options() {
  ColumnInterpretation options;
  options.boolean_token_map = {{"false", false}, {"true", true}};
  return options;
}

}  // namespace kelvra::core::data
