/*
 * Solves c·g(a·x + b) + d = L by undoing one layer at a time. The outer map gives the target (L −
 * d)/c, a table of inverses gives base solutions u of g(u) = target, and periodic g adds the
 * shifts u + k·P that can fall in the window. Each candidate is mapped back to x and kept only
 * after membership tests and exact substitution into the original function. Zero scales are
 * handled first as constant functions, since the later steps divide by a and c. Exact arithmetic
 * decides which roots exist; floating point only orders the finished list.
 */
#include "core/functions/level_roots_shape.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/functions/admitted_shapes.h"
#include "core/functions/affine_forms.h"
#include "core/functions/declared_functions.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_properties.h"
#include "core/functions/numeric_eval.h"
#include "core/functions/period_index.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

constexpr const char* kShapeRootsVerification =
    "Each retained root satisfies the original function and the explicit window.";

// A function constant wherever it is defined: every point of the effective
// domain is a root when the constant equals the level, none otherwise. An
// order that cannot be settled is no answer at all: "empty" would claim a
// complete list that may miss the whole domain.
MathOutcome<nlohmann::json> shape_roots_constant_answer(const ShapeLevelRootsInput& input, const FunctionExpr& constant,
                                                        ComputationBudget& budget) {
  auto order = functions_compare_exact(constant, input.level, budget);
  if (!order) return std::unexpected(order.error());
  if (*order == ExactComparison::undecided) {
    return std::unexpected(
        math_error_with_code("comparison_unavailable", "The constant value's order against the level is unresolved."));
  }
  // Both outcomes carry the effective domain: with equality it is the root set itself, otherwise
  // it shows where the constant was compared.
  return nlohmann::json{{"set", *order == ExactComparison::equal ? "domainWindow" : "empty"},
                        {"window", wire_write_real_domain_value(input.window)},
                        {"domain", wire_write_real_domain_value(input.effective_domain)},
                        {"values", nlohmann::json::array()},
                        {"complete", true}};
}

// The solutions u of g(u) = target in the table's order, with the period of
// g when it has one; none when g never takes the target. An undecided sign
// test excludes nothing: the exact check of each candidate settles it.
struct ShapeBaseSolutions {
  std::vector<FunctionExpr> solutions;
  // 2π for sin and cos, π for tan, and empty for the other kinds, which then yield one candidate
  // per solution.
  std::optional<FunctionExpr> period;
};

// True only for a proved order. An undecided comparison differs from the wanted one and so gives
// false, which lets the caller go on to the candidates.
MathOutcome<bool> shape_roots_compares(const FunctionExpr& value, std::int64_t bound, ExactComparison wanted,
                                       ComputationBudget& budget) {
  auto order = functions_compare_exact(value, functions_make_small_rational(bound, 1), budget);
  if (!order) return std::unexpected(order.error());
  return *order == wanted;
}

