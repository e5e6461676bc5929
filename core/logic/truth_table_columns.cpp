/*
 * Flattens a propositional formula into a list of distinct subformulas and a set of atom ids, both
 * owned by the caller. The public function and the operand helper call each other: the helper
 * descends first, then the formula itself is looked up or appended, which produces the post-order.
 * An error ends the descent and is passed up unchanged.
 */
#include "core/logic/truth_table_columns.h"

#include <type_traits>
#include <variant>

namespace kelvra::core::logic {

namespace {

MathError truth_table_needs_propositional_error() {
  return math_error_with_code("operation_unavailable",
                              "Truth tables require propositional formulas with zero-arity predicates.");
}

// Registers the operands of `formula`, left before right, stopping at the
// first failure.
MathOutcome<void> register_truth_table_operands(const Formula& formula, std::vector<Formula>& columns,
                                                std::set<std::string>& atoms) {
  return std::visit(
      [&](const auto& node) -> MathOutcome<void> {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, formula::Predicate>) {
          if (!node.arguments.empty()) return std::unexpected(truth_table_needs_propositional_error());
          atoms.insert(node.symbol_id);
          return {};
        } else if constexpr (std::is_same_v<Node, formula::Truth> || std::is_same_v<Node, formula::Falsity>) {
          return {};
        } else if constexpr (std::is_same_v<Node, formula::Not>) {
          // Only the operand's success matters here; its column index is dropped.
          auto body = logic_register_truth_table_columns(*node.body, columns, atoms);
          if (!body) return std::unexpected(std::move(body.error()));
          return {};
        } else if constexpr (std::is_same_v<Node, formula::And> || std::is_same_v<Node, formula::Or> ||
                             std::is_same_v<Node, formula::Implies> || std::is_same_v<Node, formula::Iff>) {
          auto left = logic_register_truth_table_columns(*node.left, columns, atoms);
          if (!left) return std::unexpected(std::move(left.error()));
          auto right = logic_register_truth_table_columns(*node.right, columns, atoms);
          if (!right) return std::unexpected(std::move(right.error()));
          return {};
        } else {
          // Equality and the quantifiers have no truth value without objects.
          return std::unexpected(truth_table_needs_propositional_error());
        }
      },
      static_cast<const Formula::variant&>(formula));
}

}  // namespace

MathOutcome<std::uint64_t> logic_register_truth_table_columns(const Formula& formula, std::vector<Formula>& columns,
                                                              std::set<std::string>& atoms) {
  // The operands are walked even if the formula is already listed; they then find their own
  // columns again and add nothing.
  if (auto operands = register_truth_table_operands(formula, columns, atoms); !operands) {
    return std::unexpected(std::move(operands.error()));
  }
  // A linear search by equality. For `p and p` the second p finds column 0, and the conjunction
  // becomes column 1. The list's length is not limited here; the table builder tests it after
  // registering everything.
  for (std::size_t index = 0; index < columns.size(); ++index) {
    if (columns[index] == formula) return static_cast<std::uint64_t>(index);
  }
  columns.push_back(formula);
  return static_cast<std::uint64_t>(columns.size() - 1);
}

}  // namespace kelvra::core::logic
