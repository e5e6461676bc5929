/*
 * Reads an expression in one input as outer_scale * g(a * input + b) + outer_offset, with g named
 * by the shape's kind. functions_admitted_shape first tries to read the whole expression as a line
 * or a completed square, then lets shape_by_node peel off the outermost operation and recurse into
 * what is left. On the way back, each peeled operation is folded into the outer scale and offset.
 * The numbers worked out along the way are evaluated exactly, and a step that cannot be evaluated
 * makes the whole reading return none. One budget is passed by reference through all the calls.
 */
#include "core/functions/admitted_shapes.h"

#include <array>
#include <cstddef>
#include <utility>
#include <variant>

#include "core/functions/affine_forms.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"

namespace kelvra::core {
namespace {

namespace fe = function_expr;

// Turns a failed evaluation into none and drops its reason, so the callers can refuse but cannot
// tell why.
std::optional<FunctionExpr> shape_exact_or_none(FunctionExpr expression, ComputationBudget& budget) {
  auto value = functions_evaluate_exact_closed(std::move(expression), budget);
  if (!value) return std::nullopt;
  return std::move(*value);
}

// c0 + c1 x + c2 x^2 as an indexable triple.
using ShapeTriple = std::array<FunctionExpr, 3>;

FunctionQuadraticCoefficients shape_from_triple(ShapeTriple triple) {
  return FunctionQuadraticCoefficients{std::move(triple[0]), std::move(triple[1]), std::move(triple[2])};
}

// The index is the degree. shape_multiply_coefficients relies on that when it adds into result[i +
// j], so this order and the one in shape_from_triple have to stay the same.
ShapeTriple shape_to_triple(FunctionQuadraticCoefficients coefficients) {
  return ShapeTriple{std::move(coefficients.c0), std::move(coefficients.c1), std::move(coefficients.c2)};
}

// (sum f_i x^i) * (sum g_j x^j), refused when a term of degree three or four
// survives.
std::optional<FunctionQuadraticCoefficients> shape_multiply_coefficients(const ShapeTriple& f, const ShapeTriple& g,
                                                                         ComputationBudget& budget) {
  // For (x + 1)(x - 1) the triples are {1, 1, 0} and {-1, 1, 0}: degree 0 gets -1, degree 1 gets 1
  // - 1 = 0 and degree 2 gets 1, which is x^2 - 1.
  ShapeTriple result{functions_zero(), functions_zero(), functions_zero()};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      auto term = shape_exact_or_none(functions_make_multiply(f[i], g[j]), budget);
      if (!term) return std::nullopt;
      if (i + j > 2) {
        // Zero products have to pass, because a triple carries a c2 even for a line. Testing each
        // term alone refuses nothing that a summed test would accept: two degree-three terms can
        // cancel only if both c2 are nonzero, and then the degree-four term is nonzero too.
        if (!functions_expr_is_zero(*term)) return std::nullopt;
        continue;
      }
      auto sum = shape_exact_or_none(functions_make_add(std::move(result[i + j]), std::move(*term)), budget);
      if (!sum) return std::nullopt;
      result[i + j] = std::move(*sum);
    }
  }
  return shape_from_triple(std::move(result));
}

// The elementwise map of a triple through `build`, each result evaluated.
template <typename Build>
std::optional<FunctionQuadraticCoefficients> shape_map_coefficients(FunctionQuadraticCoefficients coefficients,
                                                                    ComputationBudget& budget, Build build) {
  ShapeTriple triple = shape_to_triple(std::move(coefficients));
  for (FunctionExpr& value : triple) {
    auto mapped = shape_exact_or_none(build(std::move(value)), budget);
    // One coefficient that cannot be evaluated gives up the whole triple, so no half-mapped result
    // gets out.
    if (!mapped) return std::nullopt;
    value = std::move(*mapped);
  }
  return shape_from_triple(std::move(triple));
}

// The operand of a binary node with a constant value, the left one first,
// with the other operand; none when neither is constant.
struct ShapeConstantSide {
  FunctionExpr constant;
  // Points into the operand passed by the caller and owns nothing, so it is valid only while that
  // tree lives.
  const FunctionExpr* other = nullptr;
};

std::optional<ShapeConstantSide> shape_constant_side(const FunctionExpr& left, const FunctionExpr& right,
                                                     std::string_view input, ComputationBudget& budget) {
  if (auto value = functions_constant_value(left, input, budget)) return ShapeConstantSide{std::move(*value), &right};
  if (auto value = functions_constant_value(right, input, budget)) return ShapeConstantSide{std::move(*value), &left};
  return std::nullopt;
}

