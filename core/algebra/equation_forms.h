#pragma once

// Two exact tests on the forms of equation lines, for deciding whether two
// equations say the same: whether a root of a line's numerator may be lost
// to one of its denominators, and whether two polynomials differ only by a
// constant factor.

#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational_forms/polynomial.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// True when the numerator mentions the unknown and shares a factor in it
// with some definedness condition, as x²/x does: a solution of the
// numerator may then be excluded by the condition. The divisors are taken in
// the unknown alone, so a numerator or condition that mentions another
// symbol fails with needs_context; otherwise only the arithmetic and the
// budget of the greatest common divisor fail.
MathOutcome<bool> form_shares_factor_with_condition(const RationalForm& form, std::string_view unknown,
                                                    ComputationBudget& budget);

// True when both polynomials have the same monomials and one ratio between
// all their coefficients (2x + 4 and x + 2); two zero polynomials are
// proportional, a zero and a nonzero one are not.
MathOutcome<bool> polynomials_proportional(const Polynomial& first, const Polynomial& second);

}  // namespace kelvra::core
