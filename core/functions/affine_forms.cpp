/*
 * Reads affine expressions into exact (slope, intercept) pairs by recursion over the nodes, and
 * carries real domains through affine maps. For a preimage, the outer function's domain is looked
 * up by kind, the inner map is inverted, and the inverse is applied as an ordinary image. New
 * coefficients, inverse maps and periods go through exact evaluation without bindings, so a symbol
 * without a value makes them fail. The coefficient reader turns such failures into none, while the
 * domain functions hand the error on.
 */
#include "core/functions/affine_forms.h"

#include <string>
#include <utility>
#include <variant>

#include "core/functions/declared_values.h"
#include "core/functions/exact_compare.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

using AffinePair = std::pair<FunctionExpr, FunctionExpr>;

// Drops the error and keeps just the fact of failure, so a caller of the coefficient reader cannot
// tell a failed evaluation from an expression that is not affine.
std::optional<FunctionExpr> affine_exact_or_none(FunctionExpr expression, ComputationBudget& budget) {
  auto value = functions_evaluate_exact_closed(std::move(expression), budget);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// Both coefficients evaluated; none as soon as one fails.
std::optional<AffinePair> affine_pair_or_none(FunctionExpr slope, FunctionExpr intercept, ComputationBudget& budget) {
  auto a = affine_exact_or_none(std::move(slope), budget);
  if (!a) return std::nullopt;
  auto b = affine_exact_or_none(std::move(intercept), budget);
  if (!b) return std::nullopt;
  return AffinePair{std::move(*a), std::move(*b)};
}

}  // namespace

// The empty bindings mean that symbols must be substituted beforehand.
MathOutcome<FunctionExpr> functions_evaluate_exact_closed(FunctionExpr expression, ComputationBudget& budget) {
  return functions_evaluate_exact_node(expression, FunctionBindings{}, budget, 0);
}

// Works from the leaves up. For 3 + -(2 * x), the left side gives (0, 3); on the right x gives (1,
// 0), the product (2, 0) and the negation (-2, 0); the sum is (-2, 3). Coefficients are evaluated
// at each combining step, so what goes up the recursion is a pair of values and not a growing
// expression.
std::optional<AffinePair> functions_affine_coefficients(const FunctionExpr& expression, std::string_view input,
                                                        ComputationBudget& budget) {
  // Trying the whole subtree as a constant first covers numbers, pi and calls without the input,
  // so the branches below need no case for them. A subtree without the input whose evaluation
  // failed also falls through to those branches.
  if (auto constant = functions_constant_value(expression, input, budget)) {
    return AffinePair{functions_zero(), std::move(*constant)};
  }
  const auto& node = expression.variant();
  if (const auto* symbol = std::get_if<fe::Symbol>(&node)) {
    // Another symbol gets here after the constant reading has failed for it, so it has no usable
    // value.
    if (symbol->id != input) return std::nullopt;
    return AffinePair{functions_one(), functions_zero()};
  }
  if (const auto* negate = std::get_if<fe::Negate>(&node)) {
    auto inner = functions_affine_coefficients(*negate->value, input, budget);
    if (!inner) return std::nullopt;
    return affine_pair_or_none(functions_make_negate(std::move(inner->first)),
                               functions_make_negate(std::move(inner->second)), budget);
  }
  if (const auto* sum = std::get_if<fe::Add>(&node)) {
    auto left = functions_affine_coefficients(*sum->left, input, budget);
    if (!left) return std::nullopt;
    auto right = functions_affine_coefficients(*sum->right, input, budget);
    if (!right) return std::nullopt;
    return affine_pair_or_none(functions_make_add(std::move(left->first), std::move(right->first)),
                               functions_make_add(std::move(left->second), std::move(right->second)), budget);
  }
  if (const auto* product = std::get_if<fe::Multiply>(&node)) {
    // One factor must be free of the input, and the left is tried first. The test is on the
    // expression, not its value: (x - x) * x gives none, because x occurs in both factors.
    std::optional<FunctionExpr> factor = functions_constant_value(*product->left, input, budget);
    // Points into the caller's expression, so the remaining factor is read in place.
    const FunctionExpr* other = &*product->right;
    if (!factor) {
      factor = functions_constant_value(*product->right, input, budget);
      other = &*product->left;
    }
    if (!factor) return std::nullopt;
    auto inner = functions_affine_coefficients(*other, input, budget);
    if (!inner) return std::nullopt;
    // The factor is not moved, since both coefficients need it.
    return affine_pair_or_none(functions_make_multiply(*factor, std::move(inner->first)),
                               functions_make_multiply(*factor, std::move(inner->second)), budget);
  }
  if (const auto* quotient = std::get_if<fe::Divide>(&node)) {
    // A zero divisor is not tested here: x / 0 passes this point and gives none when the slope 1 /
    // 0 fails to evaluate. With a nonzero divisor, (x + 1) / 2 gives (1/2, 1/2).
    auto divisor = functions_constant_value(*quotient->right, input, budget);
    if (!divisor) return std::nullopt;
    auto inner = functions_affine_coefficients(*quotient->left, input, budget);
    if (!inner) return std::nullopt;
    return affine_pair_or_none(functions_make_divide(std::move(inner->first), *divisor),
                               functions_make_divide(std::move(inner->second), *divisor), budget);
  }
  // Restricted and applied nodes that were not read as constants also end here; unlike the shape
  // recognition, this reader does not look through them.
  return std::nullopt;
}

