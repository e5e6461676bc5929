#pragma once

// The wire form of a data recipe. Every key may be left out (an empty array
// reads as the empty recipe); a key outside the six is refused, so a
// misspelt filter never silently widens an analysis. Written with all six
// keys, an absent one as null.

#include "core/data/recipe.h"
#include "core/json/codec.h"

namespace kelvra::core {

const JsonRecord<data::Recipe>& json_record(JsonType<data::Recipe>);

nlohmann::json wire_write_recipe_value(const data::Recipe& recipe);
JsonResult<data::Recipe> wire_read_recipe_value(const nlohmann::json& value);

}  // namespace kelvra::core
