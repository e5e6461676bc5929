/*
 * Computes the exact image of outerScale·g(innerScale·x + innerOffset) + outerOffset over a
 * domain, and whether that function is strictly monotone there. functions_exact_range settles the
 * empty, linear and constant cases itself, then hands each interval of the inner image to
 * range_interval_image and joins the results. Within one interval, the values of g at the ends and
 * at the points from functions_critical_points compete for two RangeEnd objects. Limits at
 * unbounded or singular ends are applied last, over whatever the candidates left there. The same
 * ComputationBudget is passed along to the exact operations.
 */
#include "core/functions/exact_range.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "core/functions/affine_forms.h"
#include "core/functions/domain_inclusion.h"
#include "core/functions/domain_sets.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"
#include "core/functions/period_index.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {

namespace {

// One end of an image interval under construction: absent is unbounded.
struct RangeEnd {
  // Absent also means that no candidate has been taken yet, so the candidates must be taken before
  // make_unbounded is called; a later one would fill the end again.
  std::optional<FunctionExpr> value;
  bool closed = false;

  void make_unbounded() {
    value.reset();
    closed = false;
  }
  // For a limit that g approaches without reaching, such as 0 for exp towards −∞.
  void set_open(FunctionExpr end) {
    value = std::move(end);
    closed = false;
  }
};

MathError range_outside_outer_domain_error() {
  return math_error_with_code("range_unavailable",
                              "Establish totality on the declared domain before computing its range.");
}

// Shares its code with the totality error above, so only the message tells the two apart.
MathError range_unbounded_kind_error() {
  return math_error_with_code("range_unavailable", "The declared domain exceeds this function's real domain.");
}

MathError range_endpoint_order_error() {
  return math_error_with_code("comparison_unavailable", "The exact range endpoint ordering is unresolved.");
}

bool range_kind_is(std::string_view kind, std::initializer_list<std::string_view> kinds) {
  for (const std::string_view candidate : kinds) {
    if (kind == candidate) return true;
  }
  return false;
}

// (numerator/denominator)·π, evaluated exactly.
MathOutcome<FunctionExpr> range_pi_multiple(std::int64_t numerator, std::int64_t denominator,
                                            ComputationBudget& budget) {
  return functions_evaluate_exact_closed(
      functions_make_multiply(functions_make_small_rational(numerator, denominator), function_expr::Pi{}), budget);
}

// Widens `end` by a candidate: a candidate beyond the end replaces it, an
// equal one adds its attainment. `beyond` is less for the lower end and
// greater for the upper end.
MathOutcome<void> range_take_candidate(RangeEnd& end, const FunctionExpr& value, bool attained, ExactComparison beyond,
                                       ComputationBudget& budget) {
  // The first candidate seeds the end whatever its value, which lets the caller offer each
  // candidate to both ends.
  if (!end.value) {
    end.value = value;
    end.closed = attained;
    return {};
  }
  const auto order = functions_compare_exact(value, *end.value, budget);
  if (!order) return std::unexpected(order.error());
  // An undecided order stops the computation, because either choice could put a wrong end into a
  // result that is meant to be exact.
  if (*order == ExactComparison::undecided) return std::unexpected(range_endpoint_order_error());
  if (*order == beyond) {
    end.value = value;
    end.closed = attained;
  } else if (*order == ExactComparison::equal) {
    // sin on (0, π] offers 0 twice, first unattained from the open end and then attained at π, so
    // the image must include 0.
    end.closed = end.closed || attained;
  }
  return {};
}

// [−1, 1], the whole image of sin and cos.
Interval range_unit_interval() {
  return Interval{Box<FunctionExpr>(functions_make_small_rational(-1, 1)), Box<FunctionExpr>(functions_one()), true,
                  true};
}

// The flag is false for a value taken at an open end: x² on (0, 2] offers 0 unattained and 4
// attained, which gives (0, 4].
struct RangeCandidate {
  FunctionExpr value;
  bool attained = false;
};

// The image under g of one interval of the inner image, and whether g turns
// inside it.
struct IntervalImage {
  Interval image;
  bool turns = false;
};

// Works in three stages: the whole line, and half-lines for sin and cos, are answered directly;
// otherwise candidates set both ends; then limits overwrite the ends that belong to unbounded or
// singular sides. The interval must already lie where g is defined, and a power with base 1 must
// have been handled by the caller, because the power branches assume an image that is not a single
// point.
MathOutcome<IntervalImage> range_interval_image(const AdmittedShape& shape, const Interval& interval,
                                                ComputationBudget& budget) {
  const std::string_view kind = shape.kind;
  const bool lower_unbounded = !interval.lower.has_value();
  const bool upper_unbounded = !interval.upper.has_value();
  if (lower_unbounded && upper_unbounded) {
    if (range_kind_is(kind, {"sin", "cos"})) return IntervalImage{range_unit_interval(), true};
    if (range_kind_is(kind, {"abs", "square"})) {
      return IntervalImage{Interval{Box<FunctionExpr>(functions_zero()), std::nullopt, true, false}, true};
    }
    // A power approaches 0 on one side and grows without bound on the other whether it rises or
    // falls, so the base need not be compared here.
    if (range_kind_is(kind, {"exp", "power"})) {
      return IntervalImage{Interval{Box<FunctionExpr>(functions_zero()), std::nullopt, false, false}, false};
    }
    if (kind == "atan") {
      auto lower = range_pi_multiple(-1, 2, budget);
      if (!lower) return std::unexpected(std::move(lower.error()));
      auto upper = range_pi_multiple(1, 2, budget);
      if (!upper) return std::unexpected(std::move(upper.error()));
      return IntervalImage{
          Interval{Box<FunctionExpr>(std::move(*lower)), Box<FunctionExpr>(std::move(*upper)), false, false}, false};
    }
    return std::unexpected(range_unbounded_kind_error());
  }
  // A half-line holds infinitely many full periods, so its finite end cannot matter. This has to
  // come before the call to functions_critical_points, which returns no points for an unbounded
  // interval and would leave −1 and 1 out.
  if (range_kind_is(kind, {"sin", "cos"}) && (lower_unbounded || upper_unbounded)) {
    return IntervalImage{range_unit_interval(), true};
  }

  const RealDomain alone{{interval}, {}, {}};
  auto turning = functions_critical_points(kind, alone, budget);
  if (!turning) return std::unexpected(std::move(turning.error()));

  std::vector<RangeCandidate> candidates;
  // g may have no value at an open end (log at 0, tan at π/2); such an end
  // gives no candidate, and the limit rules below take over. Where g is
  // defined, its value must be known: without it the end would silently
  // turn unbounded or vanish from the image.
  for (const auto* end : {&interval.lower, &interval.upper}) {
    if (!end->has_value()) continue;
    auto value = functions_shape_outer_value(shape, ***end, budget);
    if (value) {
      // The pointer tells which end is being visited, and so which closed flag decides whether the
      // value is attained.
      candidates.push_back({std::move(*value), end == &interval.lower ? interval.lower_closed : interval.upper_closed});
      continue;
    }
    const auto membership = domain_contains_value_exact(functions_outer_real_domain(kind), ***end, budget);
    if (!membership) return std::unexpected(membership.error());
    // An undecided membership also lands here and passes on the original evaluation error.
    if (*membership != DomainMembership::outside) return std::unexpected(std::move(value.error()));
  }
  for (const FunctionExpr& point : *turning) {
    auto value = functions_shape_outer_value(shape, point, budget);
    if (!value) return std::unexpected(std::move(value.error()));
    // A turning point lies inside the interval, so its value is attained even when both ends are
    // open: sin on (0, π) gets 1 from π/2 and the image is (0, 1].
    candidates.push_back({std::move(*value), true});
  }

  RangeEnd lower;
  RangeEnd upper;
  // With one finite end, the same value first lands on both sides. exp on (−∞, 2] starts with
  // exp(2) as lower and upper end, and the limit rules below then replace the lower one by an open
  // 0.
  for (const RangeCandidate& candidate : candidates) {
    if (auto taken = range_take_candidate(lower, candidate.value, candidate.attained, ExactComparison::less, budget);
        !taken) {
      return std::unexpected(std::move(taken.error()));
    }
    if (auto taken = range_take_candidate(upper, candidate.value, candidate.attained, ExactComparison::greater, budget);
        !taken) {
      return std::unexpected(std::move(taken.error()));
    }
  }

  bool decreasing = kind == "acos";
  // A base below 1 gives a falling power, which swaps the end of the image that a limit affects:
  // (1/2)^x on [0, ∞) starts at 1 and tends to 0, so the image is (0, 1].
  if (kind == "power" && shape.base) {
    const auto order = functions_compare_exact(*shape.base, functions_one(), budget);
    if (!order) return std::unexpected(order.error());
    decreasing = *order == ExactComparison::less;
  }

  if (lower_unbounded) {
    if (range_kind_is(kind, {"exp", "power"})) {
      if (decreasing) {
        upper.make_unbounded();
      } else {
        lower.set_open(functions_zero());
      }
    } else if (range_kind_is(kind, {"abs", "square"})) {
      // Both rise towards −∞ as well as towards +∞, so a domain unbounded below opens the image
      // above.
      upper.make_unbounded();
    } else if (kind == "atan") {
      auto end = range_pi_multiple(-1, 2, budget);
      if (!end) return std::unexpected(std::move(end.error()));
      lower.set_open(std::move(*end));
    } else if (decreasing) {
      upper.make_unbounded();
    } else {
      lower.make_unbounded();
    }
  }
  if (upper_unbounded) {
    if (kind == "atan") {
      auto end = range_pi_multiple(1, 2, budget);
      if (!end) return std::unexpected(std::move(end.error()));
      upper.set_open(std::move(*end));
    } else if (kind == "power" && decreasing) {
      lower.set_open(functions_zero());
    } else if (decreasing) {
      lower.make_unbounded();
    } else {
      upper.make_unbounded();
    }
  }
  // log has no value at 0, so (0, 5] yields only log 5, which sits on both ends until the lower
  // one is removed here.
  if (kind == "log" && interval.lower && !interval.lower_closed && functions_expr_is_zero(**interval.lower)) {
    lower.make_unbounded();
  }
  // tan rises between its poles, so a pole at the left end means −∞ and one at the right end +∞.
  // On (0, π/2) the only candidate is 0, and the upper end becomes unbounded.
  if (kind == "tan") {
    const RealDomain tangent_domain = functions_outer_real_domain("tan");
    for (const bool at_lower : {true, false}) {
      const auto& end = at_lower ? interval.lower : interval.upper;
      const bool closed = at_lower ? interval.lower_closed : interval.upper_closed;
      if (!end || closed) continue;
      const auto membership = domain_contains_value_exact(tangent_domain, **end, budget);
      if (!membership) return std::unexpected(membership.error());
      if (*membership == DomainMembership::outside) (at_lower ? lower : upper).make_unbounded();
    }
  }

  Interval image;
  if (lower.value) image.lower = Box<FunctionExpr>(std::move(*lower.value));
  if (upper.value) image.upper = Box<FunctionExpr>(std::move(*upper.value));
  image.lower_closed = lower.value.has_value() && lower.closed;
  image.upper_closed = upper.value.has_value() && upper.closed;
  // g turns only at a critical point inside the interval: at an end (x² on
  // [0, ∞), sin on [0, π/2]) it is still strictly monotone. An order that
  // stays unsettled counts as a turn.
  bool turns = false;
  for (const FunctionExpr& point : *turning) {
    // cos on [−π, π] has the turning points −π, 0 and π; only 0 differs from both ends, and that
    // one is enough to set the flag.
    bool at_end = false;
    for (const auto* end : {&interval.lower, &interval.upper}) {
      if (!end->has_value()) continue;
      const auto order = functions_compare_exact(point, ***end, budget);
      if (!order) return std::unexpected(std::move(order.error()));
      at_end = at_end || *order == ExactComparison::equal;
    }
    turns = turns || !at_end;
  }
  return IntervalImage{std::move(image), turns};
}

}  // namespace

