#pragma once

// A linear equation whose coefficients hold parameters, solved as the
// exhaustive list of cases on those parameters: the quotient where the
// coefficient of the target is nonzero, every value or no value where it
// vanishes. The parameters' values are never decided here; the assumptions
// of the context remove cases afterwards.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

inline constexpr std::string_view kCodeSymbolicLinearRequired = "symbolic_linear_required";

// The equation is `form` = 0 (left minus right), its numerator a·x + b in
// the target x with a and b polynomials in the other symbols. Answers
// {cases [{conditions, result}], claim "completeConditionalSolutions",
// conditions, exhaustive true, kind "cases"}, a generic value with sorted
// keys: under a ≠ 0 the value (−b)/a; under a = 0 and b = 0 every value;
// under a = 0 and b ≠ 0 none; a case that no parameter value can reach is
// left out. symbolic_linear_required when the numerator has a higher power
// of the target, or the denominator or a definedness condition holds it.
MathOutcome<nlohmann::json> solve_symbolic_linear(const RationalForm& form, std::string_view target,
                                                  bool complex_domain, ComputationBudget& budget);

}  // namespace kelvra::core