// Applies g alone: the shape's scales and offsets are left out, so a "square" shape with outer
// scale 9 still maps -3 to 9.
MathOutcome<FunctionExpr> functions_shape_outer_value(const AdmittedShape& shape, const FunctionExpr& value,
                                                      ComputationBudget& budget) {
  if (shape.kind == "linear") return value;
  if (shape.kind == "square") return functions_evaluate_exact_closed(functions_make_integer_power(value, 2), budget);
  if (shape.kind == "power") {
    // The base is optional in the struct, so a shape built by hand may lack it; its presence is
    // checked before it is read, but its sign is not.
    if (!shape.base) {
      return std::unexpected(math_error_with_code(kCodeInvalidExpression, "A power shape needs its base."));
    }
    return functions_evaluate_exact_closed(fe::PositiveRealPower{*shape.base, value}, budget);
  }
  // The kind itself serves as the function name here, so a new kind that is not an elementary
  // function needs its own branch above.
  return functions_evaluate_exact_closed(functions_make_elementary_call(shape.kind, value), budget);
}

RealDomain functions_outer_real_domain(std::string_view kind) {
  // A missing upper end means unbounded. The two flags are lower closed and upper closed: 0 is
  // left out for "log" and kept for "sqrt".
  if (kind == "log") return RealDomain{{Interval{functions_zero(), std::nullopt, false, false}}, {}, {}};
  if (kind == "sqrt") return RealDomain{{Interval{functions_zero(), std::nullopt, true, false}}, {}, {}};
  if (kind == "asin" || kind == "acos") {
    return domain_single_interval(functions_make_small_rational(-1, 1), functions_one(), true, true);
  }
  RealDomain whole = domain_whole_line();
  if (kind == "tan") {
    // Offset pi/2 with period pi stands for all the points pi/2 + k*pi.
    whole.periodic_exclusions.push_back(PeriodicExclusion{
        functions_make_multiply(functions_make_small_rational(1, 2), fe::Pi{}), FunctionExpr{fe::Pi{}}});
  }
  // Unknown names also get the whole line, so a new kind with a smaller domain needs a branch
  // above.
  return whole;
}

