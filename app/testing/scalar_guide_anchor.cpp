/*
 * Assembles a guide anchor from an item and a context tied together by ids, then writes both as
 * JSON. The ids must agree: "ctx-q" joins item to context, "v-q" joins anchor to item, and "s:a"
 * joins the given value to its symbol.
 */
#include "app/testing/scalar_guide_anchor.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json given_a(std::int64_t value) {
  return nlohmann::json{{"sources", nlohmann::json::array()}, {"symbolId", "s:a"}, {"value", exact_value(value)}};
}

GuideAnchor scalar_guide_anchor(std::string_view text) {
  Item item = scalar_item_version("item-q", "v-q", text);
  item.notebook_id = "nb";
  item.context_version_id = "ctx-q";
  Context context;
  context.id = "ctx-q";
  context.notebook_id = "nb";
  context.scope_id = "s";
  context.symbols = {{"s:a", "a", "scalar"}, {"s:x", "x", "scalar"}};
  context.target_symbol_id = "s:x";
  context.given_values = {given_a(4)};
  // With the default text, x = 3 and a = 4 give 9 - 4 = 5, not 0, so the argument is no solution.
  context.evaluation_argument = nlohmann::json{{"sources", nlohmann::json::array()}, {"value", exact_value(3)}};
  return GuideAnchor{{"scalar-algebra-v1", 1}, "v-q", std::nullopt, "src-1",
                     nlohmann::json{{"computed", nullptr},
                                    {"context", wire_write_context_value(context)},
                                    {"item", wire_write_item_value(item)}}};
}

}  // namespace kelvra::app::testing
