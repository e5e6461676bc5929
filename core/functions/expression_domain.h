#pragma once

// The natural domain of a function expression in its bound input: the exact
// set of real inputs at which the expression is defined. Totality compares it
// with the declared domain, and the level roots use it when every input
// solves an equation. Only the forms it can settle exactly are handled:
// admitted shapes (where the outer function's own domain is pulled back),
// quotients by polynomials of degree at most two, arithmetic over these, and
// restrictions and applications with an affine input. Anything else is not
// worked out, which is an answer, not a failure.

#include <optional>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// The inputs `input` at which `expression` (other symbols already replaced
// by their bindings) is defined, or none when that set is not worked out.
// Failures only from the exact operations used: domain intersection and
// affine images, membership, exact evaluation, the outer domain's preimage
// (membership_unavailable for a constant inner argument) and the quadratic
// roots (comparison_unavailable for an unresolved discriminant sign).
MathOutcome<std::optional<RealDomain>> functions_expression_domain(const FunctionExpr& expression,
                                                                   std::string_view input, ComputationBudget& budget);

}  // namespace kelvra::core
