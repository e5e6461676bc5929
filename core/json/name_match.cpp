/*
 * Both matchers walk the declared names in order and return the position of the first exact match.
 * When none matches they build the error text from the rejected name and the declared list.
 */
#include "core/json/name_match.h"

#include <string>

namespace kelvra::core {

JsonResult<std::size_t> match_json_field(const JsonRecordOps& ops, std::string_view key) {
  for (std::size_t i = 0; i < ops.keys.size(); ++i) {
    if (ops.keys[i].size() == key.size() && ops.keys[i] == key) return i;
  }
  // With two fields this answers 2, which is not a field index, so a caller must compare it with
  // the field count before using it.
  if (ops.unknown_keys == JsonUnknownKeys::Skip) return ops.keys.size();
  std::string message = "unknown field `" + std::string(key) + "`";
  message += ops.keys.empty() ? ", there are no fields" : ", expected " + json_name_list(ops.keys);
  return std::unexpected(JsonError{JsonErrorKind::Data, std::move(message)});
}

JsonResult<std::size_t> match_json_name(std::span<const std::string_view> names, std::string_view name) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i].size() == name.size() && names[i] == name) return i;
  }
  std::string message = "unknown variant `" + std::string(name) + "`";
  message += names.empty() ? ", there are no variants" : ", expected " + json_name_list(names);
  return std::unexpected(JsonError{JsonErrorKind::Data, std::move(message)});
}

}  // namespace kelvra::core
