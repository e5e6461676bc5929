#include "core/functions/numeric_eval.h"

#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>
#include <variant>

#include "core/rational.h"

namespace kelvra::core {
namespace {

// Neither constant is a rational, and both are the doubles nearest to the
// true values.
constexpr double kPiValue = 3.141592653589793;
constexpr double kEValue = 2.718281828459045;

// Failures leave the hot path through these, so the value path stays small.
[[gnu::cold, gnu::noinline]] std::unexpected<MathError> fail(std::string_view code, std::string_view message) {
  return std::unexpected(math_error_with_code(code, message));
}

[[gnu::cold, gnu::noinline]] std::unexpected<MathError> fail_budget() {
  return fail(kCodeComputationLimit, "Numerical sampling reached its node budget.");
}

[[gnu::cold, gnu::noinline]] std::unexpected<MathError> fail_piecewise_input() {
  return fail("missing_input", "Supply the piecewise input.");
}

[[gnu::cold, gnu::noinline]] std::unexpected<MathError> fail_no_piece() {
  return fail("undefined_expression", "No piece defines this input.");
}

using UnaryFunction = double (*)(double);

// The ten elementary names, exact lower-case bytes; null for any other.
// Dispatched on length first so that a lookup costs one or two comparisons.
UnaryFunction elementary_function(std::string_view name) {
  switch (name.size()) {
    case 3:
      if (name == "sin") return [](double v) { return std::sin(v); };
      if (name == "cos") return [](double v) { return std::cos(v); };
      if (name == "tan") return [](double v) { return std::tan(v); };
      if (name == "exp") return [](double v) { return std::exp(v); };
      if (name == "log") return [](double v) { return std::log(v); };
      if (name == "abs") return [](double v) { return std::fabs(v); };
      return nullptr;
    case 4:
      if (name == "sqrt") return [](double v) { return std::sqrt(v); };
      if (name == "asin") return [](double v) { return std::asin(v); };
      if (name == "acos") return [](double v) { return std::acos(v); };
      if (name == "atan") return [](double v) { return std::atan(v); };
      return nullptr;
    default:
      return nullptr;
  }
}

// Computes one node's value by variant; the visit count, the depth cap and
// the finiteness check are the caller's.
class NodeEvaluator {
 public:
  NodeEvaluator(const NumericBindings& bindings, std::uint64_t& visits, std::uint32_t depth)
      : bindings_(bindings), visits_(visits), child_depth_(depth + 1) {}

  MathOutcome<double> operator()(const function_expr::Rational& node) const { return rational_to_f64(node.value); }
  // The precision only matters to exact work.
  MathOutcome<double> operator()(const function_expr::Approximate& node) const {
    return rational_to_f64(node.value);
  }
  MathOutcome<double> operator()(const function_expr::Pi&) const { return kPiValue; }
  MathOutcome<double> operator()(const function_expr::E&) const { return kEValue; }

  MathOutcome<double> operator()(const function_expr::Symbol& node) const {
    const auto found = bindings_.find(node.id);
    if (found == bindings_.end()) return fail("missing_input", "Supply every numerical input.");
    return found->second;
  }

  MathOutcome<double> operator()(const function_expr::Negate& node) const {
    auto value = child(*node.value);
    if (!value) return value;
    return -*value;
  }

  MathOutcome<double> operator()(const function_expr::Add& node) const {
    auto left = child(*node.left);
    if (!left) return left;
    auto right = child(*node.right);
    if (!right) return right;
    return *left + *right;
  }

  MathOutcome<double> operator()(const function_expr::Multiply& node) const {
    auto left = child(*node.left);
    if (!left) return left;
    auto right = child(*node.right);
    if (!right) return right;
    return *left * *right;
  }

  MathOutcome<double> operator()(const function_expr::Divide& node) const {
    auto left = child(*node.left);
    if (!left) return left;
    auto right = child(*node.right);
    if (!right) return right;
    // Both zeros: a signed infinity is no value of the function.
    if (*right == 0.0) return fail("undefined_expression", "The divisor is zero.");
    return *left / *right;
  }

  MathOutcome<double> operator()(const function_expr::IntegerPower& node) const {
    auto base = child(*node.base);
    if (!base) return base;
    if (*base == 0.0 && node.exponent <= 0) return fail("undefined_expression", "This power is undefined.");
    return std::pow(*base, static_cast<double>(node.exponent));
  }

  MathOutcome<double> operator()(const function_expr::PositiveRealPower& node) const {
    auto base = child(*node.base);
    if (!base) return base;
    // Refused before the exponent is looked at: no exponent could repair it.
    if (!(*base > 0.0)) return fail("undefined_expression", "Real powers require a positive base.");
    auto exponent = child(*node.exponent);
    if (!exponent) return exponent;
    return std::pow(*base, *exponent);
  }

  MathOutcome<double> operator()(const function_expr::ElementaryCall& node) const {
    auto argument = child(*node.argument);
    if (!argument) return argument;
    const UnaryFunction function = elementary_function(node.function);
    if (function == nullptr) return fail("invalid_function", "Unknown function.");
    return function(*argument);
  }

  // A call names a declared function whose body is not part of this tree;
  // whoever holds the definitions substitutes them first.
  MathOutcome<double> operator()(const function_expr::FunctionCall&) const {
    return fail("missing_definition", "Resolve the function's captured definition.");
  }

