#pragma once

// Whether two expressions are equal wherever both are defined, decided on
// their rational normal forms: exactly when the numerator of the difference
// is the zero polynomial.

#include "core/budget.h"
#include "core/errors.h"
#include "core/json/json_box.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// Answers {claim "equalOnCommonDefinedDomain", conditions (those of the
// difference, so of both), equal, kind "identity", method
// "polynomialIdentity", notation "first = second"}, a generic value with
// sorted keys in a box. Only the failures of forming the difference are
// possible.
MathOutcome<JsonBox> check_polynomial_identity(const RationalForm& first, const RationalForm& second,
                                               ComputationBudget& budget);

}  // namespace kelvra::core
