#pragma once

// A step chain written as one short text, so that a table of cases can pin a
// whole chain (its way, rule, small steps, values, parts, attempts and lines)
// in one readable string, and the items the step tests start from.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/parser/item_reader.h"
#include "core/slips/normal_forms.h"
#include "core/steps/step_chain.h"

namespace kelvra::core::testing {

// "way rule" then, per small step, "; does" followed by " slot=text" for each
// value, " [from>to, ...]" for its parts, " (first,second,+|- ...)" for its
// attempts and " : line" (" : -" when it has none). "none" for no chain.
inline std::string describe_step_chain(const std::optional<StepChain>& chain) {
  if (!chain) return "none";
  std::string text = chain->way + " " + chain->rule;
  for (const StepLink& link : chain->links) {
    text += "; " + link.does;
    for (const auto& [slot, value] : link.values) text += " " + slot + "=" + value;
    if (!link.parts.empty()) {
      text += " [";
      for (std::size_t i = 0; i < link.parts.size(); ++i) {
        if (i > 0) text += ", ";
        text += link.parts[i].from + ">" + link.parts[i].to;
      }
      text += "]";
    }
    if (!link.tried.empty()) {
      text += " (";
      for (std::size_t i = 0; i < link.tried.size(); ++i) {
        if (i > 0) text += " ";
        text += link.tried[i].first + "," + link.tried[i].second + (link.tried[i].worked ? ",+" : ",-");
      }
      text += ")";
    }
    text += " : " + link.line.value_or("-");
  }
  return text;
}

// The item of the text read with the letters under the prefix "s" and
// flattened, as the step namer hands items on.
inline ScalarItem read_step_item(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) {
    ADD_FAILURE() << "not read: " << text;
    return item::Expression{};
  }
  return flatten_scalar_item(reading->item);
}

// The one expression of an expression item's text.
inline Expr read_step_expr(std::string_view text) {
  const ScalarItem item = read_step_item(text);
  const auto* expression = std::get_if<item::Expression>(&item);
  if (expression == nullptr) {
    ADD_FAILURE() << "not an expression: " << text;
    return Expr();
  }
  return expression->value;
}

}  // namespace kelvra::core::testing
