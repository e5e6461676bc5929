/*
 * Evaluates polynomials exactly at a root and writes roots and intervals as LaTeX. Evaluation
 * splits on the kind of root: a rational one is substituted directly, a quadratic one goes through
 * a Horner loop that keeps a pair (multiple, constant). The interval writer builds on the root
 * writer, and no radical is simplified or approximated on the way.
 */
#include "core/algebra/root_values.h"

#include <utility>
#include <variant>

namespace kelvra::core {
namespace {

// Each step of the reduction modulo the quadratic is two products and two
// differences; a plain Horner step is one of each.
constexpr std::uint64_t kQuadraticReductionStepWork = 4;

// (P·x + Q)·x + k with x² = −b·x − c is (Q − b·P)·x + (k − c·P).
MathOutcome<ValueAtRoot> reduce_modulo_quadratic(const real_root::QuadraticRoot& root, const Polynomial& polynomial,
                                                 std::string_view unknown, ComputationBudget& budget) {
  // Coefficients are walked from the highest power down, gaps included as zeros. For x³ + 1 with b
  // = 0, c = −2 the pair goes (0, 1), (1, 0), (0, 2), (2, 1), which reads 2x + 1.
  auto coefficients = polynomial_coefficients_in(polynomial, unknown);
  if (!coefficients) return std::unexpected(std::move(coefficients.error()));
  ValueAtRoot value;
  for (auto coefficient = coefficients->rbegin(); coefficient != coefficients->rend(); ++coefficient) {
    // Charged before the arithmetic, so a spent or canceled budget stops the loop before the
    // step's work is done.
    if (auto charged = check_computation_budget(budget, kQuadraticReductionStepWork); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    auto b_times = rational_multiply(root.b, value.multiple);
    if (!b_times) return std::unexpected(std::move(b_times.error()));
    auto multiple = rational_subtract(value.constant, *b_times);
    if (!multiple) return std::unexpected(std::move(multiple.error()));
    auto c_times = rational_multiply(root.c, value.multiple);
    if (!c_times) return std::unexpected(std::move(c_times.error()));
    auto constant = rational_subtract(*coefficient, *c_times);
    if (!constant) return std::unexpected(std::move(constant.error()));
    // Stored only after both new parts are computed, since each is derived from the old pair.
    value.multiple = std::move(*multiple);
    value.constant = std::move(*constant);
  }
  return value;
}

}  // namespace

MathOutcome<ValueAtRoot> evaluate_polynomial_at_quadratic_root(const RealRoot& root, const Polynomial& polynomial,
                                                               std::string_view unknown, ComputationBudget& budget) {
  if (const auto* rational = std::get_if<real_root::Rational>(&root)) {
    auto value = polynomial_evaluate_in(polynomial, unknown, rational->value, budget);
    if (!value) return std::unexpected(std::move(value.error()));
    return ValueAtRoot{rational_zero(), std::move(*value)};
  }
  // The branch is not consulted: both roots satisfy the same quadratic, so they share one pair.
  return reduce_modulo_quadratic(std::get<real_root::QuadraticRoot>(root), polynomial, unknown, budget);
}

std::string quadratic_root_latex(const RealRoot& root) {
  if (const auto* rational = std::get_if<real_root::Rational>(&root)) return rational_to_latex(rational->value);
  const auto& quadratic = std::get<real_root::QuadraticRoot>(root);
  // The parentheses put around each coefficient below keep signs readable: b = −2 gives -(-2) and
  // (-2)^2.
  const std::string a = rational_to_latex(quadratic.a);
  const std::string b = rational_to_latex(quadratic.b);
  const std::string c = rational_to_latex(quadratic.c);
  const char* sign = quadratic.branch == "minus" ? "-" : "+";
  std::string text = "\\frac{-(";
  text += b;
  text += ") ";
  text += sign;
  text += " \\sqrt{(";
  text += b;
  text += ")^2-4(";
  text += a;
  text += ")(";
  text += c;
  text += ")}}{2(";
  text += a;
  text += ")}";
  return text;
}

std::string interval_latex(const RootInterval& interval) {
  // Both ends must be present before they are compared; two absent ends stand for the whole line,
  // not a point.
  if (interval.lower && interval.upper && *interval.lower == *interval.upper) {
    return "\\{" + quadratic_root_latex(*interval.lower) + "\\}";
  }
  // The flags are followed even at an absent end, so a closed flag there yields "[-\infty".
  std::string text = interval.lower_closed ? "[" : "(";
  text += interval.lower ? quadratic_root_latex(*interval.lower) : "-\\infty";
  text += ", ";
  text += interval.upper ? quadratic_root_latex(*interval.upper) : "\\infty";
  text += interval.upper_closed ? "]" : ")";
  return text;
}

}  // namespace kelvra::core
