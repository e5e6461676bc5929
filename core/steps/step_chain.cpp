#include "core/steps/step_chain.h"

#include <variant>

namespace kelvra::core {

std::optional<ItemSides> split_item_sides(const ScalarItem& item) {
  if (const auto* expression = std::get_if<item::Expression>(&item)) {
    return ItemSides{std::nullopt, {expression->value}};
  }
  const auto* relation = std::get_if<item::Relation>(&item);
  if (relation == nullptr) return std::nullopt;
  const std::string& op = relation->op;
  if (op != "eq" && op != "lt" && op != "le" && op != "gt" && op != "ge") return std::nullopt;
  return ItemSides{op, {relation->left, relation->right}};
}

Expr clone_other_side(std::span<const Expr> sides, std::size_t index) { return sides[index == 0 ? 1 : 0]; }

}  // namespace kelvra::core
