/*
 * Builds the set operations from exact comparisons of interval ends, where an absent end means
 * unbounded. Merging sorts by lower end and then sweeps once, joining each interval to the last
 * kept one when they touch. Intersection collects the common part of each pair, joins the
 * exclusion lists and hands the result to the merge; the disjointness test intersects, splits at
 * the exclusions and asks whether anything is left. An order that cannot be decided becomes an
 * error at one place and is passed up, so no partly built domain is returned.
 */
#include "core/functions/domain_sets.h"

#include <optional>
#include <utility>
#include <vector>

#include "core/functions/exact_compare.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

using DomainSetsEnd = std::optional<Box<FunctionExpr>>;

MathError domain_sets_order_error() {
  return math_error_with_code("comparison_unavailable", "The domain endpoints have no resolved exact order.");
}

// The exact order of two present ends; undecided is a failure here.
MathOutcome<ExactComparison> domain_sets_order(const FunctionExpr& a, const FunctionExpr& b,
                                               ComputationBudget& budget) {
  auto order = functions_compare_exact(a, b, budget);
  if (!order) return order;
  // Turning undecided into an error here lets the callers below deal with less, equal and greater
  // only.
  if (*order == ExactComparison::undecided) return std::unexpected(domain_sets_order_error());
  return order;
}

// Whether the lower end `a` lies above the lower end `b`; an absent lower end
// is below every present one.
MathOutcome<bool> domain_sets_lower_above(const DomainSetsEnd& a, const DomainSetsEnd& b, ComputationBudget& budget) {
  // Testing `a` first makes two absent ends give false, so intervals unbounded below keep their
  // input order.
  if (!a) return false;
  if (!b) return true;
  auto order = domain_sets_order(**a, **b, budget);
  if (!order) return std::unexpected(std::move(order.error()));
  return *order == ExactComparison::greater;
}

// Stable insertion by lower end.
MathOutcome<std::vector<Interval>> domain_sets_sorted(const std::vector<Interval>& intervals,
                                                      ComputationBudget& budget) {
  std::vector<Interval> sorted;
  sorted.reserve(intervals.size());
  for (const Interval& interval : intervals) {
    // The new interval goes before the first one whose lower end is strictly above its own, or at
    // the end if there is none. For lower ends 4, 0, 2 the list grows as 4, then 0 4, then 0 2 4.
    // Open and closed ends are not told apart, so (0,1] may stay ahead of [0,2).
    auto place = sorted.end();
    for (auto it = sorted.begin(); it != sorted.end(); ++it) {
      auto above = domain_sets_lower_above(it->lower, interval.lower, budget);
      if (!above) return std::unexpected(std::move(above.error()));
      if (*above) {
        place = it;
        break;
      }
    }
    sorted.insert(place, interval);
  }
  return sorted;
}

// Whether `next`, sorted after `last`, touches or overlaps it.
MathOutcome<bool> domain_sets_touch(const Interval& last, const Interval& next, ComputationBudget& budget) {
  // If `next` has no lower end, neither has `last`, which sorts no later, so both reach down
  // without bound. If `last` has no upper end, it runs over whatever follows.
  if (!next.lower || !last.upper) return true;
  auto order = domain_sets_order(**last.upper, **next.lower, budget);
  if (!order) return std::unexpected(std::move(order.error()));
  if (*order == ExactComparison::greater) return true;
  // Equal ends join when at least one side holds the shared point: [0,1) and [1,2] make [0,2],
  // while [0,1) and (1,2] both lack 1 and stay apart.
  return *order == ExactComparison::equal && (last.upper_closed || next.lower_closed);
}

// Grows `last` in place to cover `next`. The two must touch and be in sorted order, which is why
// the lower end of `last` never moves and at most its flag changes.
MathOutcome<void> domain_sets_absorb(Interval& last, const Interval& next, ComputationBudget& budget) {
  const bool same_lower = (!last.lower && !next.lower) || (last.lower && next.lower && **last.lower == **next.lower);
  // Sorting ignores the flags, so the closed end may arrive second: (0,1] followed by [0,2) has to
  // become [0,2).
  if (same_lower) last.lower_closed = last.lower_closed || next.lower_closed;
  if (!next.upper) {
    last.upper.reset();
    // An unbounded end carries a cleared flag, so (-inf,1] joined with (0,inf) ends up as the
    // plain whole line.
    last.upper_closed = false;
    return {};
  }
  if (!last.upper) return {};
  auto order = domain_sets_order(**last.upper, **next.upper, budget);
  if (!order) return std::unexpected(std::move(order.error()));
  // If the end of `last` is the greater one, `next` lies within it and nothing changes, as with
  // [0,5] and (1,2).
  if (*order == ExactComparison::less) {
    last.upper = next.upper;
    last.upper_closed = next.upper_closed;
  } else if (*order == ExactComparison::equal) {
    last.upper_closed = last.upper_closed || next.upper_closed;
  }
  return {};
}