// A shape with its outer scale and offset rebuilt by `build`, both evaluated.
template <typename Build>
std::optional<AdmittedShape> shape_rescale(AdmittedShape shape, ComputationBudget& budget, Build build) {
  // `build` runs once on the scale and once on the offset, so it must be a pure scaling: -(2g + 3)
  // is right as -2g and -3, whereas adding a constant this way would change the scale too. The
  // inner coefficients are untouched.
  auto scale = shape_exact_or_none(build(std::move(shape.outer_scale)), budget);
  if (!scale) return std::nullopt;
  auto offset = shape_exact_or_none(build(std::move(shape.outer_offset)), budget);
  if (!offset) return std::nullopt;
  shape.outer_scale = std::move(*scale);
  shape.outer_offset = std::move(*offset);
  return shape;
}

// g of an affine argument, with outer scale 1 and outer offset 0.
std::optional<AdmittedShape> shape_of_affine_argument(std::string kind, const FunctionExpr& argument,
                                                      std::string_view input, ComputationBudget& budget,
                                                      std::optional<FunctionExpr> base = std::nullopt) {
  // An argument such as 2x + 1 supplies the inner slope 2 and shift 1. An argument that is not
  // affine in the input ends the reading.
  auto affine = functions_affine_coefficients(argument, input, budget);
  if (!affine) return std::nullopt;
  auto one = shape_exact_or_none(functions_one(), budget);
  if (!one) return std::nullopt;
  // `base` is filled for the kind "power" and stays empty for elementary calls.
  return AdmittedShape{std::move(kind),           std::move(*one),  std::move(affine->first),
                       std::move(affine->second), functions_zero(), std::move(base)};
}

std::optional<AdmittedShape> shape_completed_square(const FunctionExpr& expression, std::string_view input,
                                                    ComputationBudget& budget) {
  auto coefficients = functions_quadratic_coefficients(expression, input, budget);
  // c2 is a divisor below, so an expression without a square term has to be turned away here.
  if (!coefficients || functions_expr_is_zero(coefficients->c2)) return std::nullopt;
  // Half the linear coefficient over c2. For 2x^2 + 8x + 3 the shift is 8 / (2 * 2) = 2.
  auto shift = shape_exact_or_none(
      functions_make_divide(coefficients->c1,
                            functions_make_multiply(functions_make_small_rational(2, 1), coefficients->c2)),
      budget);
  if (!shift) return std::nullopt;
  // What is left of c0 once the square is taken out: 3 - 2 * 2^2 = -5, so the example becomes 2(x
  // + 2)^2 - 5. With a negative c2 the same formula gives the highest value: -x^2 + 2x has shift
  // -1 and 1 here.
  auto lowest = shape_exact_or_none(
      functions_make_add(coefficients->c0, functions_make_negate(functions_make_multiply(
                                               coefficients->c2, functions_make_integer_power(*shift, 2)))),
      budget);
  if (!lowest) return std::nullopt;
  return AdmittedShape{"square",          std::move(coefficients->c2), functions_one(),
                       std::move(*shift), std::move(*lowest),          std::nullopt};
}

