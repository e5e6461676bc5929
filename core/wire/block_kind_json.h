#pragma once

// The JSON name of a proof block's kind: written as its name, read from the
// name as a string or from an object whose one key is the name and whose
// value is null.

#include "core/json/codec.h"
#include "core/logic/block_kind.h"

namespace kelvra::core {

const JsonEnum<logic::BlockKind>& json_enum(JsonType<logic::BlockKind>);

}  // namespace kelvra::core
