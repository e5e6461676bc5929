/*
 * Ties block kinds to their JSON names by position in one shared table.
 */
#include "core/wire/block_kind_json.h"

namespace kelvra::core {

const JsonEnum<logic::BlockKind>& json_enum(JsonType<logic::BlockKind>) {
  static const JsonEnum<logic::BlockKind> names{"root", "assumption", "arbitrary", "existential"};
  return names;
}

}  // namespace kelvra::core
