/*
 * Each helper calls a shared exact or numeric routine with nothing bound, so an expression with a
 * free symbol fails to evaluate.
 */
#include "core/functions/declared_values.h"

#include <cstdint>

#include "core/functions/exact_compare.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/numeric_eval.h"

namespace kelvra::core {

MathOutcome<FunctionExpr> functions_evaluate_affine_exact(const FunctionExpr& a, const FunctionExpr& b,
                                                          const FunctionExpr& t, ComputationBudget& budget) {
  // With a = 2, b = -1 and t = 3 this builds 2·3 + (-1), which evaluates to 5.
  const FunctionExpr affine = functions_make_add(functions_make_multiply(a, t), b);
  return functions_evaluate_exact_node(affine, FunctionBindings{}, budget, 0);
}

MathOutcome<double> functions_evaluate_numeric_closed(const FunctionExpr& expression) {
  std::uint64_t visits = 0;
  return functions_evaluate_numeric_node(expression, NumericBindings{}, visits, 0);
}

bool functions_is_nonnegative_exact(const FunctionExpr& expression, ComputationBudget& budget) {
  // A failed comparison holds no value and ends as false, just like undecided, so false does not
  // prove the expression negative.
  const auto order = functions_compare_exact(expression, functions_zero(), budget);
  return order.has_value() && (*order == ExactComparison::greater || *order == ExactComparison::equal);
}

}  // namespace kelvra::core
