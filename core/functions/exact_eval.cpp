/*
 * Evaluates an expression tree recursively to an exact value. The node function charges the
 * budget, checks the depth and dispatches on the node type; helpers handle the longer cases and
 * come back to it through evaluate_exact_child, which raises the depth by one. Children are
 * evaluated first, and their values then go to the exact arithmetic, elementary or domain
 * functions. The bindings are passed down unchanged except in a composition, which extends a copy
 * for its body. The budget is the one piece of state shared by the whole recursion, and a child's
 * failure ends the evaluation.
 */
#include "core/functions/exact_eval.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/expr.h"
#include "core/functions/exact_arithmetic.h"
#include "core/functions/exact_compare.h"
#include "core/functions/exact_elementary.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

using EvalOutcome = MathOutcome<FunctionExpr>;

std::unexpected<MathError> fail_eval(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

// Returns a pointer into the given expression, or null when it is not a rational. The pointer is
// valid only while that expression lives and has not been moved from, so callers must finish with
// it first.
const BoundedRational* eval_rational(const FunctionExpr& value) {
  const auto* rational = std::get_if<fe::Rational>(&value);
  return rational == nullptr ? nullptr : &rational->value;
}

// The rational argument of a log call, or null.
const BoundedRational* log_rational_argument(const FunctionExpr& value) {
  // Expects an evaluated expression: log(4/2) qualifies once its argument has been reduced to the
  // rational 2.
  const auto* call = std::get_if<fe::ElementaryCall>(&value);
  if (call == nullptr || call->function != "log") return nullptr;
  return eval_rational(*call->argument);
}

// log a / log b with b not 1 is the integer k when b^k = a for a small k.
MathOutcome<std::optional<FunctionExpr>> exact_log_quotient(const FunctionExpr& left, const FunctionExpr& right,
                                                            ComputationBudget& budget) {
  // Both pointers borrow from the operands, which therefore must not be moved before this function
  // returns.
  const BoundedRational* a = log_rational_argument(left);
  const BoundedRational* b = log_rational_argument(right);
  // A base of 1 has to be excluded because 1^k = 1 for every k: log 1 / log 1 would match at k = 0
  // and hide a division by zero.
  if (a == nullptr || b == nullptr || rational_is_one(*b)) return std::nullopt;
  // Candidates in the order 0, 1, -1, 2, -2, ...
  for (std::int32_t index = 0; index <= 2 * kExactLogQuotientExponentLimit; ++index) {
    // Odd indices give positive exponents and even ones give zero or negative: index 5 is k = 3
    // and index 6 is k = -3. For log(1/8) / log 2 the search ends at index 6, since 2^-3 = 1/8.
    const std::int32_t k = index % 2 == 1 ? (index + 1) / 2 : -(index / 2);
    // Charged per candidate, so a search without a match costs at least 129 steps, and a canceled
    // budget can end it early.
    if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
    auto power = functions_integer_power_exact(fe::Rational{*b}, k, budget);
    // A power that cannot be formed rules out this candidate, not the whole quotient.
    if (!power) continue;
    const BoundedRational* value = eval_rational(*power);
    if (value != nullptr && *value == *a) return FunctionExpr{fe::Rational{rational_from_integer(k)}};
  }
  // An empty result is not a failure; it tells the caller to go on with ordinary division.
  return std::nullopt;
}

// Recursion has to go through here, bound symbols included, because the depth limit is what ends a
// cycle of bindings.
EvalOutcome evaluate_exact_child(const FunctionExpr& child, const FunctionBindings& bindings, ComputationBudget& budget,
                                 std::uint32_t depth) {
  return functions_evaluate_exact_node(child, bindings, budget, depth + 1);
}

// Base and exponent are both evaluated before the base's sign is tested, so a failure in the
// exponent is reported ahead of a base that is not positive.
EvalOutcome exact_eval_positive_power(const fe::PositiveRealPower& node, const FunctionBindings& bindings,
                                      ComputationBudget& budget, std::uint32_t depth) {
  auto base = evaluate_exact_child(*node.base, bindings, budget, depth);
  if (!base) return base;
  auto exponent = evaluate_exact_child(*node.exponent, bindings, budget, depth);
  if (!exponent) return exponent;
  const auto sign = functions_compare_exact(*base, functions_zero(), budget);
  if (!sign) return std::unexpected(sign.error());
  // Demands a decided "greater": zero, a negative base and a base whose sign is unresolved, such
  // as sin(1), all end with this same failure.
  if (*sign != ExactComparison::greater) {
    return fail_eval("undefined_expression", "Real exponentiation requires a positive base.");
  }
  // An integer exponent is handed to the integer power, so 2 ** 3 becomes 8. One too large for an
  // int skips this branch and the power is kept unevaluated, as it is for 2 ** 1/2.
  if (const BoundedRational* n = eval_rational(*exponent); n != nullptr && n->denominator() == 1) {
    if (n->numerator().fits_sint_p()) {
      return functions_integer_power_exact(std::move(*base), static_cast<std::int32_t>(n->numerator().get_si()),
                                           budget);
    }
  }
  return FunctionExpr{fe::PositiveRealPower{std::move(*base), std::move(*exponent)}};
}

// Chooses the piece whose domain contains its bound argument. The order of the checks decides the
// failure reported: no pieces, then no bindings, then each piece in turn.
EvalOutcome exact_eval_piecewise(const fe::Piecewise& node, const FunctionBindings& bindings, ComputationBudget& budget,
                                 std::uint32_t depth) {
  if (node.cases.empty()) return fail_eval("undefined_expression", "No piece defines this input.");
  if (bindings.empty()) return fail_eval("missing_input", "Supply the piecewise input.");
  // Every case is examined even after a match, so that an overlap, an
  // undecided case or an unbound argument further on is not hidden.
  const Piece* chosen = nullptr;
  for (const Piece& piece : node.cases) {
    const auto bound = bindings.find(piece.argument);
    if (bound == bindings.end()) return fail_eval("missing_input", "Supply the piecewise input.");
    const auto membership = domain_contains_value_exact(piece.domain, bound->second, budget);
    if (!membership) return std::unexpected(membership.error());
    if (*membership == DomainMembership::undecided) {
      return fail_eval("membership_unavailable", "Piece membership is unresolved.");
    }
    if (*membership == DomainMembership::inside) {
      // Two matching domains are refused even if both pieces would give the same value.
      if (chosen != nullptr) return fail_eval("overlapping_pieces", "Piecewise domains overlap.");
      chosen = &piece;
    }
  }
  if (chosen == nullptr) return fail_eval("undefined_expression", "No piece defines this input.");
  // Values of the other pieces are not evaluated, so a piece undefined at this input does no harm
  // when it is not chosen.
  return evaluate_exact_child(*chosen->value, bindings, budget, depth);
}

// Evaluates the inner expression in the outer scope, requires its value to lie in the outer
// function's domain, and only then evaluates the body.
EvalOutcome exact_eval_applied(const fe::Applied& node, const FunctionBindings& bindings, ComputationBudget& budget,
                               std::uint32_t depth) {
  auto input = evaluate_exact_child(*node.input, bindings, budget, depth);
  if (!input) return input;
  const auto membership = domain_contains_value_exact(node.domain, *input, budget);
  if (!membership) return std::unexpected(membership.error());
  if (*membership == DomainMembership::outside) {
    return fail_eval("undefined_expression", "The inner output is outside the outer function domain.");
  }
  if (*membership == DomainMembership::undecided) {
    return fail_eval("membership_unavailable", "The composition domain condition is unresolved.");
  }
  // The copy keeps the new binding local to the body, where it replaces an outer one of the same
  // name. Binding the evaluated input matters: with t = 1 outside and the input t + 1, the body
  // sees t = 2, whereas binding the unevaluated t + 1 to t would refer to itself until the depth
  // limit.
  FunctionBindings inner = bindings;
  inner.insert_or_assign(node.binding, std::move(*input));
  return evaluate_exact_child(*node.body, inner, budget, depth);
}

// The input serves purely as a condition. Its value is dropped after the membership test, and the
// result is the other child, evaluated under the same bindings.
EvalOutcome exact_eval_restricted(const fe::Restricted& node, const FunctionBindings& bindings,
                                  ComputationBudget& budget, std::uint32_t depth) {
  auto input = evaluate_exact_child(*node.input, bindings, budget, depth);
  if (!input) return input;
  const auto membership = domain_contains_value_exact(node.domain, *input, budget);
  if (!membership) return std::unexpected(membership.error());
  if (*membership == DomainMembership::outside) {
    return fail_eval("undefined_expression", "A defining input is outside its required domain.");
  }
  if (*membership == DomainMembership::undecided) {
    return fail_eval("membership_unavailable", "The defining domain condition is unresolved.");
  }
  return evaluate_exact_child(*node.value, bindings, budget, depth);
}

}  // namespace

