/*
 * Finds the set of real inputs on which an expression is defined by walking its tree and
 * intersecting what each node requires. An answer has three forms: an error, no value when the
 * domain cannot be determined exactly, or the domain itself, which may be empty.
 * expression_domain_node handles a node after its children, and calls expression_domain_restricted
 * for nodes that carry a domain of their own, which in turn calls it back. Errors and undetermined
 * answers from a child end the walk at once.
 */
#include "core/functions/expression_domain.h"

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/functions/admitted_shapes.h"
#include "core/functions/affine_forms.h"
#include "core/functions/domain_sets.h"
#include "core/functions/function_builders.h"
#include "core/functions/rational_split.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {

namespace {

namespace fe = function_expr;

using DomainAnswer = MathOutcome<std::optional<RealDomain>>;

DomainAnswer expression_domain_intersect(const RealDomain& first, const RealDomain& second, ComputationBudget& budget) {
  auto common = domain_intersect(first, second, budget);
  if (!common) return std::unexpected(std::move(common.error()));
  return std::move(*common);
}

// Declared ahead because this function and expression_domain_restricted call each other.
DomainAnswer expression_domain_node(const FunctionExpr& expression, std::string_view input, ComputationBudget& budget);

// `value`, defined where `restricted_input` lies in `domain`; only an affine
// input can be pulled back exactly.
DomainAnswer expression_domain_restricted(const FunctionExpr& value, const FunctionExpr& restricted_input,
                                          const RealDomain& domain, std::string_view input, ComputationBudget& budget) {
  auto value_domain = expression_domain_node(value, input, budget);
  if (!value_domain || !*value_domain) return value_domain;
  auto input_domain = expression_domain_node(restricted_input, input, budget);
  if (!input_domain || !*input_domain) return input_domain;
  const auto affine = functions_affine_coefficients(restricted_input, input, budget);
  // An input that is not affine leaves the domain undetermined; it is not an error.
  if (!affine) return std::nullopt;
  const auto& [slope, intercept] = *affine;
  RealDomain pulled_back;
  // A constant input is either allowed for all x or for none, so the result is the whole line or,
  // with pulled_back left as it is, the empty set.
  if (functions_expr_is_zero(slope)) {
    const auto membership = domain_contains_value_exact(domain, intercept, budget);
    if (!membership) return std::unexpected(membership.error());
    switch (*membership) {
      case DomainMembership::inside:
        pulled_back = domain_whole_line();
        break;
      case DomainMembership::outside:
        break;
      case DomainMembership::undecided:
        return std::nullopt;
    }
  } else {
    // Inverts t = slope·x + intercept into x = t/slope − intercept/slope. For 2x + 4 restricted to
    // [0, 6] the scale is 1/2 and the shift −2, which gives [−2, 1].
    auto scale = functions_evaluate_exact_closed(functions_make_divide(functions_one(), slope), budget);
    if (!scale) return std::unexpected(std::move(scale.error()));
    auto shift =
        functions_evaluate_exact_closed(functions_make_divide(functions_make_negate(intercept), slope), budget);
    if (!shift) return std::unexpected(std::move(shift.error()));
    auto image = domain_affine_image(domain, *scale, *shift, budget);
    if (!image) return std::unexpected(std::move(image.error()));
    pulled_back = std::move(*image);
  }
  // Being inside the restriction is not enough: the value and the input must both be defined as
  // well.
  auto both = domain_intersect(**value_domain, **input_domain, budget);
  if (!both) return std::unexpected(std::move(both.error()));
  return expression_domain_intersect(*both, pulled_back, budget);
}

DomainAnswer expression_domain_node(const FunctionExpr& expression, std::string_view input, ComputationBudget& budget) {
  if (const auto* restricted = std::get_if<fe::Restricted>(&expression.variant())) {
    return expression_domain_restricted(*restricted->value, *restricted->input, restricted->domain, input, budget);
  }
  if (const auto* applied = std::get_if<fe::Applied>(&expression.variant())) {
    // The body at binding = input, defined where the input lies in the
    // applied function's domain.
    FunctionExpr value =
        functions_substitute_symbols(*applied->body, FunctionBindings{{applied->binding, *applied->input}});
    // Rewriting the application as a restriction keeps the condition on the input even if the
    // substituted body no longer mentions it.
    const FunctionExpr restricted = functions_make_restricted(std::move(value), *applied->input, applied->domain);
    return expression_domain_node(restricted, input, budget);
  }
  // A node without children keeps the whole line, so constants and symbols add no condition.
  RealDomain running = domain_whole_line();
  for (const FunctionExpr* child : functions_children(expression)) {
    auto child_domain = expression_domain_node(*child, input, budget);
    if (!child_domain || !*child_domain) return child_domain;
    auto common = domain_intersect(running, **child_domain, budget);
    if (!common) return std::unexpected(std::move(common.error()));
    running = std::move(*common);
  }
  // The children only ensure that the inner part is defined; the outer function adds its own
  // condition, as sqrt(2x − 4) requires x ≥ 2.
  if (const auto shape = functions_admitted_shape(expression, input, budget)) {
    auto outer = functions_outer_domain_preimage(*shape, budget);
    if (!outer) return std::unexpected(std::move(outer.error()));
    return expression_domain_intersect(running, *outer, budget);
  }
  return std::visit(
      [&](const auto& node) -> DomainAnswer {
        using Node = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<Node, fe::Divide>) {
          const auto coefficients = functions_quadratic_coefficients(*node.right, input, budget);
          // Zeros of a denominator are found only up to degree two; beyond that the domain stays
          // undetermined.
          if (!coefficients) return std::nullopt;
          auto roots = functions_quadratic_roots(*coefficients, budget);
          if (!roots) return std::unexpected(std::move(roots.error()));
          // The denominator is zero for every input, so the quotient is defined nowhere.
          if (roots->every_input) return RealDomain{};
          // Roots outside every interval are harmless exclusions; they are
          // kept as found.
          for (FunctionExpr& root : roots->roots) running.excluded_points.push_back(std::move(root));
          return std::move(running);
        } else if constexpr (fe::kIsOneOf<Node, fe::Rational, fe::Pi, fe::E, fe::Symbol, fe::Negate, fe::Add,
                                          fe::Multiply>) {
          // These nodes are defined wherever their children are.
          return std::move(running);
        } else {
          // Any other node without an admitted shape may have conditions not known here, so
          // returning the children's domain could be too large.
          return std::nullopt;
        }
      },
      expression.variant());
}

}  // namespace

// Callers have to test both levels, the outcome and the optional inside it, before they read the
// domain.
MathOutcome<std::optional<RealDomain>> functions_expression_domain(const FunctionExpr& expression,
                                                                   std::string_view input, ComputationBudget& budget) {
  return expression_domain_node(expression, input, budget);
}

}  // namespace kelvra::core