// The result has three states: an error, an empty optional when the target lies outside the range
// of g, and a list of solutions otherwise. The range tests run before the inverses are built, so
// sqrt, log, asin and acos are not applied to a target proved to be out of range.
MathOutcome<std::optional<ShapeBaseSolutions>> shape_roots_base_solutions(const AdmittedShape& shape,
                                                                          const FunctionExpr& target,
                                                                          ComputationBudget& budget) {
  const std::string& kind = shape.kind;
  std::vector<FunctionExpr> built;
  std::optional<FunctionExpr> period;
  auto below = [&](std::int64_t bound) { return shape_roots_compares(target, bound, ExactComparison::less, budget); };
  auto above = [&](std::int64_t bound) {
    return shape_roots_compares(target, bound, ExactComparison::greater, budget);
  };
  if (kind == "linear") {
    // For this kind the target is already x; the candidate check skips the inner map accordingly.
    built = {target};
  } else if (kind == "square" || kind == "abs" || kind == "sqrt") {
    auto negative = below(0);
    if (!negative) return std::unexpected(negative.error());
    // These three functions take no negative value. Zero passes, and for square and abs it gives
    // the same solution twice, which the candidate check later reduces to one.
    if (*negative) return std::nullopt;
    if (kind == "square") {
      const FunctionExpr root = functions_make_elementary_call("sqrt", target);
      built = {root, functions_make_negate(root)};
    } else if (kind == "abs") {
      built = {target, functions_make_negate(target)};
    } else {
      // The square inverts sqrt only for a non-negative target: 3 gives 9, but −3 would give 9 as
      // well, although sqrt(9) is 3.
      built = {functions_make_integer_power(target, 2)};
    }
  } else if (kind == "exp" || kind == "power") {
    auto order = functions_compare_exact(target, functions_zero(), budget);
    if (!order) return std::unexpected(order.error());
    // Exponentials are strictly positive, so a zero target is excluded along with the negative
    // ones.
    if (*order == ExactComparison::less || *order == ExactComparison::equal) return std::nullopt;
    const FunctionExpr logarithm = functions_make_elementary_call("log", target);
    if (kind == "exp") {
      built = {logarithm};
    } else {
      if (!shape.base)
        return std::unexpected(math_error_with_code(kCodeInvalidExpression, "A power shape needs its base."));
      // Change of base: base 2 with target 8 gives log 8 / log 2 = 3.
      built = {functions_make_divide(logarithm, functions_make_elementary_call("log", *shape.base))};
    }
  } else if (kind == "log") {
    built = {functions_make_elementary_call("exp", target)};
  } else if (kind == "sin" || kind == "cos" || kind == "tan") {
    // tan takes every real value and needs no range test. For sin and cos the ends −1 and 1
    // themselves pass, as only strictly smaller or larger targets are refused.
    if (kind != "tan") {
      auto too_low = below(-1);
      if (!too_low) return std::unexpected(too_low.error());
      if (*too_low) return std::nullopt;
      auto too_high = above(1);
      if (!too_high) return std::unexpected(too_high.error());
      if (*too_high) return std::nullopt;
    }
    if (kind == "sin") {
      const FunctionExpr angle = functions_make_elementary_call("asin", target);
      // Two families per period: target 1/2 gives π/6 and 5π/6. At target 1 both are π/2, and the
      // duplicate is dropped when the candidates are checked.
      built = {angle, functions_make_add(function_expr::Pi{}, functions_make_negate(angle))};
    } else if (kind == "cos") {
      const FunctionExpr angle = functions_make_elementary_call("acos", target);
      // cos is even, so the second family is the mirrored angle: target 1/2 gives π/3 and −π/3.
      built = {angle, functions_make_negate(angle)};
    } else {
      built = {functions_make_elementary_call("atan", target)};
    }
    auto exact_period = functions_evaluate_exact_closed(
        kind == "tan" ? FunctionExpr{function_expr::Pi{}}
                      : functions_make_multiply(functions_make_small_rational(2, 1), function_expr::Pi{}),
        budget);
    if (!exact_period) return std::unexpected(exact_period.error());
    period = std::move(*exact_period);
  } else {
    return std::unexpected(
        math_error_with_code("roots_unavailable", "This function has no admitted exact level procedure."));
  }
  ShapeBaseSolutions result{{}, std::move(period)};
  // Each formula is reduced to an exact closed value here, and a single failure ends the call,
  // because a lost solution would leave the list incomplete.
  for (FunctionExpr& solution : built) {
    auto value = functions_evaluate_exact_closed(std::move(solution), budget);
    if (!value) return std::unexpected(value.error());
    result.solutions.push_back(std::move(*value));
  }
  return result;
}

// The members u + k·P of the base solution's family whose images may lie in
// the window; u alone without a period.
MathOutcome<std::vector<FunctionExpr>> shape_roots_candidates(const ShapeLevelRootsInput& input,
                                                              const AdmittedShape& shape, const FunctionExpr& solution,
                                                              const std::optional<FunctionExpr>& period,
                                                              ComputationBudget& budget) {
  if (!period) {
    // The single candidate costs one budget unit, the same as each member of a periodic family
    // below.
    if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
    return std::vector<FunctionExpr>{solution};
  }
  // The shifts act on u and not on x, so the window is first carried through a·x + b. For sin 2x =
  // 0 on [0, 2π], u runs over [0, 4π], and the family of 0 has its members there at k = 0, 1 and
  // 2.
  auto inner_window = domain_affine_image(input.window, shape.inner_scale, shape.inner_offset, budget);
  if (!inner_window) return std::unexpected(inner_window.error());
  // Both ends must be present before they are dereferenced for the index range.
  if (inner_window->intervals.size() != 1 || !inner_window->intervals.front().lower ||
      !inner_window->intervals.front().upper) {
    return std::unexpected(functions_transformed_window_unavailable_error());
  }
  const Interval& bounds = inner_window->intervals.front();
  auto indices = functions_period_index_range(**bounds.lower, **bounds.upper, solution, *period, budget);
  if (!indices) return std::unexpected(indices.error());
  const auto [first, last] = *indices;
  // The span is tested before any member is built, so a very wide window is refused without paying
  // for its candidates. A span of n stands for n + 1 indices, as the loop includes both ends; if
  // last is below first, the loop does not run.
  if (last - first > kLevelRootsIndexSpanLimit) {
    return std::unexpected(math_error_with_code("root_limit", "The window contains more than 64 possible roots."));
  }
  std::vector<FunctionExpr> candidates;
  for (std::int64_t index = first; index <= last; ++index) {
    if (auto charged = check_computation_budget(budget, 1); !charged) return std::unexpected(charged.error());
    auto member = functions_evaluate_exact_closed(
        functions_make_add(solution, functions_make_multiply(functions_make_small_rational(index, 1), *period)),
        budget);
    if (!member) return std::unexpected(member.error());
    candidates.push_back(std::move(*member));
  }
  return candidates;
}

