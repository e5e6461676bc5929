/*
 * Builds add and multiply nodes and lists a node's direct children in a fixed order, so that code
 * walking a tree need not know every node kind.
 */
#include "core/sequences/sequence_expr.h"

#include <type_traits>
#include <utility>

namespace kelvra::core {

SequenceExprChildren sequences_expression_children(const SequenceExpr& expression) {
  return std::visit(
      [](const auto& node) -> SequenceExprChildren {
        using V = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<V, sequence_expr::Negate>) {
          // The pointers are borrowed from the boxes inside the node, so they hold only while it
          // lives unchanged.
          return {{&*node.value, nullptr}, 1};
        } else if constexpr (std::is_same_v<V, sequence_expr::IntegerPower>) {
          return {{&*node.base, &*node.exponent}, 2};
        } else if constexpr (std::is_same_v<V, sequence_expr::Add> || std::is_same_v<V, sequence_expr::Multiply> ||
                             std::is_same_v<V, sequence_expr::Divide>) {
          return {{&*node.left, &*node.right}, 2};
        } else {
          // Any kind not named above counts as a leaf, so a new kind with children needs its own
          // branch.
          return {};
        }
      },
      expression.variant());
}

SequenceExpr sequences_make_add(SequenceExpr left, SequenceExpr right) {
  return sequence_expr::Add{std::move(left), std::move(right)};
}

SequenceExpr sequences_make_multiply(SequenceExpr left, SequenceExpr right) {
  return sequence_expr::Multiply{std::move(left), std::move(right)};
}

}  // namespace kelvra::core
