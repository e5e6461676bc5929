#pragma once

// Exact solution set of one equation in one unknown, as the answer record of
// the solve operation: the roots of the numerator of degree at most two,
// each checked against every place where the equation as written is
// undefined.

#include <string_view>
#include <vector>

#include "core/algebra/quadratic_roots.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/json/json_box.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// The roots of an equation that every place where it is defined admits.
struct EquationSolutions {
  // The numerator is zero: the equation holds wherever it is defined.
  bool whole_domain = false;
  // The admitted roots in the order solving finds them; none when
  // `whole_domain`.
  std::vector<SolvedRoot> admitted;
};

inline constexpr std::string_view kSolveVerificationText =
    "Exact substitution in the original rational expression and every definedness condition.";

// The equation is `form` = 0 (left minus right, with its definedness
// conditions). Answers {conditions, domain, kind "solutions", restrictions,
// set "domain" | "finite" | "empty", targetSymbolId, values [{exact,
// multiplicity, notation}], verification}, a generic value with sorted keys
// in a box. needs_context when the numerator or a condition holds another
// symbol, degree_unavailable above degree two; every failure of the roots
// passes through.
MathOutcome<JsonBox> solve_equation_exact(const RationalForm& form, std::string_view target, bool complex_domain,
                                          ComputationBudget& budget);

// The roots of the solution set solve_equation_exact answers, for a caller
// that asks only what they are or whether the equation is solved; it fails
// as solve_equation_exact does.
MathOutcome<EquationSolutions> solve_equation_roots(const RationalForm& form, std::string_view target,
                                                bool complex_domain, ComputationBudget& budget);

}  // namespace kelvra::core
