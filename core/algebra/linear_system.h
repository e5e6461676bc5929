#pragma once

// Exact solution set of a system of affine equations, as the answer record of
// the system operation: Gauss–Jordan elimination over bounded rationals with
// every row operation recorded, the whole solution set as a particular point
// plus one direction per free unknown, and that parametrisation checked
// against the equations as given before it is handed out.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// A system holds at most this many equations and this many unknowns: every
// row operation then touches at most nine entries, and a whole elimination
// stays a few hundred exact operations.
inline constexpr std::size_t kLinearSystemEquationLimit = 8;
inline constexpr std::size_t kLinearSystemUnknownLimit = 8;

inline constexpr std::string_view kLinearSystemVerificationText =
    "Every original equation holds identically under this exact parametrisation.";

// Each equation says its form (left minus right) = 0; column i of the
// augmented matrix belongs to unknowns[i], the last column holds the
// constant of the right-hand side. Answers {basis, contradiction (only when
// inconsistent), domain, kind "systemSolutions", origin, parameters
// [{id, name}], reducedMatrix, rowOperations [{kind "swap", rows} | {kind
// "scale", row, value} | {kind "add", row, from, factor}], set "affine" |
// "empty", unknowns, verification (only when consistent)}, a generic value
// with sorted keys.
// Refuses, in this order: no equation or no unknown (needs_context), more
// than the limits (computation_limit), a repeated unknown (invalid_unknowns);
// then per equation a definedness condition (system_domain_unavailable), a
// denominator that is not constant (linear_system_required), then per term a
// letter that is not an unknown (needs_context) or a term that is not affine
// (linear_system_required). Bound and budget failures pass through.
MathOutcome<nlohmann::json> solve_linear_system(std::span<const RationalForm> equations,
                                                std::span<const std::string> unknowns, bool complex_domain,
                                                ComputationBudget& budget);

}  // namespace kelvra::core