// Takes off one outer operation, asks functions_admitted_shape about the operand and applies the
// operation to the answer. For 3 + -(2 * sqrt(x)) the root starts with scale 1 and offset 0, the
// product makes them 2 and 0, the sign -2 and 0, and the sum -2 and 3.
std::optional<AdmittedShape> shape_by_node(const FunctionExpr& expression, std::string_view input,
                                           ComputationBudget& budget) {
  const auto& node = expression.variant();
  if (const auto* negate = std::get_if<fe::Negate>(&node)) {
    auto shape = functions_admitted_shape(*negate->value, input, budget);
    if (!shape) return std::nullopt;
    return shape_rescale(std::move(*shape), budget, [](FunctionExpr value) { return functions_make_negate(value); });
  }
  if (const auto* sum = std::get_if<fe::Add>(&node)) {
    auto side = shape_constant_side(*sum->left, *sum->right, input, budget);
    // At least one operand has to be constant: x + sqrt(x) has no such side and is refused.
    if (!side) return std::nullopt;
    auto shape = functions_admitted_shape(*side->other, input, budget);
    if (!shape) return std::nullopt;
    auto offset =
        shape_exact_or_none(functions_make_add(std::move(side->constant), std::move(shape->outer_offset)), budget);
    if (!offset) return std::nullopt;
    // Adding a constant moves the offset alone, which is why shape_rescale is not used here.
    shape->outer_offset = std::move(*offset);
    return shape;
  }
  if (const auto* product = std::get_if<fe::Multiply>(&node)) {
    auto side = shape_constant_side(*product->left, *product->right, input, budget);
    if (!side) return std::nullopt;
    auto shape = functions_admitted_shape(*side->other, input, budget);
    if (!shape) return std::nullopt;
    return shape_rescale(std::move(*shape), budget,
                         [&](FunctionExpr value) { return functions_make_multiply(side->constant, value); });
  }
  if (const auto* quotient = std::get_if<fe::Divide>(&node)) {
    auto divisor = functions_constant_value(*quotient->right, input, budget);
    // The input may stand above the line but not below it, so 1/x is refused here.
    if (!divisor) return std::nullopt;
    auto shape = functions_admitted_shape(*quotient->left, input, budget);
    if (!shape) return std::nullopt;
    return shape_rescale(std::move(*shape), budget,
                         [&](FunctionExpr value) { return functions_make_divide(value, *divisor); });
  }
  if (const auto* power = std::get_if<fe::IntegerPower>(&node)) {
    if (power->exponent != 2) return std::nullopt;
    auto affine = functions_affine_coefficients(*power->base, input, budget);
    if (!affine) return std::nullopt;
    auto one = shape_exact_or_none(functions_one(), budget);
    if (!one) return std::nullopt;
    // The slope stays inside the square here: (2x + 1)^2 has outer scale 1 and inner slope 2.
    // shape_completed_square writes the same curve as 4(x + 1/2)^2, so code that uses a "square"
    // shape has to take the inner slope into account.
    return AdmittedShape{"square",         std::move(*one), std::move(affine->first), std::move(affine->second),
                         functions_zero(), std::nullopt};
  }
  if (const auto* power = std::get_if<fe::PositiveRealPower>(&node)) {
    auto base = functions_constant_value(*power->base, input, budget);
    if (!base) return std::nullopt;
    const auto order = functions_compare_exact(*base, functions_zero(), budget);
    // The base must be proved greater than zero. A comparison that gives no answer refuses just
    // like a zero or negative base.
    if (!order || *order != ExactComparison::greater) return std::nullopt;
    return shape_of_affine_argument("power", *power->exponent, input, budget, std::move(*base));
  }
  if (const auto* call = std::get_if<fe::ElementaryCall>(&node)) {
    // The function's own name becomes the kind, with no list of permitted names at this point.
    return shape_of_affine_argument(call->function, *call->argument, input, budget);
  }
  return std::nullopt;
}

}  // namespace

std::optional<FunctionExpr> functions_constant_value(const FunctionExpr& expression, std::string_view input,
                                                     ComputationBudget& budget) {
  // Asks whether the input is mentioned, not whether the value depends on it: x - x is not
  // constant by this test.
  if (functions_free_symbols(expression).contains(input)) return std::nullopt;
  return shape_exact_or_none(expression, budget);
}

