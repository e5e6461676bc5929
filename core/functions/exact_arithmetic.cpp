/*
 * Combines expression trees by exact rules and builds a plain node where no rule applies. Operands
 * arrive by value and are taken apart by moving, so each rule tests its shape before it moves
 * anything out. Multiplication is the centre: sums of π multiples and divisions by a rational or a
 * reciprocal end in it. Division and powers may also ask the exact comparison whether a value is
 * zero, which spends the caller's budget; negation, sum and product take no budget.
 */
#include "core/functions/exact_arithmetic.h"

#include <cstdlib>
#include <string_view>
#include <utility>
#include <variant>

#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"
#include "core/rational.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

std::unexpected<MathError> fail_arithmetic(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

// The pointer aims into `value`, so the number must be read before that expression is moved from
// or destroyed.
const BoundedRational* arithmetic_rational(const FunctionExpr& value) {
  const auto* rational = std::get_if<fe::Rational>(&value);
  return rational == nullptr ? nullptr : &rational->value;
}

bool arithmetic_is_one(const FunctionExpr& value) {
  const BoundedRational* rational = arithmetic_rational(value);
  return rational != nullptr && rational_is_one(*rational);
}

// The rational left factor of a product, or null.
const BoundedRational* arithmetic_left_factor(const FunctionExpr& value) {
  const auto* product = std::get_if<fe::Multiply>(&value);
  return product == nullptr ? nullptr : arithmetic_rational(*product->left);
}

// Takes a mutable expression because callers move the argument out of the call they get back.
fe::ElementaryCall* arithmetic_square_root_call(FunctionExpr& value) {
  auto* call = std::get_if<fe::ElementaryCall>(&value);
  return call != nullptr && call->function == "sqrt" ? call : nullptr;
}

FunctionExpr arithmetic_rational_node(BoundedRational value) { return fe::Rational{std::move(value)}; }

MathOutcome<FunctionExpr> arithmetic_rational_or_error(MathOutcome<BoundedRational> value) {
  if (!value) return std::unexpected(value.error());
  return fe::Rational{std::move(*value)};
}

// Goes through multiplication rather than functions_negate_exact so that the -1 merges with a
// rational factor already in front: -1 · (-1 · y) becomes y here, where negation would leave 1 ·
// y.
MathOutcome<FunctionExpr> arithmetic_times_minus_one(MathOutcome<FunctionExpr> product) {
  if (!product) return product;
  return functions_multiply_exact(arithmetic_rational_node(rational_from_integer(-1)), std::move(*product));
}

// Success when `divisor` is decided nonzero.
MathOutcome<void> arithmetic_check_divisor(const FunctionExpr& divisor, ComputationBudget& budget) {
  // An undecided sign is refused just as zero is, but under its own code, so callers can tell a
  // divisor known to be zero from one that could not be settled.
  const auto sign = functions_compare_exact(divisor, functions_zero(), budget);
  if (!sign) return std::unexpected(sign.error());
  if (*sign == ExactComparison::equal) return fail_arithmetic("undefined_expression", "Division by zero is undefined.");
  if (*sign == ExactComparison::undecided) {
    return fail_arithmetic("condition_unavailable", "The divisor has not been established nonzero.");
  }
  return {};
}

}  // namespace

FunctionExpr functions_negate_exact(FunctionExpr x) {
  if (const BoundedRational* q = arithmetic_rational(x)) return arithmetic_rational_node(rational_negate(*q));
  if (auto* negation = std::get_if<fe::Negate>(&x)) return std::move(*negation->value);
  if (auto* product = std::get_if<fe::Multiply>(&x)) {
    if (const BoundedRational* r = arithmetic_rational(*product->left)) {
      // Built directly: the factor flips sign and the rest stays as it was,
      // so -(-1 · y) is 1 · y.
      return fe::Multiply{arithmetic_rational_node(rational_negate(*r)), std::move(product->right)};
    }
  }
  return functions_make_negate(std::move(x));
}