// Compares with == and only against the last kept entry, so it needs no budget, cannot fail and
// keeps the order: 0, 0, 1, 0 becomes 0, 1, 0.
template <typename Entry>
std::vector<Entry> domain_sets_without_repeats(const std::vector<Entry>& entries) {
  std::vector<Entry> kept;
  for (const Entry& entry : entries) {
    if (kept.empty() || !(kept.back() == entry)) kept.push_back(entry);
  }
  return kept;
}

// One end of the common part of two intervals: the inner of the two ends.
// `inner_order` is the order the first end has to the second when it is the
// inner one (greater for lower ends, less for upper ends). Two absent ends
// take the second interval's flag.
MathOutcome<std::pair<DomainSetsEnd, bool>> domain_sets_inner_end(const DomainSetsEnd& first, bool first_closed,
                                                                  const DomainSetsEnd& second, bool second_closed,
                                                                  ExactComparison inner_order,
                                                                  ComputationBudget& budget) {
  if (!first && !second) return std::pair{DomainSetsEnd{}, second_closed};
  // An absent end sets no limit, so the present one is the inner end and brings its own flag.
  if (!first) return std::pair{second, second_closed};
  if (!second) return std::pair{first, first_closed};
  auto order = domain_sets_order(**first, **second, budget);
  if (!order) return std::unexpected(std::move(order.error()));
  // The shared end belongs to the common part only if both intervals hold it.
  if (*order == ExactComparison::equal) return std::pair{first, first_closed && second_closed};
  if (*order == inner_order) return std::pair{first, first_closed};
  return std::pair{second, second_closed};
}

// Takes the greater lower end and the lesser upper end, so [0,2] and (1,3) give (1,2]. An empty
// optional means no common point, which is a normal result and distinct from a failure.
MathOutcome<std::optional<Interval>> domain_sets_common_part(const Interval& a, const Interval& b,
                                                             ComputationBudget& budget) {
  auto lower =
      domain_sets_inner_end(a.lower, a.lower_closed, b.lower, b.lower_closed, ExactComparison::greater, budget);
  if (!lower) return std::unexpected(std::move(lower.error()));
  auto upper = domain_sets_inner_end(a.upper, a.upper_closed, b.upper, b.upper_closed, ExactComparison::less, budget);
  if (!upper) return std::unexpected(std::move(upper.error()));
  Interval common;
  common.lower = std::move(lower->first);
  common.lower_closed = lower->second;
  common.upper = std::move(upper->first);
  common.upper_closed = upper->second;
  if (common.lower && common.upper) {
    auto order = domain_sets_order(**common.lower, **common.upper, budget);
    if (!order) return std::unexpected(std::move(order.error()));
    // Equal ends leave a single point only when both are closed: [0,1] and [1,2] give [1,1], but
    // [0,1) and [1,2] give a closed lower 1 with an open upper 1, which is empty.
    const bool point = *order == ExactComparison::equal && common.lower_closed && common.upper_closed;
    if (*order == ExactComparison::greater || (*order == ExactComparison::equal && !point)) {
      return std::optional<Interval>{};
    }
  }
  return std::optional<Interval>{std::move(common)};
}

// Whether a present end equals the point.
MathOutcome<bool> domain_sets_end_at(const DomainSetsEnd& end, const FunctionExpr& point, ComputationBudget& budget) {
  if (!end) return false;
  auto order = domain_sets_order(**end, point, budget);
  if (!order) return std::unexpected(std::move(order.error()));
  return *order == ExactComparison::equal;
}

// The interval list with `point` cut out of every interval that holds it.
MathOutcome<std::vector<Interval>> domain_sets_cut(const std::vector<Interval>& intervals, const FunctionExpr& point,
                                                   ComputationBudget& budget) {
  std::vector<Interval> pieces;
  for (const Interval& interval : intervals) {
    // The point is tested against this interval alone, since membership in the whole domain would
    // not tell which piece to cut.
    auto holds = domain_contains_value_exact(RealDomain{{interval}, {}, {}}, point, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    if (*holds != DomainMembership::inside) {
      pieces.push_back(interval);
      continue;
    }
    auto lower_at_point = domain_sets_end_at(interval.lower, point, budget);
    if (!lower_at_point) return std::unexpected(std::move(lower_at_point.error()));
    // A point on the lower end leaves nothing to its left, so cutting 0 from [0,1] gives only
    // (0,1]. For [2,2] cut at 2 both sides are skipped and the interval disappears.
    if (!*lower_at_point) {
      Interval left = interval;
      left.upper = Box<FunctionExpr>(point);
      // Both new ends at the point are open, so neither piece holds it, while the outer ends keep
      // their flags.
      left.upper_closed = false;
      pieces.push_back(std::move(left));
    }
    auto upper_at_point = domain_sets_end_at(interval.upper, point, budget);
    if (!upper_at_point) return std::unexpected(std::move(upper_at_point.error()));
    if (!*upper_at_point) {
      Interval right = interval;
      right.lower = Box<FunctionExpr>(point);
      right.lower_closed = false;
      pieces.push_back(std::move(right));
    }
  }
  return pieces;
}

}  // namespace