std::optional<FunctionQuadraticCoefficients> functions_quadratic_coefficients(const FunctionExpr& expression,
                                                                              std::string_view input,
                                                                              ComputationBudget& budget) {
  // Checked on every call, so the recursion stops at the first node where the budget check fails.
  if (!check_computation_budget(budget, 1)) return std::nullopt;
  // A constant part is taken whole before its node type matters, so a call or a higher power free
  // of the input can serve as a coefficient if it evaluates exactly.
  if (auto constant = functions_constant_value(expression, input, budget)) {
    return FunctionQuadraticCoefficients{std::move(*constant), functions_zero(), functions_zero()};
  }
  const auto& node = expression.variant();
  if (const auto* symbol = std::get_if<fe::Symbol>(&node)) {
    // Another letter arrives here when it could not be evaluated as a constant, and it cannot be
    // placed in the triple.
    if (symbol->id != input) return std::nullopt;
    return FunctionQuadraticCoefficients{functions_zero(), functions_one(), functions_zero()};
  }
  if (const auto* negate = std::get_if<fe::Negate>(&node)) {
    auto inner = functions_quadratic_coefficients(*negate->value, input, budget);
    if (!inner) return std::nullopt;
    return shape_map_coefficients(std::move(*inner), budget,
                                  [](FunctionExpr value) { return functions_make_negate(std::move(value)); });
  }
  if (const auto* sum = std::get_if<fe::Add>(&node)) {
    auto left = functions_quadratic_coefficients(*sum->left, input, budget);
    if (!left) return std::nullopt;
    auto right = functions_quadratic_coefficients(*sum->right, input, budget);
    if (!right) return std::nullopt;
    ShapeTriple total = shape_to_triple(std::move(*left));
    ShapeTriple addend = shape_to_triple(std::move(*right));
    for (std::size_t i = 0; i < 3; ++i) {
      // Adds degree by degree: x^2 + 1 and 3x are {1, 0, 1} and {0, 3, 0} and give {1, 3, 1}.
      auto value = shape_exact_or_none(functions_make_add(std::move(total[i]), std::move(addend[i])), budget);
      if (!value) return std::nullopt;
      total[i] = std::move(*value);
    }
    return shape_from_triple(std::move(total));
  }
  if (const auto* product = std::get_if<fe::Multiply>(&node)) {
    auto left = functions_quadratic_coefficients(*product->left, input, budget);
    if (!left) return std::nullopt;
    auto right = functions_quadratic_coefficients(*product->right, input, budget);
    if (!right) return std::nullopt;
    return shape_multiply_coefficients(shape_to_triple(std::move(*left)), shape_to_triple(std::move(*right)), budget);
  }
  if (const auto* quotient = std::get_if<fe::Divide>(&node)) {
    auto divisor = functions_constant_value(*quotient->right, input, budget);
    if (!divisor) return std::nullopt;
    auto inner = functions_quadratic_coefficients(*quotient->left, input, budget);
    if (!inner) return std::nullopt;
    return shape_map_coefficients(std::move(*inner), budget, [&](FunctionExpr value) {
      // The divisor serves all three coefficients and is therefore passed on without a move.
      return functions_make_divide(std::move(value), *divisor);
    });
  }
  if (const auto* power = std::get_if<fe::IntegerPower>(&node)) {
    // Other exponents are refused outright, even for a base with a small degree; a constant power
    // has already been accepted above.
    if (power->exponent != 2) return std::nullopt;
    auto base = functions_quadratic_coefficients(*power->base, input, budget);
    if (!base) return std::nullopt;
    const ShapeTriple triple = shape_to_triple(std::move(*base));
    // Squaring uses the product rule with the same triple twice, so (x^2)^2 is refused there by
    // its degree-four term.
    return shape_multiply_coefficients(triple, triple, budget);
  }
  return std::nullopt;
}

std::optional<AdmittedShape> functions_admitted_shape(const FunctionExpr& expression, std::string_view input,
                                                      ComputationBudget& budget) {
  // Walks inward by pointer through nested restrictions without copying the tree. The shape
  // returned carries no trace of them, so a caller that needs the domain has to keep it
  // separately.
  const FunctionExpr* current = &expression;
  while (const auto* restricted = std::get_if<fe::Restricted>(&current->variant())) current = &*restricted->value;
  if (const auto* applied = std::get_if<fe::Applied>(&current->variant())) {
    // The actual input replaces the bound letter before any shape is looked for: a body t^2
    // applied to x + 1 is read as (x + 1)^2.
    const FunctionExpr body =
        functions_substitute_symbols(*applied->body, FunctionBindings{{applied->binding, *applied->input}});
    return functions_admitted_shape(body, input, budget);
  }
  // Lines come first, with the slope as outer scale and a bare input inside: 3x + 2 has scale 3,
  // inner slope 1 and offset 2.
  if (auto affine = functions_affine_coefficients(*current, input, budget)) {
    return AdmittedShape{"linear",         std::move(affine->first),  functions_one(),
                         functions_zero(), std::move(affine->second), std::nullopt};
  }
  // Has to precede the node rules, which need a constant side in a sum: in x^2 + 4x neither term
  // is constant, yet it completes to (x + 2)^2 - 4.
  if (auto square = shape_completed_square(*current, input, budget)) return square;
  if (const auto* call = std::get_if<fe::ElementaryCall>(&current->variant());
      call != nullptr && call->function == "sqrt") {
    if (const auto* power = std::get_if<fe::IntegerPower>(&call->argument->variant());
        power != nullptr && power->exponent == 2) {
      // sqrt(u^2) equals |u| for real u, so the pair is read as an absolute value. Left to
      // shape_by_node, the root would be refused, because its argument u^2 is not affine. The
      // match is on the written form: the argument must itself be a power with exponent 2.
      return functions_admitted_shape(functions_make_elementary_call("abs", *power->base), input, budget);
    }
  }
  return shape_by_node(*current, input, budget);
}

}  // namespace kelvra::core
