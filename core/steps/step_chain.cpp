/*
 * Takes a line apart into copies of the sides a step may change. The test of the relation's code
 * sits in one function, so a relation refused there has no sides here either.
 */
#include "core/steps/step_chain.h"

#include <variant>

namespace kelvra::core {

// The pointer leads into `item`, so it must not outlive it.
const item::Relation* step_relation(const ScalarItem& item) {
  const auto* relation = std::get_if<item::Relation>(&item);
  if (relation == nullptr) return nullptr;
  const std::string& op = relation->op;
  if (op != "eq" && op != "lt" && op != "le" && op != "gt" && op != "ge") return nullptr;
  return relation;
}

std::optional<ItemSides> split_item_sides(const ScalarItem& item) {
  if (const auto* expression = std::get_if<item::Expression>(&item)) {
    return ItemSides{std::nullopt, {expression->value}};
  }
  const item::Relation* relation = step_relation(item);
  if (relation == nullptr) return std::nullopt;
  ItemSides sides{relation->op, {}};
  sides.sides.reserve(2);
  sides.sides.push_back(relation->left);
  sides.sides.push_back(relation->right);
  return sides;
}

// Needs two sides: with a single one, index 0 would read past the end.
Expr clone_other_side(std::span<const Expr> sides, std::size_t index) { return sides[index == 0 ? 1 : 0]; }

}  // namespace kelvra::core