MathOutcome<std::vector<FunctionExpr>> functions_critical_points(std::string_view kind, const RealDomain& interval,
                                                                 ComputationBudget& budget) {
  std::vector<FunctionExpr> points;
  if (range_kind_is(kind, {"abs", "square"})) {
    const auto membership = domain_contains_value_exact(interval, functions_zero(), budget);
    if (!membership) return std::unexpected(membership.error());
    if (*membership == DomainMembership::inside) points.push_back(functions_zero());
    return points;
  }
  if (!range_kind_is(kind, {"sin", "cos"})) return points;
  // Half-lines return no points although sin and cos turn there infinitely often, so an empty
  // result proves monotonicity only between bounded ends.
  if (interval.intervals.size() != 1 || !interval.intervals.front().lower || !interval.intervals.front().upper) {
    return points;
  }
  const Interval& only = interval.intervals.front();
  // sin turns at (k + 1/2)·π, cos at k·π.
  const FunctionExpr phase = kind == "sin" ? functions_make_small_rational(1, 2) : functions_zero();
  auto first_turn = functions_evaluate_exact_closed(functions_make_multiply(phase, function_expr::Pi{}), budget);
  if (!first_turn) return std::unexpected(std::move(first_turn.error()));
  // The ends are passed without their closed flags, so each candidate is tested for membership
  // below: cos on (−π, π) must keep 0 but not −π or π.
  const auto indices =
      functions_period_index_range(**only.lower, **only.upper, *first_turn, function_expr::Pi{}, budget);
  if (!indices) return std::unexpected(indices.error());
  const auto [first, last] = *indices;
  for (std::int64_t k = first; k <= last; ++k) {
    if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
    auto point = functions_evaluate_exact_closed(
        functions_make_multiply(functions_make_add(functions_make_small_rational(k, 1), phase), function_expr::Pi{}),
        budget);
    if (!point) return std::unexpected(std::move(point.error()));
    const auto membership = domain_contains_value_exact(interval, *point, budget);
    if (!membership) return std::unexpected(membership.error());
    if (*membership == DomainMembership::inside) points.push_back(std::move(*point));
    if (k == last) break;  // no step past the largest 64-bit integer
  }
  return points;
}