  MathOutcome<double> operator()(const function_expr::Piecewise& node) const {
    if (node.cases.empty()) return fail_no_piece();
    if (bindings_.empty()) return fail_piecewise_input();
    const Piece* selected = nullptr;
    // Every piece is tested, so overlapping domains are found whichever
    // piece comes first.
    for (const Piece& piece : node.cases) {
      const auto input = bindings_.find(piece.argument);
      if (input == bindings_.end()) return fail_piecewise_input();
      if (!domain_contains_value_numeric(piece.domain, input->second, visits_)) continue;
      if (selected != nullptr) return fail("overlapping_pieces", "Piecewise domains overlap.");
      selected = &piece;
    }
    if (selected == nullptr) return fail_no_piece();
    return child(*selected->value);
  }

  MathOutcome<double> operator()(const function_expr::Applied& node) const {
    auto input = child(*node.input);
    if (!input) return input;
    if (!domain_contains_value_numeric(node.domain, *input, visits_)) {
      return fail("undefined_expression", "The inner output is outside the outer function domain.");
    }
    // The binding shadows an outer value of the same id inside the body only.
    NumericBindings inner = bindings_;
    inner.insert_or_assign(node.binding, *input);
    return functions_evaluate_numeric_node(*node.body, inner, visits_, child_depth_);
  }

  MathOutcome<double> operator()(const function_expr::Restricted& node) const {
    auto input = child(*node.input);
    if (!input) return input;
    if (!domain_contains_value_numeric(node.domain, *input, visits_)) {
      return fail("undefined_expression", "A defining input is outside its required domain.");
    }
    return child(*node.value);
  }

 private:
  MathOutcome<double> child(const FunctionExpr& expression) const {
    return functions_evaluate_numeric_node(expression, bindings_, visits_, child_depth_);
  }

  const NumericBindings& bindings_;
  std::uint64_t& visits_;
  std::uint32_t child_depth_;
};

// A domain's bounds stand on their own: no symbol of the expression around
// them reaches in, and they start again at depth 0.
MathOutcome<double> evaluate_bound(const FunctionExpr& bound, std::uint64_t& visits) {
  // An empty map allocates nothing, so a local costs less than a guarded
  // static.
  const NumericBindings no_bindings;
  return functions_evaluate_numeric_node(bound, no_bindings, visits, 0);
}

bool interval_holds(const Interval& interval, double x, std::uint64_t& visits) {
  if (interval.lower) {
    const auto lower = evaluate_bound(**interval.lower, visits);
    if (!lower) return false;
    if (!(x > *lower || (x == *lower && interval.lower_closed))) return false;
  }
  if (interval.upper) {
    const auto upper = evaluate_bound(**interval.upper, visits);
    if (!upper) return false;
    if (!(x < *upper || (x == *upper && interval.upper_closed))) return false;
  }
  return true;
}

}  // namespace

MathOutcome<double> functions_evaluate_numeric(const FunctionExpr& expression, const NumericBindings& bindings,
                                               std::uint64_t& visits) {
  return functions_evaluate_numeric_node(expression, bindings, visits, 0);
}

MathOutcome<double> functions_evaluate_numeric_node(const FunctionExpr& expression, const NumericBindings& bindings,
                                                    std::uint64_t& visits, std::uint32_t depth) {
  // Saturating, so that a counter handed in at its maximum stays spent
  // instead of wrapping round to a fresh budget.
  if (visits != std::numeric_limits<std::uint64_t>::max()) ++visits;
  if (visits > kNumericVisitLimit || depth > kNumericDepthLimit) return fail_budget();
  auto value = std::visit(NodeEvaluator(bindings, visits, depth), expression.variant());
  // Checked at every node, so no infinity or NaN ever reaches a parent, where
  // it could turn back into a finite value (1 / ∞ = 0).
  if (value && !std::isfinite(*value)) {
    return fail("numerical_unavailable", "The numerical value is undefined or outside finite machine range.");
  }
  return value;
}

bool domain_contains_value_numeric(const RealDomain& domain, double x, std::uint64_t& visits) {
  bool held = false;
  for (const Interval& interval : domain.intervals) {
    if (interval_holds(interval, x, visits)) {
      held = true;
      break;
    }
  }
  if (!held) return false;
  for (const FunctionExpr& point : domain.excluded_points) {
    const auto value = evaluate_bound(point, visits);
    if (value && *value == x) return false;
  }
  for (const PeriodicExclusion& exclusion : domain.periodic_exclusions) {
    const auto offset = evaluate_bound(*exclusion.offset, visits);
    const auto period = evaluate_bound(*exclusion.positive_period, visits);
    if (!offset || !period) continue;
    // A zero period makes the quotient infinite or NaN, whose fractional
    // part is NaN: it excludes nothing.
    const double quotient = (x - *offset) / *period;
    if (quotient - std::trunc(quotient) == 0.0) return false;
  }
  return true;
}

namespace {

double numeric_value_or_zero(const FunctionExpr& expression) {
  // A budget of its own for each value: one root is never starved by another.
  std::uint64_t visits = 0;
  return functions_evaluate_numeric(expression, NumericBindings{}, visits).value_or(0.0);
}

// Signed integers that order like IEEE 754 totalOrder: a negative value has
// its magnitude bits flipped, so a larger magnitude sorts lower and -0 lands
// just below +0; NaNs sort beyond the infinities on their sign's side.
std::int64_t total_order_key(double value) {
  const auto bits = std::bit_cast<std::int64_t>(value);
  const auto magnitude_mask = static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
  return bits ^ magnitude_mask;
}

}  // namespace

bool numeric_order_before(const FunctionExpr& a, const FunctionExpr& b) {
  return total_order_key(numeric_value_or_zero(a)) < total_order_key(numeric_value_or_zero(b));
}

}  // namespace kelvra::core