MathOutcome<FunctionExpr> functions_evaluate_exact(const FunctionExpr& expression, const FunctionBindings& bindings,
                                                   ComputationBudget& budget) {
  return functions_evaluate_exact_node(expression, bindings, budget, 0);
}

MathOutcome<FunctionExpr> functions_evaluate_exact_node(const FunctionExpr& expression,
                                                        const FunctionBindings& bindings, ComputationBudget& budget,
                                                        std::uint32_t depth) {
  // Charged before the depth test, so cancellation takes precedence, and a node refused for its
  // depth still costs a step.
  if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
  if (depth > kExactEvaluationDepthLimit) {
    return fail_eval(kCodeComputationLimit, "The expression exceeds its depth limit.");
  }
  return std::visit(
      [&](const auto& node) -> EvalOutcome {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (fe::kIsOneOf<Node, fe::Rational, fe::Pi, fe::E>) {
          return FunctionExpr{node};
        } else if constexpr (std::is_same_v<Node, fe::Approximate>) {
          return fail_eval("approximate_input",
                           "This measured input supports numerical evaluation; an exact premise is unavailable.");
        } else if constexpr (std::is_same_v<Node, fe::Symbol>) {
          const auto bound = bindings.find(node.id);
          if (bound == bindings.end()) {
            return fail_eval("missing_input", "Supply a value for " + std::string(symbol_display_name(node.id)) + ".");
          }
          // The bound expression sees the whole map, so one binding may refer to another. Nothing
          // is cached: x · x evaluates the binding of x twice, at the cost of both.
          return evaluate_exact_child(bound->second, bindings, budget, depth);
        } else if constexpr (std::is_same_v<Node, fe::Negate>) {
          auto value = evaluate_exact_child(*node.value, bindings, budget, depth);
          if (!value) return value;
          return functions_negate_exact(std::move(*value));
        } else if constexpr (fe::kIsOneOf<Node, fe::Add, fe::Multiply, fe::Divide>) {
          auto left = evaluate_exact_child(*node.left, bindings, budget, depth);
          if (!left) return left;
          auto right = evaluate_exact_child(*node.right, bindings, budget, depth);
          if (!right) return right;
          if constexpr (std::is_same_v<Node, fe::Add>) {
            return functions_add_exact(std::move(*left), std::move(*right));
          } else if constexpr (std::is_same_v<Node, fe::Multiply>) {
            return functions_multiply_exact(std::move(*left), std::move(*right));
          } else {
            // Tried before general division because it only reads the operands, which the division
            // then consumes. The outer result says whether the search failed; the optional inside
            // says whether an integer was found.
            auto exponent = exact_log_quotient(*left, *right, budget);
            if (!exponent) return std::unexpected(exponent.error());
            if (*exponent) return std::move(**exponent);
            return functions_divide_exact(std::move(*left), std::move(*right), budget);
          }
        } else if constexpr (std::is_same_v<Node, fe::IntegerPower>) {
          auto base = evaluate_exact_child(*node.base, bindings, budget, depth);
          if (!base) return base;
          return functions_integer_power_exact(std::move(*base), node.exponent, budget);
        } else if constexpr (std::is_same_v<Node, fe::PositiveRealPower>) {
          return exact_eval_positive_power(node, bindings, budget, depth);
        } else if constexpr (std::is_same_v<Node, fe::ElementaryCall>) {
          auto argument = evaluate_exact_child(*node.argument, bindings, budget, depth);
          if (!argument) return argument;
          // The name is looked up after the argument has been evaluated, so a failing argument is
          // reported before an unknown function.
          return functions_evaluate_elementary_exact(node.function, std::move(*argument), budget);
        } else if constexpr (std::is_same_v<Node, fe::FunctionCall>) {
          // Named functions are not resolved here, and the call's argument is left unevaluated.
          return fail_eval("missing_definition", "Resolve the captured definition of " +
                                                     std::string(symbol_display_name(node.function)) + ".");
        } else if constexpr (std::is_same_v<Node, fe::Piecewise>) {
          return exact_eval_piecewise(node, bindings, budget, depth);
        } else if constexpr (std::is_same_v<Node, fe::Applied>) {
          return exact_eval_applied(node, bindings, budget, depth);
        } else {
          // Makes a newly added node type fail to compile until it gets a branch of its own.
          static_assert(std::is_same_v<Node, fe::Restricted>);
          return exact_eval_restricted(node, bindings, budget, depth);
        }
      },
      expression.variant());
}

}  // namespace kelvra::core