MathOutcome<RealDomain> domain_merge_intervals(const RealDomain& domain, ComputationBudget& budget) {
  // The sweep below looks only at the last kept interval, which is enough only when lower ends do
  // not decrease.
  auto sorted = domain_sets_sorted(domain.intervals, budget);
  if (!sorted) return std::unexpected(std::move(sorted.error()));
  RealDomain merged;
  for (const Interval& next : *sorted) {
    if (merged.intervals.empty()) {
      merged.intervals.push_back(next);
      continue;
    }
    // The reference is taken anew on each pass, because the push_back calls may move the vector's
    // storage.
    Interval& last = merged.intervals.back();
    auto touch = domain_sets_touch(last, next, budget);
    if (!touch) return std::unexpected(std::move(touch.error()));
    if (!*touch) {
      merged.intervals.push_back(next);
      continue;
    }
    if (auto absorbed = domain_sets_absorb(last, next, budget); !absorbed) {
      return std::unexpected(std::move(absorbed.error()));
    }
  }
  merged.excluded_points = domain_sets_without_repeats(domain.excluded_points);
  merged.periodic_exclusions = domain_sets_without_repeats(domain.periodic_exclusions);
  // Validation comes after joining and dropping repeats, so its limits apply to what remains and
  // not to the input lists.
  if (auto checked = domain_validate(merged, budget); !checked) return std::unexpected(std::move(checked.error()));
  return merged;
}

MathOutcome<RealDomain> domain_intersect(const RealDomain& first, const RealDomain& second, ComputationBudget& budget) {
  RealDomain common;
  for (const Interval& a : first.intervals) {
    for (const Interval& b : second.intervals) {
      // One step is charged per pair before any end is compared, so a canceled budget stops even
      // two whole lines, which have no ends to compare.
      if (auto step = check_computation_budget(budget, 1); !step) return std::unexpected(std::move(step.error()));
      auto part = domain_sets_common_part(a, b, budget);
      if (!part) return std::unexpected(std::move(part.error()));
      if (*part) common.intervals.push_back(std::move(**part));
    }
  }
  common.excluded_points = first.excluded_points;
  // A point missing from either domain is missing from the common part. When the first list ends
  // with the point that starts the second, the merge keeps it once.
  common.excluded_points.insert(common.excluded_points.end(), second.excluded_points.begin(),
                                second.excluded_points.end());
  common.periodic_exclusions = first.periodic_exclusions;
  common.periodic_exclusions.insert(common.periodic_exclusions.end(), second.periodic_exclusions.begin(),
                                    second.periodic_exclusions.end());
  return domain_merge_intervals(common, budget);
}

MathOutcome<RealDomain> domain_split_at_exclusions(const RealDomain& domain, ComputationBudget& budget) {
  // A periodic family can remove infinitely many points, which no finite interval list can
  // express; it is refused here even when the intervals are bounded.
  if (!domain.periodic_exclusions.empty()) {
    return std::unexpected(
        math_error_with_code("range_unavailable", "This range requires a finite interval decomposition."));
  }
  RealDomain split;
  split.intervals = domain.intervals;
  for (const FunctionExpr& point : domain.excluded_points) {
    // Each point cuts the pieces left by the earlier ones. A repeated point does no harm, since
    // the open ends made by its first cut no longer hold it.
    auto pieces = domain_sets_cut(split.intervals, point, budget);
    if (!pieces) return std::unexpected(std::move(pieces.error()));
    split.intervals = std::move(*pieces);
    // The count is checked after each point, so the loop stops at the first one that makes too
    // many pieces and does not look at the rest.
    if (split.intervals.size() > kDomainIntervalLimit) {
      return std::unexpected(
          math_error_with_code("domain_limit", "The exclusions require more than sixteen interval pieces."));
    }
  }
  if (auto checked = domain_validate(split, budget); !checked) return std::unexpected(std::move(checked.error()));
  return split;
}

MathOutcome<bool> domain_disjoint(const RealDomain& first, const RealDomain& second, ComputationBudget& budget) {
  auto common = domain_intersect(first, second, budget);
  if (!common) return std::unexpected(std::move(common.error()));
  // The intersection alone is not enough: [0,1] and [1,2] without 1 meet in [1,1] with 1 excluded,
  // and only the split shows that nothing is left.
  auto split = domain_split_at_exclusions(*common, budget);
  if (!split) return std::unexpected(std::move(split.error()));
  return split->intervals.empty();
}

}  // namespace kelvra::core
