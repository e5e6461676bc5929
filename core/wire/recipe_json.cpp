/*
 * Describes the recipe's JSON keys in one table, which the generic codec uses for both writing and
 * reading.
 */
#include "core/wire/recipe_json.h"

namespace kelvra::core {

const JsonRecord<data::Recipe>& json_record(JsonType<data::Recipe>) {
  using data::Recipe;
  // Built once, on the first call. Field order is also the array form's order. `selectedColumns`
  // differs from the rest: left out it is empty, but null is refused.
  static const JsonRecord<Recipe> record(
      "Recipe", JsonUnknownKeys::Refuse,
      {json_field<&Recipe::filter>("filter", kJsonMayEndBefore),
       json_field<&Recipe::missing>("missing", kJsonMayEndBefore),
       json_field<&Recipe::selected_columns>("selectedColumns", {JsonPresence::Defaulted}),
       json_field<&Recipe::group_by>("groupBy", kJsonMayEndBefore),
       json_field<&Recipe::binning>("binning", kJsonMayEndBefore),
       json_field<&Recipe::comparison>("comparison", kJsonMayEndBefore)});
  return record;
}

nlohmann::json wire_write_recipe_value(const data::Recipe& recipe) { return write_json_value(recipe); }

JsonResult<data::Recipe> wire_read_recipe_value(const nlohmann::json& value) {
  return read_json_value<data::Recipe>(value);
}

}  // namespace kelvra::core
