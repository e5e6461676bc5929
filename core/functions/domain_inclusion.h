#pragma once
// Whether every point of one declared real domain lies in another, decided
// with exact arithmetic and cautiously: contained only when every step was
// proved, not contained only when a witness point was found, and undecided
// in every other case, including some in which the first domain is in fact
// not contained in the second.
#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

enum class DomainInclusion { contained, not_contained, undecided };

// Whether `inner` lies in `outer`. Both are merged first; an empty `inner`, a
// merged `inner` written exactly as the merged `outer`, and an `outer` that is
// the whole line are contained at once. Periodic exclusions of `outer` that
// `inner` lacks are checked only on bounded intervals of `inner`. Failures:
// those of merging, comparison, membership, exact evaluation and
// functions_period_index_range.
MathOutcome<DomainInclusion> domain_contains_domain(const RealDomain& inner, const RealDomain& outer,
                                                    ComputationBudget& budget);

}  // namespace kelvra::core
