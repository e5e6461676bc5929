/*
 * Rebuilds a sequence rule as a tree in which each index node has become a sum of the index and a
 * fixed rational. The entry function negates the shift once, then a recursive visitor moves the
 * children out of each operator node, shifts them and joins them again. Sums and products are
 * joined by the sequences_make_ helpers, the other operators by building their node directly.
 */
#include "core/sequences/index_shift.h"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/rational.h"

namespace kelvra::core {
namespace {

// minus_a is already negated, so the recursion hands it down unchanged. The view index_name is
// copied into a string at each index node and need not outlive the call.
SequenceExpr shift_index_node(SequenceExpr node, std::string_view index_name, const BoundedRational& minus_a) {
  return std::visit(
      [&](auto&& v) -> SequenceExpr {
        using V = std::decay_t<decltype(v)>;
        // The name held by the old node is not read: Index i with index_name k becomes k + (-a).
        if constexpr (std::is_same_v<V, sequence_expr::Index>) {
          return sequences_make_add(sequence_expr::Index{std::string(index_name)}, sequence_expr::Rational{minus_a});
        } else if constexpr (std::is_same_v<V, sequence_expr::Negate>) {
          // Moving out of *v.value is fine because this call owns the node and drops it
          // afterwards.
          return sequence_expr::Negate{shift_index_node(std::move(*v.value), index_name, minus_a)};
        } else if constexpr (std::is_same_v<V, sequence_expr::Add>) {
          return sequences_make_add(shift_index_node(std::move(*v.left), index_name, minus_a),
                                    shift_index_node(std::move(*v.right), index_name, minus_a));
        } else if constexpr (std::is_same_v<V, sequence_expr::Multiply>) {
          return sequences_make_multiply(shift_index_node(std::move(*v.left), index_name, minus_a),
                                         shift_index_node(std::move(*v.right), index_name, minus_a));
        } else if constexpr (std::is_same_v<V, sequence_expr::Divide>) {
          return sequence_expr::Divide{shift_index_node(std::move(*v.left), index_name, minus_a),
                                       shift_index_node(std::move(*v.right), index_name, minus_a)};
        } else if constexpr (std::is_same_v<V, sequence_expr::IntegerPower>) {
          return sequence_expr::IntegerPower{shift_index_node(std::move(*v.base), index_name, minus_a),
                                             shift_index_node(std::move(*v.exponent), index_name, minus_a)};
        } else {
          // A node kind added to the variant also lands here and passes through unshifted, so one
          // that has children needs its own branch above.
          return std::move(v);  // rational, parameter, previous
        }
      },
      std::move(node.variant()));
}

}  // namespace

// For a = 3 the index n becomes n + (-3), for a = -3 it becomes n + 3.
SequenceExpr shift_sequence_index(SequenceExpr expression, std::string_view index_name, std::int64_t a) {
  // Negated as a rational: -a of the most negative machine integer does not
  // fit in one.
  const BoundedRational minus_a = rational_negate(rational_from_integer(a));
  return shift_index_node(std::move(expression), index_name, minus_a);
}

}  // namespace kelvra::core
