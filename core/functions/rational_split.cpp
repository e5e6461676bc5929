/*
 * Provides two exact algebra steps: writing an expression as one numerator over one denominator,
 * and solving a polynomial of degree at most two from its coefficients. The split works bottom up
 * through sums, products, quotients and negations, and answers with an empty optional when it
 * cannot finish. The root solver picks its case by zero tests and the exact sign of the
 * discriminant, and reports failures as errors. Both draw on the caller's budget.
 */
#include "core/functions/rational_split.h"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/functions/affine_forms.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"

namespace kelvra::core {

namespace {

namespace fe = function_expr;

// Splits the operands first and then joins their parts by the rules for fractions. With 1/x split
// as 1 over x and 2 as 2 over 1, the sum 1/x + 2 gets numerator 1*1 + 2*x and denominator x*1.
std::optional<RationalSplit> rational_split_node(const FunctionExpr& expression, std::string_view input,
                                                 ComputationBudget& budget) {
  // Asks for budget at each node, which also bounds the recursion. Running out gives the same
  // empty result as an expression of unsupported form.
  if (!check_computation_budget(budget, 1)) return std::nullopt;
  return std::visit(
      [&](const auto& node) -> std::optional<RationalSplit> {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, fe::Negate>) {
          auto operand = rational_split_node(*node.value, input, budget);
          if (!operand) return std::nullopt;
          return RationalSplit{functions_make_negate(std::move(operand->numerator)), std::move(operand->denominator)};
        } else if constexpr (fe::kIsOneOf<Node, fe::Add, fe::Multiply, fe::Divide>) {
          auto left = rational_split_node(*node.left, input, budget);
          if (!left) return std::nullopt;
          auto right = rational_split_node(*node.right, input, budget);
          if (!right) return std::nullopt;
          auto& [n1, m1] = *left;
          auto& [n2, m2] = *right;
          if constexpr (std::is_same_v<Node, fe::Add>) {
            // The numerator must be built first and from copies, because both denominators are
            // moved into the product on the next line.
            FunctionExpr numerator =
                functions_make_add(functions_make_multiply(n1, m2), functions_make_multiply(n2, m1));
            return RationalSplit{std::move(numerator), functions_make_multiply(std::move(m1), std::move(m2))};
          } else if constexpr (std::is_same_v<Node, fe::Multiply>) {
            return RationalSplit{functions_make_multiply(std::move(n1), std::move(n2)),
                                 functions_make_multiply(std::move(m1), std::move(m2))};
          } else {
            // Dividing by n2/m2 multiplies by m2/n2, so zeros of the divisor's numerator become
            // zeros of the new denominator. Each part is used once and can be moved.
            return RationalSplit{functions_make_multiply(std::move(n1), std::move(m2)),
                                 functions_make_multiply(std::move(m1), std::move(n2))};
          }
        } else {
          // A leaf of the quotient: kept whole when it is a polynomial of
          // degree at most two; its coefficients are only the proof of that.
          if (!functions_quadratic_coefficients(expression, input, budget)) return std::nullopt;
          return RationalSplit{expression, functions_one()};
        }
      },
      expression.variant());
}

}  // namespace

std::optional<RationalSplit> functions_rational_split(const FunctionExpr& expression, std::string_view input,
                                                      ComputationBudget& budget) {
  return rational_split_node(expression, input, budget);
}

// Solves c2*x^2 + c1*x + c0 = 0. The flag in the result is true only when all three coefficients
// are zero, which keeps that case apart from a nonzero constant; both have an empty root list.
MathOutcome<QuadraticRoots> functions_quadratic_roots(const FunctionQuadraticCoefficients& coefficients,
                                                      ComputationBudget& budget) {
  const FunctionExpr& c0 = coefficients.c0;
  const FunctionExpr& c1 = coefficients.c1;
  const FunctionExpr& c2 = coefficients.c2;
  // The lower degrees must leave here, since the formula below divides by 2*c2. For 2x - 6 the
  // single root is 6/2 = 3.
  if (functions_expr_is_zero(c2)) {
    if (functions_expr_is_zero(c1)) return QuadraticRoots{functions_expr_is_zero(c0), {}};
    auto root = functions_evaluate_exact_closed(functions_make_divide(functions_make_negate(c0), c1), budget);
    if (!root) return std::unexpected(std::move(root.error()));
    return QuadraticRoots{false, {std::move(*root)}};
  }
  FunctionExpr four_c2_c0 =
      functions_make_multiply(functions_make_multiply(functions_make_small_rational(-4, 1), c2), c0);
  auto discriminant = functions_evaluate_exact_closed(
      functions_make_add(functions_make_integer_power(c1, 2), std::move(four_c2_c0)), budget);
  if (!discriminant) return std::unexpected(std::move(discriminant.error()));
  // The sign decides how many roots exist, so it is settled exactly, and an undecided sign becomes
  // an error instead of a guess.
  const auto sign = functions_compare_exact(*discriminant, functions_zero(), budget);
  if (!sign) return std::unexpected(sign.error());
  const FunctionExpr twice_c2 = functions_make_multiply(functions_make_small_rational(2, 1), c2);
  switch (*sign) {
    case ExactComparison::undecided:
      return std::unexpected(
          math_error_with_code("comparison_unavailable", "The quadratic discriminant sign is unresolved."));
    case ExactComparison::less:
      return QuadraticRoots{};
    // A double root is listed once: x^2 - 2x + 1 has discriminant 4 - 4 = 0 and gives only 2/2 =
    // 1.
    case ExactComparison::equal: {
      auto root = functions_evaluate_exact_closed(functions_make_divide(functions_make_negate(c1), twice_c2), budget);
      if (!root) return std::unexpected(std::move(root.error()));
      return QuadraticRoots{false, {std::move(*root)}};
    }
    case ExactComparison::greater:
      break;
  }
  // Moves the discriminant out, so it must not be read after this point.
  const FunctionExpr root_of_discriminant = functions_make_elementary_call("sqrt", std::move(*discriminant));
  QuadraticRoots answer;
  // The minus branch runs first, so for positive c2 the smaller root comes first. For x^2 - 5x + 6
  // the discriminant is 25 - 24 = 1, and the roots are (5 - 1)/2 = 2 and (5 + 1)/2 = 3.
  for (const bool minus_branch : {true, false}) {
    FunctionExpr offset = minus_branch ? functions_make_negate(root_of_discriminant) : root_of_discriminant;
    auto root = functions_evaluate_exact_closed(
        functions_make_divide(functions_make_add(functions_make_negate(c1), std::move(offset)), twice_c2), budget);
    if (!root) return std::unexpected(std::move(root.error()));
    answer.roots.push_back(std::move(*root));
  }
  return answer;
}

}  // namespace kelvra::core
