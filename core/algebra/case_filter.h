#pragma once

// Removal of the cases of a cases result that the context's assumptions
// exclude. A sound but incomplete sign bookkeeping: every assumption and
// condition becomes a set of allowed signs of one normalised polynomial, and
// a contradiction is seen only when two sets on the same polynomial do not
// meet or a constant has the wrong sign. Constraints on different
// polynomials are never weighed against each other, so k > 1 and k < 0 pass.

#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string_view>
#include <vector>

#include "core/algebra/relation_sets.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/rational_forms/polynomial.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// The signs a polynomial may take.
struct SignSet {
  bool negative = false;
  bool zero = false;
  bool positive = false;
  friend bool operator==(const SignSet&, const SignSet&) = default;
};

// A polynomial whose first term has coefficient 1, and the signs it may
// take. A constraint list holds at most one constraint per polynomial.
struct SignConstraint {
  Polynomial polynomial;
  SignSet signs;
  friend bool operator==(const SignConstraint&, const SignConstraint&) = default;
};

// Adds "form op 0" to the list: the numerator times the denominator (the
// form's sign wherever it is defined), scaled so its first term has
// coefficient 1, the sign set mirrored when that coefficient was negative.
// True while the list stays consistent: a constant is checked and not
// stored, a polynomial already listed keeps the intersection of both sets.
// relation_required for an operator other than "eq", "ne", "lt", "le",
// "gt", "ge"; failures of the arithmetic pass through.
MathOutcome<bool> add_sign_constraint(std::vector<SignConstraint>& constraints, const RationalForm& form,
                                      std::string_view op, ComputationBudget& budget);

// Rewrites `cases` of a cases result (its `conditions` and each case's
// `conditions` are arrays of {left, operator, right} with Expr values) to
// the cases consistent with the assumptions and the result's definedness
// conditions, in their order. When the assumptions and definedness
// conditions contradict each other, no case is kept and `admissibleDomain`
// becomes "empty". A condition without an operator reads as "ne" among the
// definedness conditions and "eq" in a case. invalid_condition for a side
// that does not read as an expression, or a record that is not an object;
// on any failure the record is left as it was.
MathOutcome<void> filter_cases_by_assumptions(nlohmann::json& record, std::span<const AssumptionForm> assumptions,
                                              ComputationBudget& budget);

}  // namespace kelvra::core
