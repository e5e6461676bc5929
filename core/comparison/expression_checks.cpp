/*
 * Decides whether two expressions are equivalent, and stores a line of working as a definition for
 * later lines. One check reduces the full line comparison to yes or no. The other brings the
 * difference of the two expressions to a rational form and, if that is not zero, tries small
 * integers in search of a witness. Recording writes into definitions owned by the caller, so the
 * order in which lines are recorded decides which definition of a name remains.
 */
#include "core/comparison/expression_checks.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "core/algebra/item_evaluation.h"
#include "core/calculus/derivatives.h"
#include "core/comparison/compare_lines.h"
#include "core/latex.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::core {
namespace {

// The values 1 to this are given to every letter in turn.
constexpr std::int64_t kExactCheckTries = 6;

}  // namespace

bool expressions_equivalent(const Expr& f, const Expr& g, ComputationBudget& budget) {
  auto comparison =
      compare_lines_in_source_notation(item::Expression{f}, item::Expression{g}, std::nullopt, false, budget);
  return comparison && std::holds_alternative<line_comparison::Equivalent>(*comparison);
}

MathOutcome<LineComparison> compare_expressions_exactly(const Expr& f, const Expr& g, ComputationBudget& budget) {
  const Expr difference = expr::Add{{f, calculus_make_negation(g)}};
  auto form = expr_to_rational_form(difference, budget);
  if (!form) return std::unexpected(std::move(form.error()));
  if (form->numerator.is_zero()) return line_comparison::Equivalent{};

  std::set<std::string> ids;
  // The letters come from the difference, so a letter found on one side only is still bound for
  // both evaluations. With no letters at all the set is empty, and 2 against 3 is settled at the
  // first try.
  collect_expr_symbols(difference, ids);
  const ScalarItem first = item::Expression{f};
  const ScalarItem second = item::Expression{g};
  for (std::int64_t value = 1; value <= kExactCheckTries; ++value) {
    SymbolValues values;
    for (const std::string& id : ids) values.emplace(id, make_integer(value));
    auto at_first = evaluate_item_at(first, values, budget);
    if (!at_first) return std::unexpected(std::move(at_first.error()));
    auto at_second = evaluate_item_at(second, values, budget);
    if (!at_second) return std::unexpected(std::move(at_second.error()));
    // An evaluation can succeed and still hold no value, so both are tested before they are read.
    if (at_first->value && at_second->value && *at_first->value != *at_second->value) {
      return line_comparison::Differs{
          line_witness::Values{std::move(values), std::move(*at_first), std::move(*at_second)}};
    }
  }
  return line_comparison::Unavailable(kCodeCheckUnavailable);
}

void record_line_definition(ExprDefinitions& definitions, const ScalarItem& line) {
  if (const auto* function = std::get_if<item::FunctionDefinition>(&line)) {
    definitions.functions.insert_or_assign(function->function,
                                           FunctionDefinitionBody{function->argument, function->body});
    return;
  }
  const auto* relation = std::get_if<item::Relation>(&line);
  if (relation == nullptr || relation->op != "eq") return;
  const auto* letter = relation->left.as<expr::Symbol>();
  if (letter == nullptr) return;
  std::set<std::string> ids;
  collect_expr_symbols(relation->right, ids);
  // Without the second test y = y + 1 would define y through itself.
  if (ids.empty() || ids.contains(letter->id) || expr_contains_derivative(relation->right)) return;
  definitions.scalars.insert_or_assign(letter->id, relation->right);
}

}  // namespace kelvra::core