// The order of the early returns matters: the empty domain comes first, and the check that g is
// defined precedes the constant cases.
MathOutcome<ExactRange> functions_exact_range(const ExactRangeContext& context, const AdmittedShape& shape,
                                              const RealDomain& expression_domain, ComputationBudget& budget) {
  RealDomain working = context.spec.domain;
  // When totality is established, expression_domain is not read at all. Otherwise sqrt(x) declared
  // on [−1, 4] is cut down to [0, 4].
  if (context.totality.outcome != "established") {
    auto common = domain_intersect(context.spec.domain, expression_domain, budget);
    if (!common) return std::unexpected(std::move(common.error()));
    working = std::move(*common);
  }
  // The constant cases below would report one point even without any input. With no two inputs to
  // compare, the function counts as monotone.
  if (working.intervals.empty()) return ExactRange{RealDomain{}, true};

  // Only the outer scale and offset are read for this kind: 2x + 1 on [0, 1] gives [1, 3]. A
  // nonzero slope keeps the function monotone even across several intervals.
  if (shape.kind == "linear") {
    auto image = domain_affine_image(working, shape.outer_scale, shape.outer_offset, budget);
    if (!image) return std::unexpected(std::move(image.error()));
    return ExactRange{std::move(*image), !functions_expr_is_zero(shape.outer_scale)};
  }

  auto inner_image = domain_affine_image(working, shape.inner_scale, shape.inner_offset, budget);
  if (!inner_image) return std::unexpected(std::move(inner_image.error()));
  // range_interval_image looks only at ends, so an excluded point has to become an open end on
  // either side: exp on R without 0 gives (0, 1) and (1, ∞).
  auto inner = domain_split_at_exclusions(*inner_image, budget);
  if (!inner) return std::unexpected(std::move(inner.error()));
  const auto inside = domain_contains_domain(*inner, functions_outer_real_domain(shape.kind), budget);
  if (!inside) return std::unexpected(inside.error());
  // Anything short of containment stops here, so a zero outer scale does not give a value to
  // inputs where g has none.
  if (*inside != DomainInclusion::contained) return std::unexpected(range_outside_outer_domain_error());

  if (functions_expr_is_zero(shape.outer_scale)) {
    return ExactRange{domain_single_interval(shape.outer_offset, shape.outer_offset, true, true), false};
  }
  // The inner offset is the only inner value when the inner scale is zero, and with base 1 any
  // exponent gives 1. For 3·exp(0·x + 0) + 1 the image is [4, 4].
  if (functions_expr_is_zero(shape.inner_scale) ||
      (shape.kind == "power" && shape.base && functions_expr_is_one(*shape.base))) {
    auto outer_value = functions_shape_outer_value(shape, shape.inner_offset, budget);
    if (!outer_value) return std::unexpected(std::move(outer_value.error()));
    auto value = functions_evaluate_exact_closed(
        functions_make_add(functions_make_multiply(shape.outer_scale, std::move(*outer_value)), shape.outer_offset),
        budget);
    if (!value) return std::unexpected(std::move(value.error()));
    return ExactRange{domain_single_interval(*value, *value, true, true), false};
  }

  // Monotonicity is not examined across several intervals, so false means not shown: exp on R
  // without 0 yields false although it is increasing.
  bool strictly_monotone = inner->intervals.size() == 1;
  RealDomain union_of_images;
  for (const Interval& interval : inner->intervals) {
    auto piece = range_interval_image(shape, interval, budget);
    if (!piece) return std::unexpected(std::move(piece.error()));
    if (piece->turns) strictly_monotone = false;
    union_of_images.intervals.push_back(std::move(piece->image));
  }
  // The outer scale is nonzero here, so it cannot undo monotonicity. A negative one reverses the
  // image: −exp(x) takes (0, ∞) to (−∞, 0).
  auto outer_image = domain_affine_image(union_of_images, shape.outer_scale, shape.outer_offset, budget);
  if (!outer_image) return std::unexpected(std::move(outer_image.error()));
  // Images of separate pieces may overlap: x² sends both halves of R without 0 to (0, ∞).
  auto image = domain_merge_intervals(*outer_image, budget);
  if (!image) return std::unexpected(std::move(image.error()));
  return ExactRange{std::move(*image), strictly_monotone};
}

}  // namespace kelvra::core
