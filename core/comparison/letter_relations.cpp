/*
 * Evaluates relations and whole lines exactly with one letter bound to a rational value, and
 * recognises a difference of two constants in a tree. Two outcomes stay apart throughout: an
 * unexpected result is a failed evaluation and is passed up at once, while an empty optional
 * inside a successful result means there is no value at that point. Both sides or lines draw on
 * the same budget in a fixed order, which also fixes the error reported when both would fail.
 */
#include "core/comparison/letter_relations.h"

#include <string>
#include <utility>

#include "core/algebra/item_evaluation.h"
#include "core/expression/expression_builders.h"
#include "core/letter_value.h"

namespace kelvra::core {

MathOutcome<bool> relation_holds_at_letter_value(std::string_view op, const Expr& left, const Expr& right,
                                                 std::string_view letter, const BoundedRational& value,
                                                 ComputationBudget& budget) {
  auto left_value = evaluate_with_letter_value(left, letter, value, budget);
  if (!left_value) return std::unexpected(std::move(left_value.error()));
  auto right_value = evaluate_with_letter_value(right, letter, value, budget);
  if (!right_value) return std::unexpected(std::move(right_value.error()));
  if (!*left_value || !*right_value) return false;
  // For 2x < 5 at 2 the sides are 4 and 5, the difference is −1, and a negative sign satisfies
  // "lt".
  auto difference = rational_subtract(**left_value, **right_value);
  if (!difference) return std::unexpected(std::move(difference.error()));
  return relation_holds_for_sign(rational_sign(*difference), op);
}

MathOutcome<line_witness::Values> evaluate_lines_at_letter_value(std::string_view letter, const ScalarItem& first,
                                                                 const ScalarItem& second,
                                                                 const BoundedRational& value,
                                                                 ComputationBudget& budget) {
  SymbolValues bindings;
  bindings.emplace(std::string(letter), make_rational(value));
  auto first_value = evaluate_item_at(first, bindings, budget);
  if (!first_value) return std::unexpected(std::move(first_value.error()));
  auto second_value = evaluate_item_at(second, bindings, budget);
  if (!second_value) return std::unexpected(std::move(second_value.error()));
  // The bindings are moved only here, after both evaluations have read them.
  return line_witness::Values{std::move(bindings), std::move(*first_value), std::move(*second_value)};
}

std::optional<std::pair<Expr, Expr>> split_constant_difference(const Expr& expression) {
  const auto* sum = expression.as<expr::Add>();
  if (sum == nullptr || sum->terms.size() != 2) return std::nullopt;
  // Subtraction is held as a sum whose second term is a negation, so 7 + 3 stops here.
  const auto* negated = sum->terms[1].as<expr::Negate>();
  if (negated == nullptr) return std::nullopt;
  if (!evaluate_constant_expr(sum->terms[0]) || !evaluate_constant_expr(*negated->value)) return std::nullopt;
  return std::pair{sum->terms[0], *negated->value};
}

}  // namespace kelvra::core
