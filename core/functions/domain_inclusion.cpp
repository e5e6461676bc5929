/*
 * Decides inclusion in three stages on merged domains: each inner interval must fit in a single
 * outer interval, then the outer excluded points and the outer periodic families are tested for
 * membership in the inner domain. A point found there is a witness and ends the search with
 * not_contained. Undecided comparisons in the first two stages only set a doubt, which turns a
 * final contained into undecided. Merging has to come first, because an inner interval that spans
 * two touching outer pieces fits in neither of them alone.
 */
#include "core/functions/domain_inclusion.h"

#include <algorithm>
#include <cstdint>

#include "core/functions/affine_forms.h"
#include "core/functions/domain_sets.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"
#include "core/functions/period_index.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

// Whether one interval lies in another: yes, no, or no with a doubt when an
// end comparison was undecided.
enum class IntervalFit { inside, outside, doubtful };

// An absent end means unbounded on that side. A lower end that fails is only remembered, so the
// upper ends are still compared and an undecided order there gives doubtful, not outside.
MathOutcome<IntervalFit> inclusion_interval_fit(const Interval& inner, const Interval& outer,
                                                ComputationBudget& budget) {
  bool lower_passes = false;
  if (!outer.lower) {
    lower_passes = true;
  } else if (inner.lower) {
    const auto order = functions_compare_exact(**inner.lower, **outer.lower, budget);
    if (!order) return std::unexpected(order.error());
    switch (*order) {
      case ExactComparison::greater:
        lower_passes = true;
        break;
      case ExactComparison::less:
        break;
      case ExactComparison::equal:
        // With equal ends the one failing mix is a closed inner end on an open outer end: [0,1]
        // against (0,1] leaves 0 uncovered.
        lower_passes = !inner.lower_closed || outer.lower_closed;
        break;
      case ExactComparison::undecided:
        return IntervalFit::doubtful;
    }
  }
  if (!outer.upper) return lower_passes ? IntervalFit::inside : IntervalFit::outside;
  // The outer interval is bounded above here, so an unbounded inner one cannot fit; this also
  // guards the dereference below.
  if (!inner.upper) return IntervalFit::outside;
  const auto order = functions_compare_exact(**inner.upper, **outer.upper, budget);
  if (!order) return std::unexpected(order.error());
  switch (*order) {
    case ExactComparison::less:
      return lower_passes ? IntervalFit::inside : IntervalFit::outside;
    case ExactComparison::greater:
      return IntervalFit::outside;
    case ExactComparison::equal:
      return lower_passes && (!inner.upper_closed || outer.upper_closed) ? IntervalFit::inside : IntervalFit::outside;
    case ExactComparison::undecided:
      break;
  }
  return IntervalFit::doubtful;
}

// The members of one periodic family inside the bounded intervals of
// `inner`: not contained when one lies in `inner`, undecided when an
// interval is unbounded or a member cannot be placed, contained otherwise.
MathOutcome<DomainInclusion> inclusion_periodic_members(const RealDomain& inner, const PeriodicExclusion& exclusion,
                                                        ComputationBudget& budget) {
  for (const Interval& interval : inner.intervals) {
    if (!interval.lower || !interval.upper) return DomainInclusion::undecided;
    const auto range = functions_period_index_range(**interval.lower, **interval.upper, *exclusion.offset,
                                                    *exclusion.positive_period, budget);
    if (!range) return std::unexpected(range.error());
    for (std::int64_t index = range->first; index <= range->second; ++index) {
      // A member is offset + index·period. For offset pi/2, period pi and the interval (0,2),
      // index 0 gives pi/2, about 1.57, which is a witness.
      const auto point = functions_evaluate_exact_closed(
          functions_make_add(*exclusion.offset, functions_make_multiply(functions_make_small_rational(index, 1),
                                                                        *exclusion.positive_period)),
          budget);
      if (!point) return std::unexpected(point.error());
      // Membership is tested in the whole inner domain, not just this interval, so a member that
      // `inner` itself excludes does not count as a witness.
      const auto membership = domain_contains_value_exact(inner, *point, budget);
      if (!membership) return std::unexpected(membership.error());
      if (*membership == DomainMembership::inside) return DomainInclusion::not_contained;
      if (*membership == DomainMembership::undecided) return DomainInclusion::undecided;
      // Leaving before the increment keeps `index` from overflowing when the range ends at the
      // largest 64-bit value.
      if (index == range->second) break;
    }
  }
  return DomainInclusion::contained;
}

}  // namespace

MathOutcome<DomainInclusion> domain_contains_domain(const RealDomain& inner, const RealDomain& outer,
                                                    ComputationBudget& budget) {
  const auto merged_inner = domain_merge_intervals(inner, budget);
  if (!merged_inner) return std::unexpected(merged_inner.error());
  const auto merged_outer = domain_merge_intervals(outer, budget);
  if (!merged_outer) return std::unexpected(merged_outer.error());
  const RealDomain& a = *merged_inner;
  const RealDomain& b = *merged_outer;
  // Both merges have already run, so an outer domain that cannot be merged is a failure even when
  // the inner one is empty.
  if (a.intervals.empty() || a == b || b == domain_whole_line()) return DomainInclusion::contained;

  bool doubt = false;
  for (const Interval& interval : a.intervals) {
    bool held = false;
    for (const Interval& candidate : b.intervals) {
      const auto fit = inclusion_interval_fit(interval, candidate, budget);
      if (!fit) return std::unexpected(fit.error());
      if (*fit == IntervalFit::inside) held = true;
      // The doubt stays even if another candidate holds the interval, which can only move the
      // answer towards undecided.
      if (*fit == IntervalFit::doubtful) doubt = true;
    }
    // No witness point has been computed at this stage, so a missing fit cannot be reported as
    // not_contained.
    if (!held) return DomainInclusion::undecided;
  }

  for (const FunctionExpr& point : b.excluded_points) {
    // A point that the inner domain excludes too is not inside it, so (0,1) without 1/2 still lies
    // in the line without 1/2.
    const auto membership = domain_contains_value_exact(a, point, budget);
    if (!membership) return std::unexpected(membership.error());
    if (*membership == DomainMembership::inside) return DomainInclusion::not_contained;
    if (*membership == DomainMembership::undecided) doubt = true;
  }

  for (const PeriodicExclusion& exclusion : b.periodic_exclusions) {
    if (std::find(a.periodic_exclusions.begin(), a.periodic_exclusions.end(), exclusion) !=
        a.periodic_exclusions.end()) {
      continue;
    }
    const auto members = inclusion_periodic_members(a, exclusion, budget);
    if (!members) return std::unexpected(members.error());
    // Unlike a doubtful point above, an undecided family ends the search at once, and later
    // families are not examined.
    if (*members != DomainInclusion::contained) return *members;
  }
  return doubt ? DomainInclusion::undecided : DomainInclusion::contained;
}

}  // namespace kelvra::core