// Maps the candidate back to x and keeps it only when it lies in the window
// and the declared domain and exact substitution proves the level there.
MathOutcome<void> shape_roots_check_candidate(const ShapeLevelRootsInput& input, const AdmittedShape& shape,
                                              const FunctionExpr& candidate, std::vector<FunctionExpr>& kept,
                                              ComputationBudget& budget) {
  // Inverts the inner map, x = (u − b)/a: with a = 2, b = 1 and u = 5 the root is 2. The caller
  // has already handled a = 0 separately.
  auto root = functions_evaluate_exact_closed(
      shape.kind == "linear"
          ? candidate
          : functions_make_divide(functions_make_add(candidate, functions_make_negate(shape.inner_offset)),
                                  shape.inner_scale),
      budget);
  if (!root) return std::unexpected(root.error());
  auto in_window = domain_contains_value_exact(input.window, *root, budget);
  if (!in_window) return std::unexpected(in_window.error());
  // Landing outside is normal and drops the candidate silently, because the index range only names
  // members that may lie in the window.
  if (*in_window == DomainMembership::outside) return {};
  if (*in_window == DomainMembership::undecided) {
    return std::unexpected(
        math_error_with_code("comparison_unavailable", "A root's exact window membership is unresolved."));
  }
  auto in_declared = domain_contains_value_exact(input.spec.domain, *root, budget);
  if (!in_declared) return std::unexpected(in_declared.error());
  if (*in_declared == DomainMembership::outside) return {};
  // Skipping an undecided candidate would claim a complete list that may
  // miss a root.
  if (*in_declared == DomainMembership::undecided) {
    return std::unexpected(
        math_error_with_code("membership_unavailable", "Exact domain membership is unresolved for this input."));
  }
  // The evaluation uses the original spec and bindings, not the recognised shape, so it checks the
  // shape and the inversion independently. Any error, including an undefined value, fails the
  // call.
  auto value = functions_evaluate_in_domain(input.spec, *root, input.bindings, budget);
  if (!value) return std::unexpected(value.error());
  auto check = functions_compare_exact(*value, input.level, budget);
  if (!check) return std::unexpected(check.error());
  // Both an unequal and an undecided result stop here. The candidate came from the inversion, so
  // dropping it could hide a real root from a list declared complete.
  if (*check != ExactComparison::equal) {
    return std::unexpected(
        math_error_with_code("check_unavailable", "Exact substitution could not establish this level root."));
  }
  // Only a proved equality drops the new root as a duplicate. The earlier copy stays, which keeps
  // the order in which roots were found.
  for (const FunctionExpr& earlier : kept) {
    auto same = functions_compare_exact(earlier, *root, budget);
    if (same && *same == ExactComparison::equal) return {};
  }
  kept.push_back(std::move(*root));
  return {};
}

// Ascending by double estimate (a failed estimate counts as 0.0), stable so
// that equal estimates keep the order found.
std::vector<FunctionExpr> shape_roots_sorted(std::vector<FunctionExpr> roots) {
  std::vector<std::pair<double, FunctionExpr>> estimated;
  estimated.reserve(roots.size());
  for (FunctionExpr& root : roots) {
    // Each root gets its own visit counter, so a long expression does not take visits from the
    // ones after it. Roots are closed, hence the empty bindings.
    std::uint64_t visits = 0;
    const double estimate = functions_evaluate_numeric_node(root, {}, visits, 0).value_or(0.0);
    estimated.emplace_back(estimate, std::move(root));
  }
  // strong_order is a total order on doubles, even for NaN, which gives the sort the consistent
  // comparison it requires; plain < would not.
  std::stable_sort(estimated.begin(), estimated.end(),
                   [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) < 0; });
  std::vector<FunctionExpr> sorted;
  sorted.reserve(estimated.size());
  for (auto& entry : estimated) sorted.push_back(std::move(entry.second));
  return sorted;
}

}  // namespace

