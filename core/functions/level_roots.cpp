/*
 * Solves f(x) = L on a bounded window by choosing between three routes. A piecewise body is split
 * into parts that go back through the public entry point. A quotient N/M becomes the residual N −
 * L·M, whose roots are then filtered by window, declared domain and definedness of the body. A
 * body without a usable residual goes to the inversion of its outer function. Since an answer
 * claims to be complete, a membership that cannot be decided fails the call and is not skipped.
 */
#include "core/functions/level_roots.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/functions/admitted_shapes.h"
#include "core/functions/affine_forms.h"
#include "core/functions/declared_functions.h"
#include "core/functions/domain_sets.h"
#include "core/functions/exact_compare.h"
#include "core/functions/expression_domain.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/level_roots_shape.h"
#include "core/functions/rational_split.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

constexpr const char* kResidualRootsVerification =
    "Exact polynomial residual; original denominator and domain conditions checked.";

// Only the presence of both ends is tested, so open ends pass. Without the bound a complete list
// could be infinite, as for sin x = 0 on the whole line.
bool level_window_is_bounded_interval(const RealDomain& window) {
  return window.intervals.size() == 1 && window.intervals.front().lower && window.intervals.front().upper;
}

// One part per case and interval of the piecewise body, each solved on its
// own one-interval window; the first failure in that order is the answer.
MathOutcome<nlohmann::json> level_roots_piecewise(const FunctionSpec& spec, const function_expr::Piecewise& body,
                                                  const FunctionBindings& bindings, const FunctionExpr& level,
                                                  const RealDomain& window, const RealDomain& effective_domain,
                                                  ComputationBudget& budget) {
  nlohmann::json parts = nlohmann::json::array();
  for (const Piece& piece : body.cases) {
    auto common = domain_intersect(effective_domain, piece.domain, budget);
    if (!common) return std::unexpected(common.error());
    // A piece may meet the effective domain in several intervals, and the solver accepts only
    // one-interval windows, so each interval becomes its own part.
    for (const Interval& interval : common->intervals) {
      // Excluded points and periodic exclusions travel with the interval, so a root that falls on
      // one is still rejected inside the part.
      const RealDomain part_window{{interval}, common->excluded_points, common->periodic_exclusions};
      FunctionSpec part_spec = spec;
      part_spec.domain = part_window;
      part_spec.body = *piece.value;
      // This recursion also handles a piece whose value is itself piecewise. The level is passed
      // on as given, and each part evaluates it.
      auto part = functions_exact_roots(part_spec, bindings, level, part_window, budget);
      if (!part) return std::unexpected(part.error());
      parts.push_back(std::move(*part));
    }
  }
  return nlohmann::json{{"set", "piecewise"},
                        {"parts", std::move(parts)},
                        {"window", wire_write_real_domain_value(window)},
                        {"complete", true}};
}

// Every input solves N − L·M = 0: the roots are the window's points where
// the body itself is defined.
MathOutcome<nlohmann::json> level_roots_every_input(const FunctionSpec& spec, const FunctionExpr& body,
                                                    const RealDomain& window, ComputationBudget& budget) {
  // The result has two layers: an error, or a success that may still hold no domain. Both must be
  // ruled out before the double dereference below.
  auto natural = functions_expression_domain(body, spec.argument, budget);
  if (!natural) return std::unexpected(natural.error());
  if (!*natural) return std::unexpected(functions_expression_domain_unresolved_error());
  auto declared_in_window = domain_intersect(spec.domain, window, budget);
  if (!declared_in_window) return std::unexpected(declared_in_window.error());
  // Take x/x at level 1: the residual x − 1·x vanishes everywhere, and only the natural domain
  // removes the point 0 from the answer.
  auto roots = domain_intersect(*declared_in_window, **natural, budget);
  if (!roots) return std::unexpected(roots.error());
  return nlohmann::json{{"set", "domainWindow"},
                        {"domain", wire_write_real_domain_value(*roots)},
                        {"window", wire_write_real_domain_value(window)},
                        {"values", nlohmann::json::array()},
                        {"complete", true}};
}

