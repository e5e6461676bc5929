#pragma once

// Declared real domains: reading them from the student's text (R, [0,1),
// (-inf,0)∪(0,inf), R\{0}, R except period(pi/2,pi)), checking any domain
// against its limits and rules, and exact membership of a value. Writing a
// domain is domain_format_latex (function_latex.h).
//
// Every end, point, offset and period a reader produces is the exact value of
// what was written, so later comparisons work on exact values.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// Components of one domain. Each end, point, offset and period is further
// held to the expression node limit (kFunctionsExpressionNodeLimit).
inline constexpr std::size_t kDomainIntervalLimit = 16;
inline constexpr std::size_t kDomainExcludedPointLimit = 32;
inline constexpr std::size_t kDomainPeriodicExclusionLimit = 16;
// A periodic exclusion whose index estimate is this large or larger is not
// tried: a double no longer separates neighbouring integers well there.
inline constexpr double kDomainPeriodIndexEstimateLimit = 1e12;

// The domain a text denotes; the result has passed domain_validate.
// Failures: invalid_domain and domain_limit with the sentence of the rule
// broken, and those of the expression reader, exact evaluation, comparison
// and the budget.
MathOutcome<RealDomain> functions_read_domain(std::string_view text, ComputationBudget& budget);

// One interval end: none for "inf", "-inf" or "+inf" (unbounded, the side
// follows from the position), otherwise the exact value of the expression.
MathOutcome<std::optional<FunctionExpr>> domain_read_bound(std::string_view text, ComputationBudget& budget);

// Succeeds when the domain keeps its limits, its unbounded ends are open,
// every end, point, offset and period is a small constant with an exact
// value, each interval is nonempty and each period is proven positive.
// Intervals may overlap and come in any order.
MathOutcome<void> domain_validate(const RealDomain& domain, ComputationBudget& budget);

enum class DomainMembership { inside, outside, undecided };

// Whether the exact value of `value` lies in `domain`. Undecided when an
// order that matters cannot be settled exactly, unless a decided exclusion
// already puts the value outside. Failures: those of exact evaluation,
// comparison and the budget.
MathOutcome<DomainMembership> domain_contains_value_exact(const RealDomain& domain, const FunctionExpr& value,
                                                          ComputationBudget& budget);

}  // namespace kelvra::core