nlohmann::json functions_level_roots_empty_answer(const RealDomain& window) {
  return nlohmann::json{{"set", "empty"},
                        {"window", wire_write_real_domain_value(window)},
                        {"values", nlohmann::json::array()},
                        {"complete", true}};
}

// An empty list is still a complete answer: the set becomes "empty", but the verification text
// stays, unlike in the plain empty answer.
nlohmann::json functions_level_roots_list_answer(const RealDomain& window, nlohmann::json values,
                                                 std::string_view verification) {
  // Taken before values is moved into the answer object.
  const bool found = !values.empty();
  return nlohmann::json{{"set", found ? "finite" : "empty"},
                        {"window", wire_write_real_domain_value(window)},
                        {"values", std::move(values)},
                        {"complete", true},
                        {"verification", verification}};
}

// The two zero tests must stay ahead of the division that forms the target and of the candidate
// loop. The inner one comes first, so a body with both scales zero is settled by evaluating g at
// the offset.
MathOutcome<nlohmann::json> functions_exact_roots_through_shape(const ShapeLevelRootsInput& input,
                                                                ComputationBudget& budget) {
  const auto shape = functions_admitted_shape(input.body, input.spec.argument, budget);
  if (!shape) return std::unexpected(functions_no_level_procedure_error());
  if (functions_expr_is_zero(shape->inner_scale)) {
    auto outer = functions_shape_outer_value(*shape, shape->inner_offset, budget);
    if (!outer) return std::unexpected(outer.error());
    // With a = 0 the body is c·g(b) + d for every x: 3·exp(0·x + 0) + 1 is the constant 4.
    auto constant = functions_evaluate_exact_closed(
        functions_make_add(functions_make_multiply(shape->outer_scale, *outer), shape->outer_offset), budget);
    if (!constant) return std::unexpected(constant.error());
    return shape_roots_constant_answer(input, *constant, budget);
  }
  if (functions_expr_is_zero(shape->outer_scale)) {
    // The body is constant only where it is defined, so every point of the
    // domain counts only once the body is known to be defined on all of it.
    auto properties = functions_analyze_properties(input.spec, input.bindings, budget);
    if (!properties) return std::unexpected(properties.error());
    // For 0·log(x) + 5 the value is 5 only where x > 0. Unless the body is established as defined
    // on its whole domain, answering with the effective domain could list points where there is no
    // value.
    if (properties->totality.outcome != "established") {
      return std::unexpected(math_error_with_code(
          "roots_unavailable", "Establish the original expression domain for this constant transformation."));
    }
    return shape_roots_constant_answer(input, shape->outer_offset, budget);
  }
  // For 3·exp(2x) + 1 = 7 the target is 2, the base solution log 2, and the root (log 2)/2.
  auto target = functions_evaluate_exact_closed(
      functions_make_divide(functions_make_add(input.level, functions_make_negate(shape->outer_offset)),
                            shape->outer_scale),
      budget);
  if (!target) return std::unexpected(target.error());
  auto base = shape_roots_base_solutions(*shape, *target, budget);
  if (!base) return std::unexpected(base.error());
  // The target is proved to lie outside the range of g, so no candidate needs checking.
  if (!*base) return functions_level_roots_empty_answer(input.window);

  // Shared by all base solutions, so that a root reached through two families is recognised as
  // one.
  std::vector<FunctionExpr> kept;
  for (const FunctionExpr& solution : (*base)->solutions) {
    auto candidates = shape_roots_candidates(input, *shape, solution, (*base)->period, budget);
    if (!candidates) return std::unexpected(candidates.error());
    for (const FunctionExpr& candidate : *candidates) {
      if (auto checked = shape_roots_check_candidate(input, *shape, candidate, kept, budget); !checked) {
        return std::unexpected(checked.error());
      }
    }
  }
  // The span limit applies to each family separately, so two families that both pass can still
  // exceed the total. The count is taken here, after outside points and duplicates are gone.
  if (kept.size() > kLevelRootsLimit) {
    return std::unexpected(math_error_with_code("root_limit", "The exact root list exceeds 64 values."));
  }
  nlohmann::json values = nlohmann::json::array();
  // Sorting matters because the families are collected one after the other: sin x = 1/2 on [0, 4π]
  // is found as π/6, 13π/6, 5π/6, 17π/6 and listed in ascending order.
  for (const FunctionExpr& root : shape_roots_sorted(std::move(kept))) {
    values.push_back(wire_write_function_expr_value(root));
  }
  return functions_level_roots_list_answer(input.window, std::move(values), kShapeRootsVerification);
}

}  // namespace kelvra::core
