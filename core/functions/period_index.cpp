/*
 * Brackets a bounded interval between two members of a periodic family and returns their indices.
 * Double arithmetic only proposes the two end indices; exact evaluation and two exact comparisons
 * then decide whether they stand. Each step returns its error at once, so a pair comes back only
 * when both comparisons succeed. The caller's budget is passed through the exact steps and is not
 * reset here.
 */
#include "core/functions/period_index.h"

#include <cmath>

#include "core/functions/affine_forms.h"
#include "core/functions/declared_values.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

MathError period_index_window_error() {
  return math_error_with_code(kCodeComputationLimit, "The exact branch enumeration exceeds its bounded window.");
}

MathError period_index_coverage_error() {
  return math_error_with_code("comparison_unavailable", "Exact branch coverage could not be established.");
}

// x0 + index * period, built for exact evaluation.
FunctionExpr period_index_member(const FunctionExpr& member, const FunctionExpr& period, std::int64_t index) {
  return functions_make_add(member, functions_make_multiply(functions_make_small_rational(index, 1), period));
}

}  // namespace

MathOutcome<std::pair<std::int64_t, std::int64_t>> functions_period_index_range(const FunctionExpr& lower,
                                                                                const FunctionExpr& upper,
                                                                                const FunctionExpr& member,
                                                                                const FunctionExpr& period,
                                                                                ComputationBudget& budget) {
  const auto period_value = functions_evaluate_numeric_closed(period);
  if (!period_value) return std::unexpected(period_value.error());
  const auto lower_value = functions_evaluate_numeric_closed(lower);
  if (!lower_value) return std::unexpected(lower_value.error());
  const auto member_value = functions_evaluate_numeric_closed(member);
  if (!member_value) return std::unexpected(member_value.error());
  const auto upper_value = functions_evaluate_numeric_closed(upper);
  if (!upper_value) return std::unexpected(upper_value.error());

  // Solves member + k * period = bound for k. For the interval 0 to 1 with member pi/2 and period
  // pi, this gives -0.5 and about -0.18. A zero period makes the quotients infinite or NaN, which
  // the next check turns into the window error.
  const double low_index = (*lower_value - *member_value) / *period_value;
  const double high_index = (*upper_value - *member_value) / *period_value;
  // Written so that a NaN estimate fails too.
  if (!std::isfinite(low_index) || !std::isfinite(high_index) || !(high_index - low_index <= kPeriodIndexSpanLimit) ||
      std::fabs(low_index) > kDomainPeriodIndexEstimateLimit ||
      std::fabs(high_index) > kDomainPeriodIndexEstimateLimit) {
    return std::unexpected(period_index_window_error());
  }
  // Finite and bounded by the check above, so the conversions cannot overflow.
  const std::int64_t first = static_cast<std::int64_t>(std::floor(low_index)) - kPeriodIndexMargin;
  // Rounding goes outward before the margin is added. The estimates -0.5 and -0.18 give floor -1
  // and ceiling 0, hence the pair -3 and 2.
  const std::int64_t last = static_cast<std::int64_t>(std::ceil(high_index)) + kPeriodIndexMargin;

  const auto first_member = functions_evaluate_exact_closed(period_index_member(member, period, first), budget);
  if (!first_member) return std::unexpected(first_member.error());
  const auto last_member = functions_evaluate_exact_closed(period_index_member(member, period, last), budget);
  if (!last_member) return std::unexpected(last_member.error());

  // With a positive period the members grow with the index, so one member below the lower bound
  // settles all smaller indices too. Equality is not enough, and an undecided order counts as a
  // failure.
  const auto below = functions_compare_exact(*first_member, lower, budget);
  if (!below) return std::unexpected(below.error());
  if (*below != ExactComparison::less) return std::unexpected(period_index_coverage_error());
  // The mirrored test: the last member must lie strictly above the upper bound, which rules out
  // all larger indices.
  const auto above = functions_compare_exact(*last_member, upper, budget);
  if (!above) return std::unexpected(above.error());
  if (*above != ExactComparison::greater) return std::unexpected(period_index_coverage_error());
  return std::pair{first, last};
}

}  // namespace kelvra::core
