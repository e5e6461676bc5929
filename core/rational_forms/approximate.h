#pragma once

#include <optional>

#include "core/budget.h"
#include "core/expr.h"

namespace kelvra::core {

// Values at or beyond this magnitude are no approximation worth showing, and
// a sum of two of them would cancel to noise.
inline constexpr double kApproximationMagnitudeLimit = 1e12;

// A double-precision value of an expression without free symbols (angles of
// trigonometric calls in degrees, real functions in radians), or none: a
// symbol, a call, a derivative, an unknown function, or any node whose value
// is not finite and below 10^12. The budget serves only the exact sub-steps.
std::optional<double> approximate_expr_value(const Expr& expression, ComputationBudget& budget);

// base^exponent, with the odd roots of a negative base taken as real numbers:
// (−8)^(1/3) is −2. `exact_exponent` is the exponent's exact value when known.
double real_power(double base, double exponent, const std::optional<BoundedRational>& exact_exponent);

// Why an expression without free symbols has no real value: a denominator
// (or the base of a negative power) that is zero, a logarithm of a number
// that is not positive, or a negative number under a square root (or a root
// of another even index, or raised to a fraction of even denominator).
enum class DomainFault { denominator, logarithm, radicand };

// The first part of the expression, innermost first, that is surely
// undefined; none when no part is (or none could be weighed surely: a value
// within rounding of zero is decided only when it is exact). The budget
// serves the exact sub-steps.
std::optional<DomainFault> constant_domain_fault(const Expr& expression, ComputationBudget& budget);

// True when the expression holds an even root (√, a root of even index, or
// a power whose exponent is a fraction of even denominator) of an even power
// of a part with letters, or of a product or quotient of such powers, their
// absolute values and positive numbers: √[4](25x²), (x²)^(1/2). Such a root
// has a value for every real value of its letters, as the root of |x| it
// equals does, where a root of the part itself (√(5x)) has none for some.
// The budget serves the exact values of exponents.
bool holds_even_root_of_even_power(const Expr& expression, ComputationBudget& budget);

}  // namespace kelvra::core
