#pragma once

// Set operations on declared real domains: merging a domain's intervals into
// sorted separate pieces, intersecting two domains, splitting a domain at its
// excluded points into plain intervals, and testing two domains for a common
// point. Interval ends are exact values, so every order is decided by exact
// comparison; an order that cannot be decided is a failure, never a guess.
// Every domain these give has passed domain_validate.

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// The same set with its intervals sorted by lower end and pairwise separated;
// an exclusion equal to the one just before it is dropped. Failures:
// comparison_unavailable, and those of comparison, the budget and
// domain_validate.
MathOutcome<RealDomain> domain_merge_intervals(const RealDomain& domain, ComputationBudget& budget);

// The common part of the two domains, merged; the exclusions of both are
// kept, the first domain's first. Failures as for the merge.
MathOutcome<RealDomain> domain_intersect(const RealDomain& first, const RealDomain& second, ComputationBudget& budget);

// The same set as intervals only. Failures: range_unavailable (periodic
// exclusions), domain_limit (more pieces than a domain holds),
// comparison_unavailable, and those of membership and domain_validate.
MathOutcome<RealDomain> domain_split_at_exclusions(const RealDomain& domain, ComputationBudget& budget);

// Whether the two domains have no common point. Failures: those of the
// intersection and the split (so periodic exclusions give range_unavailable).
MathOutcome<bool> domain_disjoint(const RealDomain& first, const RealDomain& second, ComputationBudget& budget);

}  // namespace kelvra::core
