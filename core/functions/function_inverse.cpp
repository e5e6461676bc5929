/*
 * Builds the inverse as an expression, working from the body's recognised shape. Control enters
 * through functions_inverse_with_analysis, which lets a function pass after the supplied analysis
 * has established totality, injectivity and an image. A piecewise body then recurses case by case;
 * any other body goes to inverse_of_shape, which peels off the outer scale and offset, hands the
 * middle function to inverse_outer, and peels off the inner scale and offset. Periodic functions
 * take a further step through inverse_on_arc to choose their branch. One computation budget is
 * threaded through the analysis and the exact steps, and errors travel back as unexpected values.
 */
#include "core/functions/function_inverse.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/functions/admitted_shapes.h"
#include "core/functions/affine_forms.h"
#include "core/functions/declared_values.h"
#include "core/functions/domain_inclusion.h"
#include "core/functions/domain_sets.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_properties.h"
#include "core/functions/numeric_eval.h"
#include "core/rational.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kInverseInputName = "y";
// Counts characters of the original name, before the suffix is appended, so the finished name can
// be longer than this.
constexpr std::size_t kInverseNameKeptLength = 24;
// Used solely to turn a numeric midpoint into an arc estimate; the pi in a resulting expression is
// the symbolic node from inverse_pi_multiple.
constexpr double kInversePi = 3.141592653589793;

MathError inverse_not_bijective_error() {
  return math_error_with_code("inverse_unavailable",
                              "An inverse needs a total, injective function on the chosen domain. Review a "
                              "restriction first.");
}

MathError inverse_codomain_not_image_error() {
  return math_error_with_code("inverse_unavailable", "The declared codomain must equal the established image.");
}

MathError inverse_needs_branch_error() {
  return math_error_with_code("inverse_unavailable", "This inverse requires an explicit branch.");
}

MathError inverse_arc_too_far_error() {
  return math_error_with_code("inverse_unavailable", "The inverse arc exceeds the exact branch procedure.");
}

// Domain and codomain trade places here: the established image becomes the domain and the original
// declared domain is copied as codomain. A name shorter than the kept length passes through substr
// whole.
FunctionSpec inverse_spec(const FunctionSpec& spec, FunctionExpr body, RealDomain image) {
  return FunctionSpec{.kind = "functionSpec",
                      .name = spec.name.substr(0, kInverseNameKeptLength) + std::string(kFunctionInverseSuffix),
                      .argument = std::string(kInverseInputName),
                      .body = std::move(body),
                      .domain = std::move(image),
                      .codomain = spec.domain};
}

// Serves two uses: bounds of candidate arcs, which the caller evaluates exactly, and the shift in
// the final expression, which is left as built, so arc 0 shows up as (0 * pi).
FunctionExpr inverse_pi_multiple(std::int64_t numerator, std::int64_t denominator) {
  return functions_make_multiply(functions_make_small_rational(numerator, denominator), function_expr::Pi{});
}

// Where the midpoint of the one bounded interval sits, in multiples of pi.
MathOutcome<double> inverse_arc_estimate(const Interval& interval, ComputationBudget& budget) {
  // Both ends are dereferenced unchecked, so the caller must have ruled out unbounded intervals
  // first, as inverse_on_arc does.
  auto midpoint =
      functions_evaluate_exact_closed(functions_make_divide(functions_make_add(**interval.lower, **interval.upper),
                                                            functions_make_small_rational(2, 1)),
                                      budget);
  if (!midpoint) return std::unexpected(midpoint.error());
  // A midpoint that is a rational multiple of pi skips numeric evaluation: (pi/2, 3pi/2) has
  // midpoint pi and gives 1. A midpoint such as 1/2 falls through to the numeric route and gives
  // about 0.159.
  if (const auto coefficient = functions_pi_coefficient(*midpoint)) return rational_to_f64(*coefficient);
  std::uint64_t visits = 0;
  auto value = functions_evaluate_numeric_node(*midpoint, {}, visits, 0);
  if (!value) return std::unexpected(value.error());
  return *value / kInversePi;
}