MathOutcome<FunctionExpr> functions_add_exact(FunctionExpr a, FunctionExpr b) {
  // Dropping zeros here also finishes the gathering below: (1 + x) + -1 folds its constants to 0,
  // and the repeated call then returns x alone.
  if (functions_expr_is_zero(a)) return b;
  if (functions_expr_is_zero(b)) return a;
  const BoundedRational* a_rational = arithmetic_rational(a);
  const BoundedRational* b_rational = arithmetic_rational(b);
  if (a_rational != nullptr && b_rational != nullptr)
    return arithmetic_rational_or_error(rational_add(*a_rational, *b_rational));
  // Negates a copy of b and compares shapes, so 2 · √2 and -2 · √2 cancel. Terms that are opposite
  // in value but differ in shape are not caught by this test.
  if (a == functions_negate_exact(b)) return functions_zero();
  const auto a_pi = functions_pi_coefficient(a);
  const auto b_pi = functions_pi_coefficient(b);
  // π + (-1 · π) passes the shape test above, since negating the second term gives 1 · π. It is
  // caught here: 1 + -1 = 0, and 0 times π is 0.
  if (a_pi && b_pi) {
    auto coefficient = arithmetic_rational_or_error(rational_add(*a_pi, *b_pi));
    if (!coefficient) return coefficient;
    return functions_multiply_exact(std::move(*coefficient), fe::Pi{});
  }
  // Rational terms move left only past an `a` that is not rational. The swapped call has its
  // rational on the left and skips this block, which ends the recursion.
  if (a_rational == nullptr) {
    if (auto* sum = std::get_if<fe::Add>(&a); sum != nullptr && b_rational != nullptr) {
      if (arithmetic_rational(*sum->left) != nullptr) {
        // (1 + x) + 2 first adds 1 + 2 = 3, then builds 3 + x. Only the outermost left term of `a`
        // is looked at.
        auto constant = functions_add_exact(std::move(*sum->left), std::move(b));
        if (!constant) return constant;
        return functions_add_exact(std::move(*constant), std::move(*sum->right));
      }
    }
    if (b_rational != nullptr) return functions_add_exact(std::move(b), std::move(a));
  }
  return functions_make_add(std::move(a), std::move(b));
}

MathOutcome<FunctionExpr> functions_multiply_exact(FunctionExpr a, FunctionExpr b) {
  if (functions_expr_is_zero(a) || functions_expr_is_zero(b)) return functions_zero();
  if (arithmetic_is_one(a)) return b;
  if (arithmetic_is_one(b)) return a;
  const BoundedRational* a_rational = arithmetic_rational(a);
  const BoundedRational* b_rational = arithmetic_rational(b);
  if (a_rational != nullptr && b_rational != nullptr) {
    return arithmetic_rational_or_error(rational_multiply(*a_rational, *b_rational));
  }
  if (fe::ElementaryCall* a_root = arithmetic_square_root_call(a)) {
    const fe::ElementaryCall* b_root = arithmetic_square_root_call(b);
    if (b_root != nullptr && *a_root->argument == *b_root->argument) return std::move(*a_root->argument);
  }
  // Signs leave before factors are arranged. For -sin(1) · -sin(2) each call pulls out one -1; the
  // outer -1 then meets -1 · (sin(1) · sin(2)), and the factors multiply to 1 and vanish.
  if (auto* negation = std::get_if<fe::Negate>(&a)) {
    return arithmetic_times_minus_one(functions_multiply_exact(std::move(*negation->value), std::move(b)));
  }
  if (auto* negation = std::get_if<fe::Negate>(&b)) {
    return arithmetic_times_minus_one(functions_multiply_exact(std::move(a), std::move(*negation->value)));
  }
  // Two rationals have already returned, so `a` is not rational and the swapped call cannot swap
  // back.
  if (b_rational != nullptr) return functions_multiply_exact(std::move(b), std::move(a));
  if (const BoundedRational* r = arithmetic_left_factor(b)) {
    if (a_rational != nullptr) {
      // 2 · (3 · √2) becomes 6 · √2. `r` points into b, so the factors are multiplied before b's
      // right side is moved. The second multiplication drops a factor of 1, as in 1/3 · (3 · y) =
      // y.
      auto factor = arithmetic_rational_or_error(rational_multiply(*a_rational, *r));
      if (!factor) return factor;
      return functions_multiply_exact(std::move(*factor), std::move(*std::get<fe::Multiply>(b).right));
    }
    // A factor inside b stays there for any other single `a`: π · (3 · √2) is kept. A product
    // falls through, because its own rational factor may still move out.
    if (!std::holds_alternative<fe::Multiply>(a)) return functions_make_multiply(std::move(a), std::move(b));
  }
  if (arithmetic_left_factor(a) != nullptr) {
    auto& product = std::get<fe::Multiply>(a);
    // Multiplying the remainder first lets the folding rules see it next to b: (2 · √2) · √2 gives
    // √2 · √2 = 2, then 2 · 2 = 4.
    auto rest = functions_multiply_exact(std::move(*product.right), std::move(b));
    if (!rest) return rest;
    return functions_multiply_exact(std::move(*product.left), std::move(*rest));
  }
  return functions_make_multiply(std::move(a), std::move(b));
}

