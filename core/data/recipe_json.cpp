/*
 * Maps a recipe to and from JSON through one table of its fields, and reads the recipe of an
 * analysis request in two steps: shape first, then missing-value policy. Request reading replaces
 * the detailed reader errors with a single message.
 */
#include "core/data/recipe_json.h"

#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::core {

const JsonRecord<data::Recipe>& json_record(JsonType<data::Recipe>) {
  using data::Recipe;
  // Built on the first call and shared from then on. The order of the fields is part of the
  // format: it is the order keys are written in and the positions the record reader gives to array
  // elements.
  static const JsonRecord<Recipe> record(
      "Recipe", JsonUnknownKeys::Refuse,
      {json_field<&Recipe::filter>("filter", kJsonMayEndBefore),
       json_field<&Recipe::missing>("missing", kJsonMayEndBefore),
       json_field<&Recipe::selected_columns>("selectedColumns", kJsonMayEndBefore),
       json_field<&Recipe::group_by>("groupBy", kJsonMayEndBefore),
       json_field<&Recipe::binning>("binning", kJsonMayEndBefore),
       json_field<&Recipe::comparison>("comparison", kJsonMayEndBefore)});
  return record;
}

JsonBox wire_write_recipe_value(const data::Recipe& recipe) { return write_json_box(recipe); }

JsonResult<data::Recipe> wire_read_recipe_value(const nlohmann::json& value) {
  // The record reader would take an array as the six keys in order; a
  // request's recipe is an object.
  if (json_array_size(value).has_value()) {
    return std::unexpected(JsonError{JsonErrorKind::Data, "invalid type: sequence, expected struct Recipe"});
  }
  return read_json_value<data::Recipe>(value);
}

namespace data {

MathOutcome<Recipe> data_read_recipe(const nlohmann::json& arguments) {
  const nlohmann::json* given = json_member(arguments, "recipe");
  // An absent member gives the empty recipe, but an explicit null counts as given and is refused.
  JsonResult<Recipe> recipe = given != nullptr ? wire_read_recipe_value(*given) : JsonResult<Recipe>(Recipe{});
  if (!recipe) return std::unexpected(math_error_with_code("invalid_recipe", "Supply a supported Data recipe."));
  // An unset policy passes here; analyses that meet missing values raise their own error.
  if (recipe->missing && *recipe->missing != "excludeWithCounts" && *recipe->missing != "requireComplete") {
    return std::unexpected(math_error_with_code("invalid_recipe", "Choose a missing-value policy."));
  }
  return std::move(*recipe);
}

}  // namespace data

}  // namespace kelvra::core