MathOutcome<RealDomain> domain_affine_image(const RealDomain& domain, const FunctionExpr& scale,
                                            const FunctionExpr& offset, ComputationBudget& budget) {
  // The sign of the scale decides which mapped end is the lower one, so it must be settled before
  // any interval is mapped.
  const auto direction = functions_compare_exact(scale, functions_zero(), budget);
  if (!direction) return std::unexpected(direction.error());
  if (*direction == ExactComparison::undecided) {
    return std::unexpected(math_error_with_code("comparison_unavailable", "The affine direction is unresolved."));
  }
  if (*direction == ExactComparison::equal) {
    // An empty domain has to stay empty instead of gaining the point `offset`.
    if (domain.intervals.empty()) return RealDomain{};
    return domain_single_interval(offset, offset, true, true);
  }
  const bool reverses = *direction == ExactComparison::less;
  RealDomain image;
  for (const Interval& interval : domain.intervals) {
    Interval mapped;
    // A missing end is infinite and stays missing; the swap below moves it to the other side if
    // the map reverses.
    if (interval.lower) {
      auto end = functions_evaluate_affine_exact(scale, offset, **interval.lower, budget);
      if (!end) return std::unexpected(end.error());
      mapped.lower = std::move(*end);
    }
    if (interval.upper) {
      auto end = functions_evaluate_affine_exact(scale, offset, **interval.upper, budget);
      if (!end) return std::unexpected(end.error());
      mapped.upper = std::move(*end);
    }
    mapped.lower_closed = interval.lower_closed;
    mapped.upper_closed = interval.upper_closed;
    // Values and closed flags must be swapped together. With scale -1 and offset 0, [0, 1) maps to
    // ends 0 and -1 and becomes (-1, 0]; swapping the values alone would give [-1, 0).
    if (reverses) {
      std::swap(mapped.lower, mapped.upper);
      std::swap(mapped.lower_closed, mapped.upper_closed);
    }
    image.intervals.push_back(std::move(mapped));
  }
  for (const FunctionExpr& point : domain.excluded_points) {
    auto mapped = functions_evaluate_affine_exact(scale, offset, point, budget);
    if (!mapped) return std::unexpected(mapped.error());
    image.excluded_points.push_back(std::move(*mapped));
  }
  for (const PeriodicExclusion& exclusion : domain.periodic_exclusions) {
    auto mapped_offset = functions_evaluate_affine_exact(scale, offset, *exclusion.offset, budget);
    if (!mapped_offset) return std::unexpected(mapped_offset.error());
    // A shift does not change the spacing, so the period is scaled without the offset, and by the
    // absolute value to keep it positive. Under scale -1/2 and offset 0, the tan points pi/2 +
    // k*pi become -pi/4 + k*pi/2.
    auto mapped_period = functions_evaluate_exact_closed(
        functions_make_multiply(functions_make_elementary_call("abs", scale), *exclusion.positive_period), budget);
    if (!mapped_period) return std::unexpected(mapped_period.error());
    image.periodic_exclusions.push_back(PeriodicExclusion{std::move(*mapped_offset), std::move(*mapped_period)});
  }
  return image;
}

// Inverts t = s * x + u into x = t / s - u / s. For sqrt(-2x + 3) the scale is -1/2 and the offset
// 3/2, so [0, inf) maps to (-inf, 3/2].
MathOutcome<RealDomain> functions_outer_domain_preimage(const AdmittedShape& shape, ComputationBudget& budget) {
  const RealDomain outer = functions_outer_real_domain(shape.kind);
  // A zero inner scale cannot be inverted. The argument is then innerOffset for every x, so the
  // answer is the whole line or nothing: a "log" shape with inner offset -1 gives the empty
  // domain.
  if (functions_expr_is_zero(shape.inner_scale)) {
    const auto membership = domain_contains_value_exact(outer, shape.inner_offset, budget);
    if (!membership) return std::unexpected(membership.error());
    switch (*membership) {
      case DomainMembership::inside:
        return domain_whole_line();
      case DomainMembership::outside:
        return RealDomain{};
      case DomainMembership::undecided:
        // Leaves the switch for the error return below, since an undecided membership supports
        // neither answer.
        break;
    }
    return std::unexpected(
        math_error_with_code("membership_unavailable", "The constant input's domain membership is unresolved."));
  }
  auto scale = functions_evaluate_exact_closed(functions_make_divide(functions_one(), shape.inner_scale), budget);
  if (!scale) return std::unexpected(scale.error());
  auto offset = functions_evaluate_exact_closed(
      functions_make_divide(functions_make_negate(shape.inner_offset), shape.inner_scale), budget);
  if (!offset) return std::unexpected(offset.error());
  // The sign of the inverse scale is settled in this call, so an undecided sign comes back as
  // comparison_unavailable.
  return domain_affine_image(outer, *scale, *offset, budget);
}

}  // namespace kelvra::core