MathOutcome<FunctionExpr> functions_divide_exact(FunctionExpr a, FunctionExpr b, ComputationBudget& budget) {
  // Must precede the rules for equal operands and a zero numerator; otherwise sin(1) / sin(1) and
  // 0 / sin(1) would fold although the divisor is unsettled.
  if (auto nonzero = arithmetic_check_divisor(b, budget); !nonzero) return std::unexpected(nonzero.error());
  if (a == b) return functions_one();
  if (auto* quotient = std::get_if<fe::Divide>(&b); quotient != nullptr && arithmetic_is_one(*quotient->left)) {
    return functions_multiply_exact(std::move(a), std::move(*quotient->right));
  }
  const auto a_pi = functions_pi_coefficient(a);
  const auto b_pi = functions_pi_coefficient(b);
  // π cancels: π / (2 · π) is 1/2. Zero counts as 0 · π, so 0 / π is 0 by the same rule.
  if (a_pi && b_pi) return arithmetic_rational_or_error(rational_divide(*a_pi, *b_pi));
  if (const BoundedRational* b_rational = arithmetic_rational(b)) {
    auto reciprocal = arithmetic_rational_or_error(rational_divide(rational_one(), *b_rational));
    if (!reciprocal) return reciprocal;
    return functions_multiply_exact(std::move(a), std::move(*reciprocal));
  }
  if (functions_expr_is_zero(a)) return a;
  return functions_make_divide(std::move(a), std::move(b));
}

MathOutcome<FunctionExpr> functions_integer_power_exact(FunctionExpr x, std::int32_t n, ComputationBudget& budget) {
  // Widened before taking the absolute value, because the lowest 32-bit integer has no positive
  // counterpart in 32 bits.
  const std::int64_t magnitude = std::llabs(static_cast<std::int64_t>(n));
  if (magnitude > kFunctionsIntegerExponentLimit) {
    return fail_arithmetic(kCodeComputationLimit, "Integer exponent exceeds 1,024.");
  }
  if (n == 0) {
    // Only a base decided to be zero fails; an undecided one such as sin(1) still gives 1.
    const auto sign = functions_compare_exact(x, functions_zero(), budget);
    if (!sign) return std::unexpected(sign.error());
    if (*sign == ExactComparison::equal) {
      return fail_arithmetic("undefined_expression", "Zero to the zeroth power is undefined.");
    }
    return functions_one();
  }
  if (n == 1) return x;
  if (fe::ElementaryCall* root = arithmetic_square_root_call(x); root != nullptr && n == 2)
    return std::move(*root->argument);
  const BoundedRational* q = arithmetic_rational(x);
  if (q == nullptr) {
    // A negative power divides by the base, so the base must be known
    // nonzero, exactly as a divisor must.
    if (n < 0) {
      if (auto nonzero = arithmetic_check_divisor(x, budget); !nonzero) return std::unexpected(nonzero.error());
    }
    return functions_make_integer_power(std::move(x), n);
  }
  BoundedRational result = rational_one();
  BoundedRational power = *q;
  // Walks the exponent from its lowest bit. For 3^5, binary 101, `result` goes 3, 3, 243 while
  // `power` goes 3, 9, 81, at a cost of three steps.
  for (std::uint64_t bits = static_cast<std::uint64_t>(magnitude); bits != 0; bits >>= 1) {
    if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
    if ((bits & 1) != 0) {
      auto product = rational_multiply(result, power);
      if (!product) return std::unexpected(product.error());
      result = std::move(*product);
    }
    // Squaring after the last bit would be wasted and could break the bound: 2^255 ends with
    // `power` at 2^128, whose square needs 257 bits.
    if ((bits >> 1) != 0) {
      auto square = rational_multiply(power, power);
      if (!square) return std::unexpected(square.error());
      power = std::move(*square);
    }
  }
  if (n > 0) return arithmetic_rational_node(std::move(result));
  // Inverts last: (2/3)^-3 raises to 8/27, then gives 27/8. A zero base reaches this division with
  // result 0 and fails here.
  return arithmetic_rational_or_error(rational_divide(rational_one(), result));
}

}  // namespace kelvra::core
