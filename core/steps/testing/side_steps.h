#pragma once

// Two written lines as a side generator receives them, and a step chain
// outlined in one text, so that a table of cases compares whole chains.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "core/notation.h"
#include "core/parser/item_reader.h"
#include "core/slips/normal_forms.h"
#include "core/steps/step_chain.h"

namespace kelvra::core::testing {

// The old and new forms of the side that changed, and where it sits.
struct SideLines {
  Expr old_side;
  Expr new_side;
  std::optional<std::string> relation;
  std::optional<Expr> other;
  std::size_t index = 0;

  SideContext context() const { return SideContext{relation, other, lookup_source_notation(), index}; }
};

// A line read under the prefix "s", its sums and products flattened.
inline ScalarItem read_step_line(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) {
    ADD_FAILURE() << text << ": " << reading.error();
    return item::Expression{};
  }
  return flatten_scalar_item(reading->item);
}

// The lines read under the prefix "s" and flattened, as the step namer
// hands them over: relations with the same code, or two
// expressions. The right side is the changed one when the left sides are
// the same, else the left.
inline SideLines side_lines(std::string_view old_text, std::string_view new_text) {
  const ScalarItem old_item = read_step_line(old_text);
  const ScalarItem new_item = read_step_line(new_text);
  const auto* old_relation = std::get_if<item::Relation>(&old_item);
  const auto* new_relation = std::get_if<item::Relation>(&new_item);
  if (old_relation != nullptr && new_relation != nullptr) {
    if (old_relation->left == new_relation->left) {
      return {old_relation->right, new_relation->right, old_relation->op, old_relation->left, 1};
    }
    return {old_relation->left, new_relation->left, old_relation->op, old_relation->right, 0};
  }
  const auto* old_expression = std::get_if<item::Expression>(&old_item);
  const auto* new_expression = std::get_if<item::Expression>(&new_item);
  if (old_expression == nullptr || new_expression == nullptr) {
    ADD_FAILURE() << old_text << " / " << new_text << ": not two relations or two expressions";
    return {};
  }
  return {old_expression->value, new_expression->value, std::nullopt, std::nullopt, 0};
}

// "way rule | does {slot=text} [from>to, ...] <first,second,y|n; ...> | ... |
// last line"; "none" for no chain. The attempts are shown only when the
// small step made some.
inline std::string outline_step_chain(const std::optional<StepChain>& chain) {
  if (!chain) return "none";
  std::string out = chain->way + " " + chain->rule;
  for (const StepLink& link : chain->links) {
    out += " | " + link.does;
    if (!link.values.empty()) {
      out += " {";
      for (const auto& [slot, text] : link.values) out += (out.back() == '{' ? "" : ",") + slot + "=" + text;
      out += "}";
    }
    if (!link.parts.empty()) {
      out += " [";
      for (const StepPart& part : link.parts) out += (out.back() == '[' ? "" : ", ") + part.from + ">" + part.to;
      out += "]";
    }
    if (!link.tried.empty()) {
      out += " <";
      for (const StepAttempt& attempt : link.tried) {
        out += (out.back() == '<' ? "" : "; ") + attempt.first + "," + attempt.second + (attempt.worked ? ",y" : ",n");
      }
      out += ">";
    }
  }
  out += " | " + (chain->links.empty() ? std::string("no links") : chain->links.back().line.value_or("no line"));
  return out;
}

// One row of a generator's table: the two lines and the outline expected.
struct SideStepCase {
  std::string_view old_line;
  std::string_view new_line;
  std::string_view outline;
};

// Runs the side generator, called as (old side, new side, context), on
// every row and compares the outlines.
template <typename Generator>
void expect_side_step_outlines(std::span<const SideStepCase> cases, Generator generator) {
  for (const SideStepCase& row : cases) {
    const SideLines lines = side_lines(row.old_line, row.new_line);
    EXPECT_EQ(outline_step_chain(generator(lines.old_side, lines.new_side, lines.context())), row.outline)
        << row.old_line << " -> " << row.new_line;
  }
}

}  // namespace kelvra::core::testing
