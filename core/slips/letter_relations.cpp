/*
 * Decides whether a relation holds at one exact value of its letter, by evaluating both sides on
 * one shared budget and judging the sign of their difference.
 */
#include "core/slips/letter_relations.h"

#include <utility>

#include "core/algebra/item_evaluation.h"
#include "core/algebra/letter_value.h"

namespace kelvra::core {

MathOutcome<bool> relation_holds_at_letter_value(std::string_view op, const Expr& left, const Expr& right,
                                                 std::string_view letter, const BoundedRational& value,
                                                 ComputationBudget& budget) {
  auto left_value = evaluate_with_letter_value(left, letter, value, budget);
  if (!left_value) return std::unexpected(std::move(left_value.error()));
  auto right_value = evaluate_with_letter_value(right, letter, value, budget);
  if (!right_value) return std::unexpected(std::move(right_value.error()));
  // A successful evaluation can still carry no value, as for 1/(x − 2) at 2; that is a plain
  // false, even under ≠.
  if (!*left_value || !*right_value) return false;
  auto difference = rational_subtract(**left_value, **right_value);
  if (!difference) return std::unexpected(std::move(difference.error()));
  return relation_holds_for_sign(rational_sign(*difference), op);
}

}  // namespace kelvra::core
