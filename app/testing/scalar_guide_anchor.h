#pragma once

// Test support: the anchor a scalar guide is made for, an item of scope "s"
// in notebook "nb" with its context, as the guide start captures them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/json/guide_json.h"
#include "app/json/math_document_json.h"
#include "app/testing/operation_documents.h"
#include "app/testing/scalar_items.h"

namespace kelvra::app::testing {

// The given value a = `value`, as a checked context writes it.
inline nlohmann::json given_a(std::int64_t value) {
  return nlohmann::json{{"sources", nlohmann::json::array()}, {"symbolId", "s:a"}, {"value", exact_value(value)}};
}

// `text` (item "item-q", version "v-q") solved for x in context "ctx-q",
// with a = 4 given and evaluated at x = 3.
inline GuideAnchor scalar_guide_anchor(std::string_view text = "x^2 - a = 0") {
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
  context.evaluation_argument = nlohmann::json{{"sources", nlohmann::json::array()}, {"value", exact_value(3)}};
  return GuideAnchor{{"scalar-algebra-v1", 1}, "v-q", std::nullopt, "src-1",
                     nlohmann::json{{"computed", nullptr},
                                    {"context", wire_write_context_value(context)},
                                    {"item", wire_write_item_value(item)}}};
}

}  // namespace kelvra::app::testing