// The monotone arc k that holds the transformed domain, and the outer inverse
// on it built from `branch` (asin, acos or atan of u).
MathOutcome<FunctionExpr> inverse_on_arc(std::string_view kind, const RealDomain& transformed, FunctionExpr branch,
                                         ComputationBudget& budget) {
  // An empty domain, a half line and a union of several intervals all stop here, since the
  // estimate needs one midpoint between two finite ends.
  if (transformed.intervals.size() != 1 || !transformed.intervals.front().lower ||
      !transformed.intervals.front().upper) {
    return std::unexpected(functions_choose_monotone_arc_error());
  }
  const auto estimate = inverse_arc_estimate(transformed.intervals.front(), budget);
  if (!estimate) return std::unexpected(estimate.error());
  // Must come before the casts below: converting a NaN or a value outside the int64 range is
  // undefined behaviour. The limit also leaves ample room for 2 * k + 1.
  if (!std::isfinite(*estimate) || std::fabs(*estimate) > kFunctionsInverseArcEstimateLimit) {
    return std::unexpected(inverse_arc_too_far_error());
  }
  const bool cosine = kind == "cos";
  const bool closed = kind != "tan";
  // The estimate may be off by rounding and the arcs of sin and tan are centred on k·pi while
  // those of cos start there, so the window reaches two past the floor and the ceiling. An
  // estimate of 1 tries k from -1 to 3.
  const auto first = static_cast<std::int64_t>(std::floor(*estimate)) - 2;
  const auto last = static_cast<std::int64_t>(std::ceil(*estimate)) + 2;
  std::optional<std::int64_t> selected;
  // Stops at the first arc proved to hold the domain. Neighbouring closed arcs share an endpoint,
  // so a domain consisting of just that point fits two arcs and takes the lower k.
  for (std::int64_t k = first; k <= last && !selected; ++k) {
    // For cos, arc k runs from k·pi to (k+1)·pi; for sin and tan it runs from (2k-1)·pi/2 to
    // (2k+1)·pi/2.
    auto lower =
        functions_evaluate_exact_closed(cosine ? inverse_pi_multiple(k, 1) : inverse_pi_multiple(2 * k - 1, 2), budget);
    if (!lower) return std::unexpected(lower.error());
    auto upper = functions_evaluate_exact_closed(
        cosine ? inverse_pi_multiple(k + 1, 1) : inverse_pi_multiple(2 * k + 1, 2), budget);
    if (!upper) return std::unexpected(upper.error());
    // The arcs of sin and cos include their ends, while tan is undefined at its ends and gets an
    // open arc.
    const RealDomain arc = domain_single_interval(std::move(*lower), std::move(*upper), closed, closed);
    const auto inside = domain_contains_domain(transformed, arc, budget);
    if (!inside) return std::unexpected(inside.error());
    // This exact test decides the arc, not the estimate; any answer other than contained moves on
    // to the next candidate.
    if (*inside == DomainInclusion::contained) selected = k;
  }
  if (!selected) return std::unexpected(functions_domain_spans_arcs_error());
  const std::int64_t k = *selected;
  // Compared with 0 rather than 1 because k may be negative and -1 % 2 is -1 in C++.
  const bool odd = k % 2 != 0;
  // tan repeats on each arc, and sin and cos rise and fall as on arc 0 whenever k is even, so
  // adding k·pi is enough.
  if (kind == "tan" || !odd) return functions_make_add(inverse_pi_multiple(k, 1), std::move(branch));
  // On odd arcs the direction is reversed and the branch is subtracted. For cos on (pi, 2pi), k is
  // 1 and the result is 2·pi - acos(y): y = 0 gives 3pi/2, whose cosine is 0.
  return functions_make_add(inverse_pi_multiple(cosine ? k + 1 : k, 1), functions_make_negate(std::move(branch)));
}

// g^-1(u) for the outer function of the shape; `positive` tells which half
// of an even g the transformed domain lies in.
MathOutcome<FunctionExpr> inverse_outer(const AdmittedShape& shape, FunctionExpr u, const RealDomain& transformed,
                                        bool positive, ComputationBudget& budget) {
  const std::string_view kind = shape.kind;
  if (kind == "square") {
    FunctionExpr root = functions_make_elementary_call("sqrt", std::move(u));
    return positive ? root : functions_make_negate(std::move(root));
  }
  if (kind == "abs") return positive ? u : functions_make_negate(std::move(u));
  // Squaring undoes sqrt on nonnegative values; the restriction is not in the expression but in
  // the inverse's domain, which is the image.
  if (kind == "sqrt") return functions_make_integer_power(std::move(u), 2);
  if (kind == "exp") return functions_make_elementary_call("log", std::move(u));
  if (kind == "log") return functions_make_elementary_call("exp", std::move(u));
  // Solves base^t = u as t = log(u) / log(base). Without a base the kind matches no later rule and
  // ends in the branch error.
  if (kind == "power" && shape.base) {
    return functions_make_divide(functions_make_elementary_call("log", std::move(u)),
                                 functions_make_elementary_call("log", *shape.base));
  }
  // No arc search is needed for these three: the image already lies within the principal range,
  // where sin, cos and tan undo them.
  if (kind == "asin") return functions_make_elementary_call("sin", std::move(u));
  if (kind == "acos") return functions_make_elementary_call("cos", std::move(u));
  if (kind == "atan") return functions_make_elementary_call("tan", std::move(u));
  if (kind == "sin")
    return inverse_on_arc(kind, transformed, functions_make_elementary_call("asin", std::move(u)), budget);
  if (kind == "cos")
    return inverse_on_arc(kind, transformed, functions_make_elementary_call("acos", std::move(u)), budget);
  if (kind == "tan")
    return inverse_on_arc(kind, transformed, functions_make_elementary_call("atan", std::move(u)), budget);
  return std::unexpected(inverse_needs_branch_error());
}

// −offset; a rational offset is negated as a number, so the inverse of
// x² − 1 reads sqrt(y + 1) rather than sqrt(y + −(−1)).
FunctionExpr negated_offset(const FunctionExpr& offset) {
  if (const auto* rational = std::get_if<function_expr::Rational>(&offset.variant())) {
    return function_expr::Rational{rational_negate(rational->value)};
  }
  return functions_make_negate(offset);
}

