/*
 * Solves an equation given as two texts for one key, in exact rational arithmetic. Each side is
 * read and its key set compared with the one required, the key is replaced by a single symbol, and
 * left minus right is reduced to the coefficients a, b, c of a quadratic in that symbol. The
 * solutions follow from a case split on a, b and the discriminant; a failure on the way ends as
 * NotApplicable. Separately, an expression's rational form tells whether its keys cancel.
 */
#include "core/put_in/put_in_solver.h"

#include <optional>
#include <utility>

#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/latex.h"
#include "core/rational.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"
#include "core/rewrite.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

using put_in_solve::NotApplicable;
using put_in_solve::NoValue;
using put_in_solve::Values;

// An expression item whose keys are exactly `expected` (the empty set for the
// value side).
std::optional<Expr> read_side(std::string_view text, const PutInKeySet& expected) {
  std::optional<ScalarItem> item = read_put_in_item(text);
  if (!item) return std::nullopt;
  auto* expression = std::get_if<item::Expression>(&*item);
  if (expression == nullptr) return std::nullopt;
  PutInKeySet keys;
  collect_put_in_keys(expression->value, keys);
  // Set equality refuses both extra and missing keys: "sen x + x" holds two keys, and "2 sen x"
  // holds the call but not the letter x.
  if (keys != expected) return std::nullopt;
  return std::move(expression->value);
}

// The roots p ± √D / (2a) of a quadratic with D > 0, larger first.
MathOutcome<PutInSolveOutcome> two_roots(const BoundedRational& p, const BoundedRational& discriminant,
                                         const BoundedRational& twice_a) {
  // With a rational √D both roots are plain fractions: x^2 = 4 has D = 16 and 2a = 2, so t = 2 and
  // the roots are 0 + 2 and 0 - 2.
  if (std::optional<BoundedRational> root = rational_exact_sqrt(discriminant)) {
    auto t = rational_divide(*root, twice_a);
    if (!t) return std::unexpected(t.error());
    auto plus = rational_add(p, *t);
    if (!plus) return std::unexpected(plus.error());
    auto minus = rational_subtract(p, *t);
    if (!minus) return std::unexpected(minus.error());
    // A negative a makes t negative, so p + t may be the smaller root: x - x^2 = 0 has p = 1/2 and
    // t = -1/2, giving plus = 0 and minus = 1.
    if (rational_to_f64(*plus) >= rational_to_f64(*minus)) {
      return Values{{rational_to_latex(*plus), rational_to_latex(*minus)}};
    }
    return Values{{rational_to_latex(*minus), rational_to_latex(*plus)}};
  }
  // √(D / 4a²), the radicand left as that fraction in lowest terms.
  auto square = rational_multiply(twice_a, twice_a);
  if (!square) return std::unexpected(square.error());
  // Squaring 2a removes its sign, so the root is positive and adding it first gives the larger
  // solution. For x^2 + x = 1, D = 5 and (2a)² = 4 give the radicand 5/4.
  auto radicand = rational_divide(discriminant, *square);
  if (!radicand) return std::unexpected(radicand.error());
  const Expr root(expr::Root{make_rational(*radicand)});
  const Expr negated(expr::Negate{root});
  // A zero center is left out, so x^2 = 2 is written √2 and -√2 without a leading 0.
  if (rational_is_zero(p)) return Values{{expr_to_latex(root), expr_to_latex(negated)}};
  const Expr center = expr_from_rational(p);
  return Values{{expr_to_latex(Expr(expr::Add{{center, root}})), expr_to_latex(Expr(expr::Add{{center, negated}}))}};
}

