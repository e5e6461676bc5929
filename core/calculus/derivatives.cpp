/*
 * Replaces derivative notation inside expressions with the computed result. expand_derivatives
 * hands each derivative node to compute_derivative, which first expands its operand and point the
 * same way, so the two call each other through nested notation. compute_derivative then settles
 * the letter and the expression to differentiate, or turns to the differential when the order is
 * 0. One budget is passed through the whole recursion, and the first error ends it.
 */
#include "core/calculus/derivatives.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/latex.h"

namespace kelvra::core {
// The answer for a lone letter without a definition, so d/dx of an undefined y asks for context
// instead of giving 0.
MathError needs_letter_definition_error() {
  return math_error_with_code("needs_context", "Write what the letter is above it: y = … or f(x) = …");
}

// The rule can only return an expression, so failures travel through the slot. Test it before
// using the result, which may still hold unexpanded derivatives.
Expr expand_derivatives(const Expr& expression, const ExprDefinitions& definitions, ComputationBudget& budget,
                        RewriteErrorSlot& error) {
  return rewrite_expr_with_rule(expression, [&](const Expr& node) -> std::optional<Expr> {
    const auto* derivative = node.as<expr::Derivative>();
    if (derivative == nullptr) return std::nullopt;
    // After a failure the remaining derivatives are returned untouched, which spends no more
    // budget on them.
    if (error) return node;
    std::optional<Expr> at;
    if (derivative->at) at = **derivative->at;
    auto value = compute_derivative(*derivative->of, derivative->by, derivative->order, at, definitions, budget);
    if (!value) {
      record_first_error(error, std::move(value.error()));
      return node;
    }
    return std::move(*value);
  });
}

MathOutcome<Expr> expand_derivatives_result(const Expr& expression, const ExprDefinitions& definitions,
                                            ComputationBudget& budget) {
  RewriteErrorSlot error;
  Expr expanded = expand_derivatives(expression, definitions, budget, error);
  if (error) return std::unexpected(std::move(*error));
  return expanded;
}

MathOutcome<std::string> choose_derivative_letter(const Expr& expression) {
  std::set<std::string> ids;
  collect_expr_symbols(expression, ids);
  // Exactly one distinct symbol is needed: x² + x gives x, while x·y has two and a plain number
  // has none, and both fail.
  if (ids.size() != 1) {
    return std::unexpected(math_error_with_code("needs_context", "Name the letter the derivative is taken by: d/dx."));
  }
  return *ids.begin();
}

// Sums each letter's partial derivative times its differential, so x·y with both letters undefined
// gives y·dx + x·dy.
MathOutcome<Expr> differential_of_expr(const Expr& expression, const ExprDefinitions& definitions,
                                       ComputationBudget& budget) {
  const Expr substituted = substitute_values_except_differentials(expression, definitions.scalars);
  std::set<std::string> ids;
  collect_expr_symbols(substituted, ids);
  std::vector<Expr> terms;
  for (const std::string& id : ids) {
    // A dx already present acts as a constant factor; it gets no term of its own.
    if (is_differential_letter(id)) continue;
    auto partial = differentiate_expr(substituted, id, RuleVariant::Correct, budget);
    if (!partial) return partial;
    terms.push_back(
        calculus_make_product({simplify_derivative(*partial, budget), make_symbol(differential_letter_of(id))}));
  }
  return simplify_derivative(calculus_make_sum(std::move(terms)), budget);
}

MathOutcome<Expr> compute_derivative(const Expr& of, std::string_view by, std::uint8_t order,
                                     const std::optional<Expr>& at, const ExprDefinitions& definitions,
                                     ComputationBudget& budget) {
  auto expression = expand_derivatives_result(of, definitions, budget);
  if (!expression) return expression;
  // Order 0 means the differential and returns before the point or the letter is used.
  if (order == 0) return differential_of_expr(*expression, definitions, budget);
  std::optional<Expr> point;
  if (at) {
    auto expanded = expand_derivatives_result(*at, definitions, budget);
    if (!expanded) return expanded;
    point = std::move(*expanded);
  }

  std::string letter;
  Expr target;
  const auto* symbol = expression->as<expr::Symbol>();
  if (!by.empty()) {
    // d/dx of a letter other than x means that letter's definition.
    letter = by;
    // With y = x², d/dx of y differentiates x². A symbol equal to the letter itself skips this
    // lookup, so d/dx of x needs no definition.
    if (symbol != nullptr && symbol->id != by) {
      const auto found = definitions.scalars.find(symbol->id);
      if (found == definitions.scalars.end()) return std::unexpected(needs_letter_definition_error());
      target = expand_expr_definitions(found->second, definitions, by);
    } else {
      target = expand_expr_definitions(*expression, definitions, by);
    }
  } else if (symbol != nullptr) {
    // Functions are looked up before scalars, so a name defined as both is taken as the function,
    // differentiated by its own argument.
    if (const auto function = definitions.functions.find(symbol->id); function != definitions.functions.end()) {
      letter = function->second.argument;
      target = function->second.body;
    } else if (const auto scalar = definitions.scalars.find(symbol->id); scalar != definitions.scalars.end()) {
      auto chosen = choose_derivative_letter(scalar->second);
      if (!chosen) return std::unexpected(chosen.error());
      letter = std::move(*chosen);
      target = scalar->second;
    } else {
      return std::unexpected(needs_letter_definition_error());
    }
  } else {
    // The letter must be chosen before the expression is moved into target.
    auto chosen = choose_derivative_letter(*expression);
    if (!chosen) return std::unexpected(chosen.error());
    letter = std::move(*chosen);
    target = std::move(*expression);
  }

  auto derivative = differentiate_to_order(target, letter, order, budget);
  if (!derivative || !point) return derivative;
  // The point goes in last: x² at 3 becomes 2x, then 6. Substituting first would leave the
  // constant 9, whose derivative is 0.
  return simplify_derivative(expr_substitute_symbol(*derivative, letter, *point), budget);
}

bool expr_contains_derivative(const Expr& expression) {
  bool seen = false;
  note_derivatives(expression, seen);
  return seen;
}

// Puts the d before the display name and keeps whatever part of the id precedes it, so x becomes
// dx. This relies on the display name being the tail of the id.
std::string differential_letter_of(std::string_view letter) {
  const std::string_view name = symbol_display_name(letter);
  std::string differential(letter.substr(0, letter.size() - name.size()));
  differential += 'd';
  differential += name;
  return differential;
}

// Undoes differential_letter_of by dropping the display name's first character without looking at
// it, so pass only ids of differentials; an empty display name makes substr throw.
std::string letter_of_differential(std::string_view differential) {
  const std::string_view name = symbol_display_name(differential);
  std::string letter(differential.substr(0, differential.size() - name.size()));
  letter += name.substr(1);
  return letter;
}

bool item_uses_derivative_notation(const ScalarItem& item) {
  for (const Expr* expression : scalar_item_expressions(item)) {
    if (expr_contains_derivative(*expression)) return true;
    std::set<std::string> ids;
    collect_expr_symbols(*expression, ids);
    // Catches a dx written on its own, which involves no derivative node.
    for (const std::string& id : ids) {
      if (is_differential_letter(id)) return true;
    }
  }
  return false;
}

}  // namespace kelvra::core