// Traced for sin(2x+1) on [0,1/4]: u is y, the inner map sends the domain to [1,3/2], arc 0 gives
// asin(y), and undoing the inner part gives (asin(y) - 1) / 2.
MathOutcome<FunctionExpr> inverse_of_shape(const FunctionSpec& spec, const FunctionBindings& bindings,
                                           ComputationBudget& budget) {
  // Bindings go in before shape recognition, so the recognised scales and offsets are those of the
  // bound function.
  const FunctionExpr body = functions_substitute_symbols(spec.body, bindings);
  const auto shape = functions_admitted_shape(body, spec.argument, budget);
  if (!shape) return std::unexpected(functions_no_inverse_procedure_error());
  FunctionExpr u = functions_make_divide(functions_make_add(functions_make_symbol(std::string(kInverseInputName)),
                                                            negated_offset(shape->outer_offset)),
                                         shape->outer_scale);
  // The arc and the sign depend on the argument that the middle function receives, not on x, so
  // the domain is mapped through the inner scale and offset first.
  auto transformed = domain_affine_image(spec.domain, shape->inner_scale, shape->inner_offset, budget);
  if (!transformed) return std::unexpected(transformed.error());
  // A linear shape has no middle function to undo, and its outer scale and offset suffice: 2x+3
  // gives (y + -3) / 2.
  if (shape->kind == "linear") return u;
  const bool positive = !transformed->intervals.empty() && transformed->intervals.front().lower &&
                        functions_is_nonnegative_exact(**transformed->intervals.front().lower, budget);
  auto outer = inverse_outer(*shape, std::move(u), *transformed, positive, budget);
  if (!outer) return outer;
  return functions_make_divide(functions_make_add(std::move(*outer), negated_offset(shape->inner_offset)),
                               shape->inner_scale);
}

}  // namespace

MathOutcome<FunctionSpec> functions_inverse_with_analysis(const FunctionSpec& spec, const FunctionBindings& bindings,
                                                          bool onto_declared_codomain,
                                                          const FunctionsPropertiesAnalysis& analysis,
                                                          ComputationBudget& budget) {
  const auto properties = analysis(spec, bindings, budget);
  if (!properties) return std::unexpected(properties.error());
  // Anything short of "established" is refused, so an undecided property counts the same as a
  // disproved one.
  if (properties->totality.outcome != "established" || properties->injectivity.outcome != "established") {
    return std::unexpected(inverse_not_bijective_error());
  }
  if (!properties->range) return std::unexpected(functions_inverse_needs_image_error());
  const RealDomain& image = *properties->range;
  // Equality is proved as two inclusions. With image [3,5] and codomain [0,10] the first fails,
  // because the codomain is not inside the image.
  if (onto_declared_codomain) {
    const auto image_inside = domain_contains_domain(image, spec.codomain, budget);
    if (!image_inside) return std::unexpected(image_inside.error());
    const auto codomain_inside = domain_contains_domain(spec.codomain, image, budget);
    if (!codomain_inside) return std::unexpected(codomain_inside.error());
    if (*image_inside != DomainInclusion::contained || *codomain_inside != DomainInclusion::contained) {
      return std::unexpected(inverse_codomain_not_image_error());
    }
  }

  if (const auto* piecewise = std::get_if<function_expr::Piecewise>(&spec.body.variant())) {
    function_expr::Piecewise inverted;
    for (const Piece& piece : piecewise->cases) {
      auto claimed = domain_intersect(spec.domain, piece.domain, budget);
      if (!claimed) return std::unexpected(claimed.error());
      // Skipped before it is analysed or inverted, so a piece outside the declared domain cannot
      // cause a refusal.
      if (claimed->intervals.empty()) continue;
      FunctionSpec part = spec;
      part.domain = std::move(*claimed);
      part.body = *piece.value;
      // Passes false for the codomain check, because a single piece need not fill the codomain;
      // the whole function was already checked above. The piece goes through the full gate again,
      // and its first failure ends the call.
      auto part_inverse = functions_inverse_with_analysis(part, bindings, false, analysis, budget);
      if (!part_inverse) return part_inverse;
      // The new case applies on the piece's image, so cases keep their original order but are now
      // selected by y.
      inverted.cases.push_back(Piece{.argument = std::string(kInverseInputName),
                                     .domain = std::move(part_inverse->domain),
                                     .value = std::move(part_inverse->body)});
    }
    return inverse_spec(spec, FunctionExpr(std::move(inverted)), image);
  }

  auto body = inverse_of_shape(spec, bindings, budget);
  if (!body) return std::unexpected(body.error());
  return inverse_spec(spec, std::move(*body), image);
}

MathOutcome<FunctionSpec> functions_inverse(const FunctionSpec& spec, const FunctionBindings& bindings,
                                            bool onto_declared_codomain, ComputationBudget& budget) {
  return functions_inverse_with_analysis(spec, bindings, onto_declared_codomain, functions_analyze_properties, budget);
}

}  // namespace kelvra::core
