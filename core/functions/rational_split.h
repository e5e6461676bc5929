#pragma once

// Two exact helpers of level roots and expression domains: writing a function
// expression as a quotient N / M of expressions built from polynomials of
// degree at most two in the bound input, so that f(x) = L becomes the
// polynomial equation N − L·M = 0; and the exact real roots of
// c0 + c1·x + c2·x², including the degenerate answers "no root" and "every
// input".
//
// The roots are exact values of this engine (square roots of exact
// discriminants kept as sqrt calls), not the rational-coefficient roots of the
// algebra solver: the coefficients here may themselves hold π, e or roots.

#include <optional>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/admitted_shapes.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// expression = numerator / denominator wherever the denominator is not zero.
// Both are built with the folding constructors and left unevaluated.
struct RationalSplit {
  FunctionExpr numerator;
  FunctionExpr denominator;
  friend bool operator==(const RationalSplit&, const RationalSplit&) = default;
};

// The split of `expression` in the input `input`, or none when some leaf is
// not a polynomial of degree at most two in it. Never fails: an exhausted or
// cancelled budget (one step per node visited) also gives none, and the
// caller then tries another procedure.
std::optional<RationalSplit> functions_rational_split(const FunctionExpr& expression, std::string_view input,
                                                      ComputationBudget& budget);

// The real roots of c0 + c1·x + c2·x²: every input when all three
// coefficients are zero; otherwise zero, one or two exact values, the smaller
// root first when c2 is positive (the "−√Δ" root is always listed first).
struct QuadraticRoots {
  bool every_input = false;
  std::vector<FunctionExpr> roots;
  friend bool operator==(const QuadraticRoots&, const QuadraticRoots&) = default;
};

// Failures: comparison_unavailable when the discriminant's sign cannot be
// settled, and those of exact evaluation and comparison (budget, cancel,
// limits).
MathOutcome<QuadraticRoots> functions_quadratic_roots(const FunctionQuadraticCoefficients& coefficients,
                                                      ComputationBudget& budget);

}  // namespace kelvra::core
