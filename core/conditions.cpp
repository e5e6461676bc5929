#include "core/conditions.h"

#include <utility>

namespace kelvra::core {

namespace {

MathError invalid_condition_error(std::string_view message) {
  return math_error_with_code(kCodeInvalidCondition, message);
}

}  // namespace

MathOutcome<ConditionSideValue> scalar_condition_side_value(const ScalarContext& context,
                                                            const Expr& expression,
                                                            std::uint64_t& counter) {
  MathOutcome<TargetPolynomial> weighed = scalar_weigh_expression(expression, "", context, counter);
  if (!weighed) {
    // A missing value (a symbol, a trigonometric call without an exact
    // value, a derivative) leaves the side open; anything else is a real
    // failure of the side.
    if (weighed.error().code == kCodeNeedsContext) return UndecidedSide{};
    return std::unexpected(std::move(weighed.error()));
  }
  // With no target only power 0 can occur.
  const auto constant = weighed->terms.find(0);
  if (constant == weighed->terms.end()) return rational_zero();
  return std::move(constant->second);
}

MathOutcome<ConditionOutcome> scalar_decide_condition(const ScalarItem& condition,
                                                      const ScalarContext& context,
                                                      std::uint64_t& counter) {
  const auto* relation = std::get_if<item::Relation>(&condition);
  if (relation == nullptr) {
    return std::unexpected(invalid_condition_error("An assumption must be a scalar relation."));
  }
  MathOutcome<ConditionSideValue> left = scalar_condition_side_value(context, relation->left, counter);
  if (!left) return std::unexpected(std::move(left.error()));
  MathOutcome<ConditionSideValue> right =
      scalar_condition_side_value(context, relation->right, counter);
  if (!right) return std::unexpected(std::move(right.error()));

  const auto* l = std::get_if<BoundedRational>(&*left);
  const auto* r = std::get_if<BoundedRational>(&*right);
  if (l == nullptr || r == nullptr) return ConditionOutcome::kUndecided;

  if (auto charged = charge_work(counter, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  MathOutcome<BoundedRational> difference = rational_subtract(*l, *r);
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
