#pragma once
// Small exact helpers around the affine maps t = s * x + u that admitted
// shapes put around their outer function g: the coefficients of an affine
// expression, the value of g at an exact point, the set on which each outer
// function is defined, and the image and preimage of a domain under an affine
// map.
#include <optional>
#include <string_view>
#include <utility>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/admitted_shapes.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// The exact value of the expression without bindings, at depth 0. Failures:
// those of exact evaluation.
MathOutcome<FunctionExpr> functions_evaluate_exact_closed(FunctionExpr expression, ComputationBudget& budget);

// (slope, intercept) with expression = slope * input + intercept, both exact
// values; none when the expression is not affine in `input` or a coefficient
// fails to evaluate (a division by a zero constant, a symbol without value).
std::optional<std::pair<FunctionExpr, FunctionExpr>> functions_affine_coefficients(const FunctionExpr& expression,
                                                                                   std::string_view input,
                                                                                   ComputationBudget& budget);

// g(value) for the outer function of the shape; "linear" gives the value
// itself, unevaluated. Failures: those of exact evaluation; invalid_expression
// for a "power" shape without its base.
MathOutcome<FunctionExpr> functions_shape_outer_value(const AdmittedShape& shape, const FunctionExpr& value,
                                                      ComputationBudget& budget);

// Where the outer function named `kind` is defined: (0, inf) for "log", the
// line without pi/2 + k*pi for "tan", [0, inf) for "sqrt", [-1, 1] for "asin"
// and "acos", and the whole line for every other kind.
RealDomain functions_outer_real_domain(std::string_view kind);

// The image of the domain under t -> scale * t + offset, in the domain's own
// order, neither sorted nor merged. A zero scale maps a nonempty domain to
// [offset, offset]. Failures: comparison_unavailable when the sign of the
// scale is undecided, and those of exact comparison and evaluation.
MathOutcome<RealDomain> domain_affine_image(const RealDomain& domain, const FunctionExpr& scale,
                                            const FunctionExpr& offset, ComputationBudget& budget);

// The inputs x with innerScale * x + innerOffset in the domain of the shape's
// outer function. Failures: membership_unavailable when a constant inner
// argument cannot be placed, and those of evaluation, membership and the
// image.
MathOutcome<RealDomain> functions_outer_domain_preimage(const AdmittedShape& shape, ComputationBudget& budget);

}  // namespace kelvra::core
