#pragma once

// The kind of a logic proof block and its JSON name. The stored proof tree
// and the proof kernel's blocks share it: written as its name, read from the
// name as a string or from an object whose one key is the name and whose
// value is null.

#include "core/json/codec.h"

namespace kelvra::core {

namespace logic {

// Why a block was opened: the proof itself, an assumption to discharge, an
// arbitrary object to generalise over, or a witness of an existential.
enum class BlockKind { Root, Assumption, Arbitrary, Existential };

}  // namespace logic

const JsonEnum<logic::BlockKind>& json_enum(JsonType<logic::BlockKind>);

}  // namespace kelvra::core