// The residual's listed roots that lie in the window and the declared domain
// and where the body evaluates; the residual vanishes exactly there, so the
// value itself is not compared with the level.
MathOutcome<nlohmann::json> level_roots_listed_residual_roots(const FunctionSpec& spec,
                                                              const FunctionBindings& bindings,
                                                              const std::vector<FunctionExpr>& residual_roots,
                                                              const RealDomain& window, ComputationBudget& budget) {
  nlohmann::json values = nlohmann::json::array();
  for (const FunctionExpr& root : residual_roots) {
    auto in_window = domain_contains_value_exact(window, root, budget);
    if (!in_window) return std::unexpected(in_window.error());
    auto in_declared = domain_contains_value_exact(spec.domain, root, budget);
    if (!in_declared) return std::unexpected(in_declared.error());
    // An undecided membership fails the call even when the other test says outside.
    if (*in_window == DomainMembership::undecided || *in_declared == DomainMembership::undecided) {
      return std::unexpected(math_error_with_code("comparison_unavailable", "Exact root membership is unresolved."));
    }
    if (*in_window != DomainMembership::inside || *in_declared != DomainMembership::inside) continue;
    auto value = functions_evaluate_in_domain(spec, root, bindings, budget);
    if (!value) {
      // A residual root can also be a zero of the denominator. For (x² − 1)/(x − 1) = 2 the
      // residual is (x − 1)², but the body is undefined at its root 1, so the list stays empty.
      if (value.error().code == "undefined_expression") continue;
      return std::unexpected(value.error());
    }
    values.push_back(wire_write_function_expr_value(root));
  }
  return functions_level_roots_list_answer(window, std::move(values), kResidualRootsVerification);
}

}  // namespace

MathOutcome<nlohmann::json> functions_exact_roots(const FunctionSpec& spec, const FunctionBindings& bindings,
                                                  const FunctionExpr& level, const RealDomain& window,
                                                  ComputationBudget& budget) {
  // Validation comes first, because the checks and intersections below read the window's
  // intervals.
  if (auto valid = domain_validate(window, budget); !valid) return std::unexpected(valid.error());
  if (!level_window_is_bounded_interval(window)) {
    return std::unexpected(
        math_error_with_code("window_required", "Choose one finite input window for a complete root list."));
  }
  const FunctionExpr body = functions_substitute_symbols(spec.body, bindings);
  auto effective_domain = domain_intersect(spec.domain, window, budget);
  if (!effective_domain) return std::unexpected(effective_domain.error());
  // No admissible input means no root, whatever the level is; the level has not been evaluated at
  // this point.
  if (effective_domain->intervals.empty()) return functions_level_roots_empty_answer(window);

  if (const auto* piecewise = std::get_if<function_expr::Piecewise>(&body.variant())) {
    return level_roots_piecewise(spec, *piecewise, bindings, level, window, *effective_domain, budget);
  }

  // Closed on purpose: a level naming a symbol of the context fails here.
  auto level_value = functions_evaluate_exact_closed(level, budget);
  if (!level_value) return std::unexpected(level_value.error());

  std::optional<FunctionQuadraticCoefficients> residual;
  // For 1/x = 2 the residual is 1 − 2x, with the single root 1/2. When there is no split, or no
  // quadratic coefficients, residual stays empty and the shape route takes over.
  if (auto split = functions_rational_split(body, spec.argument, budget)) {
    const FunctionExpr residual_expression = functions_make_add(
        split->numerator, functions_make_negate(functions_make_multiply(*level_value, split->denominator)));
    residual = functions_quadratic_coefficients(residual_expression, spec.argument, budget);
  }
  if (!residual) {
    // The level is handed over already evaluated and the body already substituted, while spec
    // keeps the original body for the later check by substitution.
    return functions_exact_roots_through_shape(
        ShapeLevelRootsInput{spec, bindings, body, *level_value, window, *effective_domain}, budget);
  }

  auto roots = functions_quadratic_roots(*residual, budget);
  if (!roots) return std::unexpected(roots.error());
  // The residual is zero as a polynomial, so there is no list to filter and the answer is a set of
  // points.
  if (roots->every_input) return level_roots_every_input(spec, body, window, budget);
  return level_roots_listed_residual_roots(spec, bindings, roots->roots, window, budget);
}

}  // namespace kelvra::core