// An unexpected result means that an arithmetic step failed, for example by passing the integer
// bound; NoValue is a proper outcome.
MathOutcome<PutInSolveOutcome> solve_coefficients(const QuadraticCoefficients& coefficients) {
  const auto& [a, b, c] = coefficients;
  // The linear case must come first, since the quadratic formula divides by 2a. For 2x + 1 = 7, b
  // = 2 and c = -6 give 3.
  if (rational_is_zero(a)) {
    // Only the constant c is left, and it is not looked at: x - x = 0 and x - x = 5 both end here.
    if (rational_is_zero(b)) return NoValue{};
    auto x = rational_divide(rational_negate(c), b);
    if (!x) return std::unexpected(x.error());
    return Values{{rational_to_latex(*x)}};
  }
  auto b_squared = rational_multiply(b, b);
  if (!b_squared) return std::unexpected(b_squared.error());
  auto ac = rational_multiply(a, c);
  if (!ac) return std::unexpected(ac.error());
  auto four_ac = rational_multiply(*ac, rational_from_integer(4));
  if (!four_ac) return std::unexpected(four_ac.error());
  auto discriminant = rational_subtract(*b_squared, *four_ac);
  if (!discriminant) return std::unexpected(discriminant.error());
  if (rational_is_negative(*discriminant)) return NoValue{};
  auto twice_a = rational_multiply(a, rational_from_integer(2));
  if (!twice_a) return std::unexpected(twice_a.error());
  auto p = rational_divide(rational_negate(b), *twice_a);
  if (!p) return std::unexpected(p.error());
  // A double root is listed once: (x - 1)^2 = 0 has D = 4 - 4 = 0 and p = 1. It also keeps the
  // promise of D > 0 to two_roots.
  if (rational_is_zero(*discriminant)) return Values{{rational_to_latex(*p)}};
  return two_roots(*p, *discriminant, *twice_a);
}

}  // namespace

// All calls share one id, whatever their function and letter. That is enough because an equation
// is solved only when it holds a single key.
std::string put_in_unknown_id(const PutInKey& key) {
  return std::string(kPutInPrefix) + ":" + (key.kind == PutInKey::Kind::Letter ? key.letter : "\u03D1");
}

PutInSolveOutcome solve_put_in_equation(std::string_view expression, std::string_view value, const PutInKey& key) {
  std::optional<Expr> left = read_side(expression, PutInKeySet{key});
  if (!left) return NotApplicable{};
  std::optional<Expr> right = read_side(value, PutInKeySet{});
  if (!right) return NotApplicable{};

  const std::string unknown = put_in_unknown_id(key);
  const Expr unknown_symbol = make_symbol(unknown);
  // The whole call is replaced, its inner letter with it, so 2 sen x becomes linear in the symbol.
  // A node that is no key gives an empty optional, which never equals the key.
  Expr replaced = rewrite_expr_with_rule(*left, [&](const Expr& node) -> std::optional<Expr> {
    if (read_trig_of_letter(node) == key) return unknown_symbol;
    return std::nullopt;
  });
  const Expr equation(expr::Add{{std::move(replaced), Expr(expr::Negate{std::move(*right)})}});

  // The coefficients are those of left - right = 0. An expression such as x^3 - 8 fails here.
  MathOutcome<QuadraticCoefficients> coefficients = scalar_quadratic_coefficients(equation, unknown, {});
  if (!coefficients) return NotApplicable{};
  MathOutcome<PutInSolveOutcome> outcome = solve_coefficients(*coefficients);
  if (!outcome) return NotApplicable{};
  return std::move(*outcome);
}

bool put_in_keys_cancel(std::string_view expression) {
  std::optional<ScalarItem> item = read_put_in_item(expression);
  if (!item) return false;
  const auto* read = std::get_if<item::Expression>(&*item);
  if (read == nullptr) return false;
  PutInKeySet keys;
  collect_put_in_keys(read->value, keys);
  // A plain number such as 7 would pass the constant test below, but it has no key to cancel.
  if (keys.empty()) return false;
  ComputationBudget budget = start_computation_budget();
  const MathOutcome<RationalForm> form = expr_to_rational_form(read->value, budget);
  if (!form) return false;
  // Both parts must be constant; a letter left in either one means the value may still depend on
  // it.
  return polynomial_constant_value(form->numerator).has_value() &&
         polynomial_constant_value(form->denominator).has_value();
}

}  // namespace kelvra::core
