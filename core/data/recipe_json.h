#pragma once

// The wire form of a data recipe. Every key may be left out; a key outside
// the six is refused, so a misspelt filter never silently widens an
// analysis, and only an object is a recipe (a positional array is not).
// Written with all six keys, an absent one as null.

#include <nlohmann/json_fwd.hpp>

#include "core/data/recipe.h"
#include "core/errors.h"
#include "core/json/codec.h"

namespace kelvra::core {

const JsonRecord<data::Recipe>& json_record(JsonType<data::Recipe>);

// The generic value in a box.
JsonBox wire_write_recipe_value(const data::Recipe& recipe);
JsonResult<data::Recipe> wire_read_recipe_value(const nlohmann::json& value);

namespace data {

// The recipe of an analysis request: the member `recipe` of the arguments,
// the empty recipe when it is absent. Any other shape (null, an array, a
// seventh key) fails with invalid_recipe "Supply a supported Data recipe.",
// and a `missing` other than "excludeWithCounts" or "requireComplete" with
// invalid_recipe "Choose a missing-value policy.".
MathOutcome<Recipe> data_read_recipe(const nlohmann::json& arguments);

}  // namespace data

}  // namespace kelvra::core
