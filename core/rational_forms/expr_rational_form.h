#pragma once

#include "core/budget.h"
#include "core/expr.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// The normal rational form of an expression in its free symbols, with the
// conditions under which it is defined: the one road from a written line to
// exact symbolic comparison. Exact numbers (square roots of rationals, exact
// roots, whole-number functions, trigonometric values at notable angles)
// are folded in; anything only a real number, or needing a definition or a
// derivative first, is refused with its own sentence.
MathOutcome<RationalForm> expr_to_rational_form(const Expr& expression, ComputationBudget& budget);

// True when the conversion was refused because the expression is worth only
// a real number (a logarithm, a fractional power): such lines are compared
// numerically instead.
bool failed_with_real_value(const MathOutcome<RationalForm>& form);

// Whether two trees are exactly equal: equal as trees, or their difference
// has a rational form with a zero numerator. A difference the rational forms
// cannot take (or a spent budget) answers false: unproven is not equal.
bool exprs_exactly_equal(const Expr& left, const Expr& right, ComputationBudget& budget);

}  // namespace kelvra::core
