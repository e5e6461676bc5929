#include "core/calculus/derivatives.h"

#include <set>
#include <string>
#include <utility>

#include "core/latex.h"
#include "core/parser/expression_parser.h"

namespace kelvra::core {
namespace {

MathError letter_definition_needed_error() {
  return math_error_with_code("needs_context", "Write what the letter is above it: y = … or f(x) = …");
}

MathError letter_unnamed_error() {
  return math_error_with_code("needs_context", "Name the letter the derivative is taken by: d/dx.");
}

// The one letter an expression holds, when prime notation names none.
MathOutcome<std::string> sole_letter(const Expr& expression) {
  std::set<std::string> ids;
  collect_expr_symbols(expression, ids);
  if (ids.size() != 1) return std::unexpected(letter_unnamed_error());
  return *ids.begin();
}

// A derivative written inside another is computed before the outer one:
// the rules themselves do not differentiate derivative nodes.
MathOutcome<Expr> expand_inner_derivatives(const Expr& expression, const ExprDefinitions& definitions,
                                           ComputationBudget& budget) {
  RewriteErrorSlot error;
  Expr expanded = expand_derivatives(expression, definitions, budget, error);
  if (error) return std::unexpected(std::move(*error));
  return expanded;
}

}  // namespace

MathOutcome<Expr> compute_derivative(const Expr& of, std::string_view by, std::uint8_t order,
                                     const std::optional<Expr>& at, const ExprDefinitions& definitions,
                                     ComputationBudget& budget) {
  // Order 0 is a total differential d(…), which is not taken here.
  if (order < 1 || order > kMaxDerivativeOrder) return std::unexpected(derivative_unavailable_error());
  auto expression = expand_inner_derivatives(of, definitions, budget);
  if (!expression) return expression;
  std::optional<Expr> point;
  if (at) {
    auto expanded = expand_inner_derivatives(*at, definitions, budget);
    if (!expanded) return expanded;
    point = std::move(*expanded);
  }

  std::string letter;
  Expr target;
  const auto* symbol = expression->as<expr::Symbol>();
  if (!by.empty()) {
    // d/dx of a letter other than x means that letter's definition.
    letter = by;
    if (symbol != nullptr && symbol->id != by) {
      const auto found = definitions.scalars.find(symbol->id);
      if (found == definitions.scalars.end()) return std::unexpected(letter_definition_needed_error());
      target = expand_expr_definitions(found->second, definitions, by);
    } else {
      target = expand_expr_definitions(*expression, definitions, by);
    }
  } else if (symbol != nullptr) {
    if (const auto function = definitions.functions.find(symbol->id); function != definitions.functions.end()) {
      letter = function->second.argument;
      target = function->second.body;
    } else if (const auto scalar = definitions.scalars.find(symbol->id); scalar != definitions.scalars.end()) {
      auto chosen = sole_letter(scalar->second);
      if (!chosen) return std::unexpected(chosen.error());
      letter = std::move(*chosen);
      target = scalar->second;
    } else {
      return std::unexpected(letter_definition_needed_error());
    }
  } else {
    auto chosen = sole_letter(*expression);
    if (!chosen) return std::unexpected(chosen.error());
    letter = std::move(*chosen);
    target = std::move(*expression);
  }

  auto derivative = differentiate_to_order(target, letter, order, budget);
  if (!derivative || !point) return derivative;
  return simplify_derivative(expr_substitute_symbol(*derivative, letter, *point), budget);
}

}  // namespace kelvra::core
