#pragma once

// Exact polynomials in the unknown x and the parameter c, the values that a
// polynomial line of the notebook is read into. All expansion work is charged
// to a caller-owned work count (charge_work), one allowance spanning a whole
// reading and analysis, separate from the ComputationBudget.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::core {

// Degrees are 128 bits wide so that no sequence of products a line can
// express wraps silently; a sum that would still overflow is refused.
__extension__ using XcDegree = unsigned __int128;

// The exponent pair of one term, ordered by the degree in x, then in c.
struct XcMonomial {
  XcDegree x_degree = 0;
  XcDegree c_degree = 0;

  friend constexpr auto operator<=>(const XcMonomial&, const XcMonomial&) = default;
  friend constexpr bool operator==(const XcMonomial&, const XcMonomial&) = default;
};

// Monomial -> coefficient. No stored coefficient is zero, at most
// kXcPolynomialTermLimit terms; the empty map is the zero polynomial.
using XcPolynomial = std::map<XcMonomial, BoundedRational>;

// A line of working never needs more terms than this; past it the expansion
// is runaway and is refused with the work-limit sentence.
inline constexpr std::size_t kXcPolynomialTermLimit = 256;

// charge_work (core/weigh.h) and work_limit_error (core/budget.h) are the
// work count's charge and its failure; the limit is kExpansionLimit.

// invalid_expression "Symbolic degree exceeds the syntax-node bound.": an
// exponent sum that leaves the 128-bit range.
MathError degree_overflow_error();

// The empty polynomial for zero, else the single constant term.
XcPolynomial xc_polynomial_constant(BoundedRational value);

// The polynomial x (degree 1 in x, coefficient 1).
XcPolynomial xc_polynomial_x();
// The polynomial c (degree 1 in c, coefficient 1).
XcPolynomial xc_polynomial_c();

// Every coefficient negated; one unit of work per term.
MathOutcome<XcPolynomial> xc_polynomial_negate(XcPolynomial polynomial, std::uint64_t& work);

// accumulator += added, term by term in increasing monomial order; one unit
// per term of `added`, charged before any addition. Zero sums are removed; a
// new monomial in an accumulator of kXcPolynomialTermLimit terms fails with
// work_limit_error. On failure the accumulator is left partly merged: callers
// drop it with the failed reading.
MathOutcome<void> xc_polynomial_merge(XcPolynomial& accumulator, const XcPolynomial& added,
                                      std::uint64_t& work);

// left × right; 2 × m × n units for m and n terms, charged before any
// product is formed.
MathOutcome<XcPolynomial> xc_polynomial_multiply(const XcPolynomial& left,
                                                 const XcPolynomial& right, std::uint64_t& work);

}  // namespace kelvra::core
