#pragma once
// Recognition of the bodies the exact range, monotonicity, level-root and
// inverse procedures can work on: an outer function g of an affine expression
// of the bound input x, scaled and shifted,
//   f(x) = outerScale * g(innerScale * x + innerOffset) + outerOffset,
// and the two readers the recognition is built from: the constant value of an
// expression free of x, and the coefficients of a polynomial of degree at
// most two in x.
//
// None of these fail outward: a failed evaluation, a cancelled or exhausted
// budget or an unfitting node all give none, and the caller reports its own
// message for a missing shape. A shape is returned as found, sensible or not
// (outerScale 0, base 1); the callers' own checks deal with those.
#include <optional>
#include <string>
#include <string_view>

#include "core/budget.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// Every value is an exact value (a rational or a closed exact expression).
struct AdmittedShape {
  // The outer function g: "linear" (t), "square" (t^2), "power" (base^t), or
  // the elementary function's name copied from the call.
  std::string kind;
  FunctionExpr outer_scale;
  FunctionExpr inner_scale;
  FunctionExpr inner_offset;
  FunctionExpr outer_offset;
  // Present only for "power": a constant proved greater than 0.
  std::optional<FunctionExpr> base;
  friend bool operator==(const AdmittedShape&, const AdmittedShape&) = default;
};

// expression = c0 + c1 * x + c2 * x^2, each an exact value. (Named apart from
// the rational QuadraticCoefficients of the polynomial helpers.)
struct FunctionQuadraticCoefficients {
  FunctionExpr c0;
  FunctionExpr c1;
  FunctionExpr c2;
  friend bool operator==(const FunctionQuadraticCoefficients&, const FunctionQuadraticCoefficients&) = default;
};

// The shape of `expression` in the bound input symbol `input`. Restricted and
// applied nodes are looked through; their domains are ignored. Callers
// substitute the other symbols' bindings first.
std::optional<AdmittedShape> functions_admitted_shape(const FunctionExpr& expression, std::string_view input,
                                                      ComputationBudget& budget);

// The exact value of an expression in which `input` is not free; none when
// it is free or the evaluation fails (a symbol without a value fails).
std::optional<FunctionExpr> functions_constant_value(const FunctionExpr& expression, std::string_view input,
                                                     ComputationBudget& budget);

// The coefficients of a polynomial of degree at most two in `input`; none
// for any other expression. One budget step per node visited.
std::optional<FunctionQuadraticCoefficients> functions_quadratic_coefficients(const FunctionExpr& expression,
                                                                              std::string_view input,
                                                                              ComputationBudget& budget);

}  // namespace kelvra::core
