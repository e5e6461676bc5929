#pragma once
// The indices k for which the members x0 + k * P of a periodic family may lie
// inside a bounded interval: estimated in double precision, widened by two on
// each side, and then proved with exact comparisons to cover every member
// inside. Members within the range may still fall outside the interval;
// callers test each one.
#include <cstdint>
#include <utility>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// Most periods the interval may span.
inline constexpr double kPeriodIndexSpanLimit = 128;
// Indices added on each side of the double-precision estimate.
inline constexpr std::int64_t kPeriodIndexMargin = 2;

// (kmin, kmax) with x0 + kmin * period below `lower` and x0 + kmax * period
// above `upper`, both proved exactly. `lower` and `upper` bound the interval
// (lower below upper), `period` is positive. Failures: computation_limit
// when the estimate spans more than kPeriodIndexSpanLimit periods, passes
// kDomainPeriodIndexEstimateLimit or is not finite; comparison_unavailable
// when an end member is not proved outside the interval; and those of
// numeric and exact evaluation and of comparison.
MathOutcome<std::pair<std::int64_t, std::int64_t>> functions_period_index_range(const FunctionExpr& lower,
                                                                                const FunctionExpr& upper,
                                                                                const FunctionExpr& member,
                                                                                const FunctionExpr& period,
                                                                                ComputationBudget& budget);

}  // namespace kelvra::core
