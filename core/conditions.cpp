#include "core/conditions.h"

#include <gmpxx.h>

#include <optional>
#include <utility>

namespace kelvra::core {

namespace {

MathError invalid_condition_error(std::string_view message) {
  return math_error_with_code(kCodeInvalidCondition, message);
}

// The exact value of one side, none when it is undecided. A count past the
// 256-bit bound is a value here: only the comparison's own difference is
// bounded, so 100! = 100! holds while 100! > 5 is refused.
MathOutcome<std::optional<WholeCountValue>> exact_side_value(const ScalarContext& context,
                                                             const Expr& expression,
                                                             std::uint64_t& counter) {
  MathOutcome<WholeCountValue> weighed = scalar_weigh_constant(expression, context, counter);
  if (!weighed) {
    // A missing value (a symbol, a trigonometric call without an exact
    // value, a derivative) leaves the side open; anything else is a real
    // failure of the side.
    if (weighed.error().code == kCodeNeedsContext) return std::nullopt;
    return std::unexpected(std::move(weighed.error()));
  }
  return std::move(*weighed);
}

}  // namespace

MathOutcome<ConditionSideValue> scalar_condition_side_value(const ScalarContext& context,
                                                            const Expr& expression,
                                                            std::uint64_t& counter) {
  MathOutcome<std::optional<WholeCountValue>> value = exact_side_value(context, expression, counter);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return UndecidedSide{};
  // A side value on its own is a bounded rational: a larger count is
  // refused with the bound's sentence.
  if (const auto* large = std::get_if<LargeCount>(&**value)) {
    MathOutcome<BoundedRational> bounded = whole_count_to_rational(large->value);
    if (!bounded) return std::unexpected(std::move(bounded.error()));
    return std::move(*bounded);
  }
  return std::get<BoundedRational>(std::move(**value));
}

MathOutcome<ConditionOutcome> scalar_decide_condition(const ScalarItem& condition,
                                                      const ScalarContext& context,
                                                      std::uint64_t& counter) {
  const auto* relation = std::get_if<item::Relation>(&condition);
  if (relation == nullptr) {
    return std::unexpected(invalid_condition_error("An assumption must be a scalar relation."));
  }
  MathOutcome<std::optional<WholeCountValue>> left =
      exact_side_value(context, relation->left, counter);
  if (!left) return std::unexpected(std::move(left.error()));
  MathOutcome<std::optional<WholeCountValue>> right =
      exact_side_value(context, relation->right, counter);
  if (!right) return std::unexpected(std::move(right.error()));
  if (!*left || !*right) return ConditionOutcome::kUndecided;

  if (auto charged = charge_work(counter, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  MathOutcome<BoundedRational> difference =
      rational_check_bound(whole_count_value_exact(**left) - whole_count_value_exact(**right));
  if (!difference) return std::unexpected(std::move(difference.error()));
  // The sign is read from the exact value; nothing is rounded.
  const int sign = sgn(difference->numerator());
  const std::string_view op = relation->op;
  bool holds = false;
  if (op == "eq") {
    holds = sign == 0;
  } else if (op == "ne") {
    holds = sign != 0;
  } else if (op == "lt") {
    holds = sign < 0;
  } else if (op == "le") {
    holds = sign <= 0;
  } else if (op == "gt") {
    holds = sign > 0;
  } else if (op == "ge") {
    holds = sign >= 0;
  } else {
    return std::unexpected(invalid_condition_error("Unknown scalar relation."));
  }
  return holds ? ConditionOutcome::kTrue : ConditionOutcome::kFalse;
}

}  // namespace kelvra::core
