#pragma once

// The wire form of a math item's meaning, tagged by `kind`: "expression",
// "relation", "functionDefinition" or "scalarDefinition", with the variant's
// members beside the tag.

#include "core/expr.h"
#include "core/json/codec.h"
#include "core/wire/expr_json.h"

namespace kelvra::core {

const JsonTaggedFamily<Meaning>& json_tagged(JsonType<Meaning>);

// Never fails.
nlohmann::json wire_write_meaning_value(const Meaning& meaning);

}  // namespace kelvra::core
