/*
 * Turns premises and a goal into a finished table in three stages: check and register the formulas
 * as shared columns, compile each distinct column into a flat node array, then evaluate the
 * compiled columns in each row. The row number doubles as the assignment, one bit per atom.
 * Premises and goal are judged from the same row values through their column indexes, so they are
 * not evaluated a second time. An error at any stage returns before a table is handed out.
 */
#include "core/logic/truth_table.h"

#include <algorithm>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/logic/formula_checks.h"
#include "core/logic/formula_display.h"
#include "core/logic/truth_table_columns.h"

namespace kelvra::core::logic {

namespace {

// A column compiled once for the rows: the same nodes as the formula, with
// each atom replaced by its position in the sorted atom list, so a row is a
// bit mask and nothing is looked up by name.
struct TruthNode {
  enum class Op { Atom, Truth, Falsity, Not, And, Or, Implies, Iff } op = Op::Truth;
  std::size_t first = 0;   // an operand's node, or the atom's position
  std::size_t second = 0;  // the right operand's node
};

// Nodes lie in post-order, operands before the node that points at them, so the root is the last
// entry.
struct CompiledColumn {
  std::vector<TruthNode> nodes;
  std::size_t root = 0;
};

// Returns the position of the formula's own node. Equal subformulas are not shared within a
// column: `p and p` gives atoms at 0 and 1 and an And at 2 that points at both.
std::size_t compile_truth_node(const Formula& formula, const std::map<std::string, std::size_t>& atom_positions,
                               std::vector<TruthNode>& nodes) {
  TruthNode node;
  std::visit(
      [&](const auto& part) {
        using Part = std::decay_t<decltype(part)>;
        using Op = TruthNode::Op;
        if constexpr (std::is_same_v<Part, formula::Predicate>) {
          // `at` throws on an unknown id, so every formula compiled here must have passed through
          // registration, which puts each predicate's id in the atom set.
          node = {Op::Atom, atom_positions.at(part.symbol_id), 0};
        } else if constexpr (std::is_same_v<Part, formula::Falsity>) {
          node.op = Op::Falsity;
        } else if constexpr (std::is_same_v<Part, formula::Not>) {
          node = {Op::Not, compile_truth_node(*part.body, atom_positions, nodes), 0};
        } else if constexpr (std::is_same_v<Part, formula::And> || std::is_same_v<Part, formula::Or> ||
                             std::is_same_v<Part, formula::Implies> || std::is_same_v<Part, formula::Iff>) {
          const std::size_t left = compile_truth_node(*part.left, atom_positions, nodes);
          const std::size_t right = compile_truth_node(*part.right, atom_positions, nodes);
          const Op op = std::is_same_v<Part, formula::And>       ? Op::And
                        : std::is_same_v<Part, formula::Or>      ? Op::Or
                        : std::is_same_v<Part, formula::Implies> ? Op::Implies
                                                                 : Op::Iff;
          node = {op, left, right};
        } else {
          // Truth; the collection admitted nothing else.
          node.op = Op::Truth;
        }
      },
      static_cast<const Formula::variant&>(formula));
  // Pushed only after the operands, because the recursive calls grow the vector and could move a
  // node already placed in it.
  nodes.push_back(node);
  return nodes.size() - 1;
}

// Charges one visit per node reached, and reaches exactly the nodes that the
// model evaluation would in the row's one-object model: `and`, `or` and
// `implies` skip their right side when the left decides.
MathOutcome<bool> evaluate_truth_node(const CompiledColumn& column, std::size_t index, std::uint64_t row_atoms,
                                      VisitBudget& budget) {
  if (auto visit = check_visit_budget(budget); !visit) return std::unexpected(std::move(visit.error()));
  const TruthNode& node = column.nodes[index];
  using Op = TruthNode::Op;
  switch (node.op) {
    case Op::Atom:
      // With atoms p and q, p sits at bit 1 and q at bit 0, so row 2 (binary 10) makes p true and
      // q false.
      return ((row_atoms >> node.first) & 1U) != 0;
    case Op::Truth:
      return true;
    case Op::Falsity:
      return false;
    case Op::Not: {
      auto body = evaluate_truth_node(column, node.first, row_atoms, budget);
      if (!body) return body;
      return !*body;
    }
    case Op::And:
    case Op::Or:
    case Op::Implies: {
      auto left = evaluate_truth_node(column, node.first, row_atoms, budget);
      if (!left) return left;
      if (node.op == Op::And && !*left) return false;
      if (node.op == Op::Or && *left) return true;
      if (node.op == Op::Implies && !*left) return true;
      // When the left side has not decided, the value of all three connectives is that of the
      // right side.
      return evaluate_truth_node(column, node.second, row_atoms, budget);
    }
    case Op::Iff: {
      auto left = evaluate_truth_node(column, node.first, row_atoms, budget);
      if (!left) return left;
      // Neither value of the left settles an `iff`, so the right side is visited as well.
      auto right = evaluate_truth_node(column, node.second, row_atoms, budget);
      if (!right) return right;
      return *left == *right;
    }
  }
  return false;
}

}  // namespace

MathOutcome<TruthTable> logic_truth_table(const std::vector<Formula>& premises, const std::optional<Formula>& goal,
                                          const std::vector<Symbol>& signature, VisitBudget& budget) {
  const std::set<std::string> no_parameters;
  std::vector<Formula> columns;
  std::set<std::string> atom_set;
  TruthTable table;
  // Both lists are shared by all calls, so a goal that repeats a premise gets that premise's
  // column index.
  const auto collect = [&](const Formula& formula) -> MathOutcome<std::uint64_t> {
    if (auto checked = logic_check_formula(formula, signature, no_parameters); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    return logic_register_truth_table_columns(formula, columns, atom_set);
  };
  for (const Formula& premise : premises) {
    auto index = collect(premise);
    if (!index) return std::unexpected(std::move(index.error()));
    table.premise_columns.push_back(*index);
  }
  if (goal) {
    auto index = collect(*goal);
    if (!index) return std::unexpected(std::move(index.error()));
    table.goal_column = *index;
  }
  // Must come before the shift and the allocation below, whose sizes grow with both counts: 12
  // atoms already make 4096 rows.
  if (atom_set.size() > kLogicMaxTruthAtoms || columns.size() > kLogicMaxTruthColumns) {
    return std::unexpected(
        math_error_with_code("logic_limit", "Truth tables admit at most 12 atoms and 256 distinct columns."));
  }

  // std::set already iterates byte-wise. The first atom is the row number's
  // most significant bit, so its bit in the row mask is n - 1.
  table.atoms.assign(atom_set.begin(), atom_set.end());
  const std::size_t atoms = table.atoms.size();
  std::map<std::string, std::size_t> atom_bits;
  for (std::size_t i = 0; i < atoms; ++i) atom_bits[table.atoms[i]] = atoms - 1 - i;

  std::vector<CompiledColumn> compiled(columns.size());
  for (std::size_t c = 0; c < columns.size(); ++c) {
    compiled[c].root = compile_truth_node(columns[c], atom_bits, compiled[c].nodes);
  }

  const std::uint64_t rows = std::uint64_t{1} << atoms;
  // No atoms give one row and one atom gives two, so rows / 4 would be 0; the minimum of 1 keeps a
  // group for them.
  const std::size_t groups = std::max<std::uint64_t>(1, rows / 4);
  std::vector<std::vector<std::uint8_t>> values(columns.size(), std::vector<std::uint8_t>(groups, 0));
  std::vector<bool> row_values(columns.size());
  for (std::uint64_t row = 0; row < rows; ++row) {
    for (std::size_t c = 0; c < compiled.size(); ++c) {
      auto value = evaluate_truth_node(compiled[c], compiled[c].root, row, budget);
      if (!value) return std::unexpected(std::move(value.error()));
      row_values[c] = *value;
      // The lowest row of a group is its lowest bit: row 6 sets bit 2 of group 1.
      if (*value) values[c][row / 4] |= static_cast<std::uint8_t>(1U << (row % 4));
    }
    // Without premises this stays true, so each row counts as satisfying and can refute the goal.
    bool every_premise = true;
    for (const std::uint64_t index : table.premise_columns) every_premise = every_premise && row_values[index];
    if (!every_premise) continue;
    ++table.satisfying_premises;
    // Rows run upward and the first refutation is kept. For premise `p or q` and goal p, that is
    // row 1, with p false and q true.
    if (table.goal_column && !table.countervaluation && !row_values[*table.goal_column]) {
      std::map<std::string, bool> valuation;
      for (const auto& [atom, bit] : atom_bits) valuation[atom] = ((row >> bit) & 1U) != 0;
      table.countervaluation = std::move(valuation);
    }
  }

  for (std::size_t c = 0; c < columns.size(); ++c) {
    table.columns.push_back({logic_display_formula(columns[c], signature, {}), write_truth_bits_hex(values[c])});
  }
  table.assignment_count = rows;
  // Premises that no row satisfies leave no countervaluation, so a goal is then "established".
  table.outcome = !table.goal_column ? "evaluated" : table.countervaluation ? "refuted" : "established";
  return table;
}

std::string write_truth_bits_hex(const std::vector<std::uint8_t>& groups) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(groups.size());
  for (const std::uint8_t group : groups) text.push_back(kDigits[group & 0x0F]);
  return text;
}

}  // namespace kelvra::core::logic
