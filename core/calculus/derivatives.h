#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/budget.h"
#include "core/calculus/differentiate.h"
#include "core/expr.h"
#include "core/rewrite.h"

namespace kelvra::core {

// needs_context: a letter is differentiated, or worked with, before a line
// above defines it.
MathError needs_letter_definition_error();

// The value of a written derivative: the derivative of order `order` of `of`
// by the letter `by`, taken after the context's definitions are put in, and
// evaluated at `at` when a point is given. With no letter written (primes),
// a defined function is differentiated by its own argument, a defined letter
// or a bracketed expression by the one letter it holds. Order 0 is a total
// differential d(…). Derivatives written inside `of` or `at` are computed
// first.
MathOutcome<Expr> compute_derivative(const Expr& of, std::string_view by, std::uint8_t order,
                                     const std::optional<Expr>& at, const ExprDefinitions& definitions,
                                     ComputationBudget& budget);

// Derivatives replaced by their computed values; the first failure goes to
// the slot and that node (and every later derivative) stays as written.
Expr expand_derivatives(const Expr& expression, const ExprDefinitions& definitions, ComputationBudget& budget,
                        RewriteErrorSlot& error);

// Every derivative of the tree computed, or the first failure met.
MathOutcome<Expr> expand_derivatives_result(const Expr& expression, const ExprDefinitions& definitions,
                                            ComputationBudget& budget);

// The one id the expression mentions (letters, called functions, derivative
// letters); needs_context when it mentions none or several.
MathOutcome<std::string> choose_derivative_letter(const Expr& expression);

// The total differential: the sum over the letters, in id order, of each
// partial derivative times the letter's differential (x gives dx). Defined
// letters are put in first, one level; differentials already written stay.
MathOutcome<Expr> differential_of_expr(const Expr& expression, const ExprDefinitions& definitions,
                                       ComputationBudget& budget);

bool expr_contains_derivative(const Expr& expression);

// prefix:x → prefix:dx.
std::string differential_letter_of(std::string_view letter);
// prefix:dx → prefix:x, for an id that is_differential_letter accepts.
std::string letter_of_differential(std::string_view differential);

// Whether some expression of the item holds a derivative or a differential
// letter.
bool item_uses_derivative_notation(const ScalarItem& item);

}  // namespace kelvra::core
