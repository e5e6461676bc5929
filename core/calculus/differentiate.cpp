/*
 * Differentiates an expression tree by one letter, by the correct rules or with one chosen slip in
 * them. Differentiator::derive charges the budget, settles letter-free nodes early and sends the
 * rest to the rule overload for their kind, which calls derive on the operands and assembles the
 * answer with the calculus_make_* constructors. Function calls and written derivatives must be
 * replaced beforehand, since their rules answer with an error. A rule hands the first failure it
 * meets straight up. differentiate_to_order repeats the process with the correct rules and
 * simplifies between steps.
 */
#include "core/calculus/differentiate.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "core/parser/expression_parser.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {
namespace {

// One step per node visited: a derivative costs in proportion to the tree it
// walks and the tree it builds.
constexpr std::uint64_t kStepsPerNode = 1;

// Looks only at a literal number node. A tree that merely equals zero, such as x + -x, is not
// recognised, so the shortcuts based on this test depend on the folding constructors having
// produced a literal 0.
bool is_exact_zero(const Expr& e) {
  const auto* number = e.as<expr::Rational>();
  return number != nullptr && number->value.numerator() == 0;
}

bool is_exact_one(const Expr& e) {
  const auto* number = e.as<expr::Rational>();
  return number != nullptr && rational_is_one(number->value);
}

// Whether the letter is among the ids collect_expr_symbols would gather,
// stopping at the first hit. A degree-angle trig call is its own pseudo-symbol
// there, never a letter, so its angle is not searched.
bool involves_letter(const Expr& e, std::string_view letter) {
  if (const auto* symbol = e.as<expr::Symbol>()) return symbol->id == letter;
  if (e.is<expr::Trig>()) return false;
  if (const auto* call = e.as<expr::Call>()) {
    // A call matches by its function id as well as by its argument.
    return call->function == letter || involves_letter(*call->argument, letter);
  }
  if (const auto* derivative = e.as<expr::Derivative>()) {
    return (!derivative->by.empty() && derivative->by == letter) || involves_letter(*derivative->of, letter) ||
           (derivative->at && involves_letter(**derivative->at, letter));
  }
  for (const Expr* child : expr_children(e)) {
    if (involves_letter(*child, letter)) return true;
  }
  return false;
}

// Counts factors, not occurrences: x²·(x + 1)·3 gives 2 for x, while a single factor x + x gives
// 1.
std::size_t count_factors_mentioning(const std::vector<Expr>& factors, std::string_view letter) {
  std::size_t count = 0;
  for (const Expr& factor : factors) count += involves_letter(factor, letter) ? 1 : 0;
  return count;
}

// base^exponent; an exponent beyond the node's 32-bit field (only a tree not
// made by the reader can reach it) becomes a general power instead of
// wrapping around.
Expr integer_power_node(const Expr& base, std::int64_t exponent) {
  if (exponent < std::numeric_limits<std::int32_t>::min() || exponent > std::numeric_limits<std::int32_t>::max()) {
    return expr::Power{base, make_integer(exponent)};
  }
  return expr::IntegerPower{base, static_cast<std::int32_t>(exponent)};
}

// f′(u) for the real functions the engine knows; none for any other name.
std::optional<Expr> outer_derivative(const std::string& name, const Expr& node, const Expr& u) {
  // Each branch returns only the outer factor, still in terms of u; the caller multiplies by u′.
  // For exp the node itself is its own outer derivative, so it is reused. For log the base is 10,
  // giving 1/(u·ln 10).
  auto call = [&](std::string_view f) { return calculus_make_real_call(f, u); };
  if (name == "sen") return call("cos");
  if (name == "cos") return calculus_make_negation(call("sen"));
  if (name == "tg") return calculus_make_quotient(make_integer(1), calculus_make_square(call("cos")));
  if (name == "cotg") {
    return calculus_make_negation(calculus_make_quotient(make_integer(1), calculus_make_square(call("sen"))));
  }
  if (name == "sec") return calculus_make_product({call("sec"), call("tg")});
  if (name == "cosec") return calculus_make_negation(calculus_make_product({call("cosec"), call("cotg")}));
  if (name == "ln") return calculus_make_quotient(make_integer(1), u);
  if (name == "log") {
    return calculus_make_quotient(make_integer(1),
                                  calculus_make_product({u, calculus_make_real_call("ln", make_integer(10))}));
  }
  if (name == "exp") return node;
  if (name == "arctg") {
    return calculus_make_quotient(make_integer(1), calculus_make_sum({make_integer(1), calculus_make_square(u)}));
  }
  if (name == "arcsen" || name == "arccos") {
    Expr radicand = calculus_make_sum({make_integer(1), calculus_make_negation(calculus_make_square(u))});
    Expr result = calculus_make_quotient(make_integer(1), expr::Root{std::move(radicand)});
    return name == "arcsen" ? result : calculus_make_negation(std::move(result));
  }
  return std::nullopt;
}

// Holds a view of the letter and a reference to the budget, so both must outlive it. It keeps no
// results between nodes; the budget is the one thing derive changes.
class Differentiator {
 public:
  Differentiator(std::string_view letter, RuleVariant variant, ComputationBudget& budget)
      : letter_(letter), variant_(variant), budget_(budget) {}

  MathOutcome<Expr> derive(const Expr& e) {
    if (auto checked = check_computation_budget(budget_, kStepsPerNode); !checked) {
      return std::unexpected(checked.error());
    }
    if (!involves_letter(e, letter_)) {
      // An absolute value or a degree-angle call visited here is refused even without the letter,
      // and a call or written derivative goes on to its rule to report the definition it needs.
      // Other letter-free nodes become 0 at once, so the factorial of 5 gives 0 although the
      // factorial rule itself is an error.
      if (e.is<expr::Absolute>() || e.is<expr::Trig>()) return std::unexpected(derivative_unavailable_error());
      if (!e.is<expr::Call>() && !e.is<expr::Derivative>()) return make_integer(0);
    }
    // The visit picks the overload by node type, so a new node kind needs its own rule before this
    // compiles. The node is passed along as e for rules that reuse it whole, as roots and general
    // powers do.
    return std::visit([this, &e](const auto& node) { return rule(e, node); }, e.variant());
  }

 private:
  bool is(RuleVariant v) const { return variant_ == v; }

  MathOutcome<Expr> rule(const Expr&, const expr::Rational&) { return make_integer(0); }
  MathOutcome<Expr> rule(const Expr&, const expr::Constant&) { return make_integer(0); }
  MathOutcome<Expr> rule(const Expr&, const expr::Symbol& s) { return make_integer(s.id == letter_ ? 1 : 0); }

  MathOutcome<Expr> rule(const Expr&, const expr::Negate& n) {
    auto inner = derive(*n.value);
    if (!inner) return inner;
    return calculus_make_negation(std::move(*inner));
  }

  MathOutcome<Expr> rule(const Expr&, const expr::Add& a) {
    std::vector<Expr> terms;
    terms.reserve(a.terms.size());
    for (const Expr& term : a.terms) {
      // The slip copies a letter-free term instead of dropping it: x² + 5 becomes 2·x + 5. Such a
      // term never reaches derive, so it is neither charged nor refused.
      if (is(RuleVariant::ConstantKept) && !involves_letter(term, letter_)) {
        terms.push_back(term);
        continue;
      }
      auto d = derive(term);
      if (!d) return d;
      terms.push_back(std::move(*d));
    }
    return calculus_make_sum(std::move(terms));
  }

  MathOutcome<Expr> rule(const Expr&, const expr::Multiply& m) {
    // The slip needs at least two factors with the letter; otherwise the correct rule below
    // applies and 3·x still gives 3. For x²·(x + 1)·3 the factors become 2·x, 1 and 3, and the
    // product folds to 2·x·3.
    if (is(RuleVariant::ProductOfDerivatives) && count_factors_mentioning(m.factors, letter_) > 1) {
      std::vector<Expr> factors;
      factors.reserve(m.factors.size());
      for (const Expr& factor : m.factors) {
        if (!involves_letter(factor, letter_)) {
          factors.push_back(factor);
          continue;
        }
        auto d = derive(factor);
        if (!d) return d;
        factors.push_back(std::move(*d));
      }
      return calculus_make_product(std::move(factors));
    }
    std::vector<Expr> terms;
    for (std::size_t j = 0; j < m.factors.size(); ++j) {
      // Letter-free factors are derived too, so that a factor such as |a| is refused rather than
      // passed over. For x²·w by x, the first pass gives 2·x·w and the second is skipped because w
      // gives 0.
      auto d = derive(m.factors[j]);
      if (!d) return d;
      if (is_exact_zero(*d)) continue;
      std::vector<Expr> factors;
      factors.reserve(m.factors.size());
      for (std::size_t i = 0; i < m.factors.size(); ++i) {
        factors.push_back(i == j ? std::move(*d) : m.factors[i]);
      }
      terms.push_back(calculus_make_product(std::move(factors)));
    }
    return calculus_make_sum(std::move(terms));
  }

  // For x/(x + 1) both derivatives are 1, so p is x + 1, r is x, and the correct numerator is x +
  // 1 + -x over (x + 1)². The two slips change only how p and r are combined; the squared
  // denominator stays.
  MathOutcome<Expr> rule(const Expr&, const expr::Divide& q) {
    const Expr& u = *q.numerator;
    const Expr& v = *q.denominator;
    auto du = derive(u);
    if (!du) return du;
    auto dv = derive(v);
    if (!dv) return dv;
    // A constant denominator just divides, so x²/3 gives 2·x/3 without a square. This comes before
    // the variants are read, so the quotient slips have no effect here, and it must come before dv
    // is moved from.
    if (is_exact_zero(*dv)) return calculus_make_quotient(std::move(*du), v);
    Expr p = calculus_make_product({std::move(*du), v});
    Expr r = calculus_make_product({u, std::move(*dv)});
    Expr numerator;
    if (is(RuleVariant::QuotientRuleSwapped)) {
      numerator = calculus_make_sum({std::move(r), calculus_make_negation(std::move(p))});
    } else if (is(RuleVariant::QuotientRulePlus)) {
      numerator = calculus_make_sum({std::move(p), std::move(r)});
    } else {
      numerator = calculus_make_sum({std::move(p), calculus_make_negation(std::move(r))});
    }
    return calculus_make_quotient(std::move(numerator), calculus_make_square(v));
  }

  MathOutcome<Expr> rule(const Expr& node, const expr::IntegerPower& power) {
    const Expr& u = *power.base;
    const std::int64_t n = power.exponent;
    // The exponents 1 and 2 are lowered to 1 and u directly, so no node u⁰ or u¹ is built. The
    // subtraction runs in 64 bits, where the smallest 32-bit exponent cannot overflow. An exponent
    // of 0 still gives 0 under the correct rule, because the factor n zeroes the product.
    Expr lowered = n == 1 ? make_integer(1) : n == 2 ? u : integer_power_node(u, n - 1);
    auto du = derive(u);
    if (!du) return du;
    if (is(RuleVariant::PowerExponentKept)) return calculus_make_product({make_integer(n), node, std::move(*du)});
    if (is(RuleVariant::PowerCoefficientLost)) return calculus_make_product({std::move(lowered), std::move(*du)});
    // A bare letter has the inner derivative 1, so there is no factor to lose and the correct rule
    // runs. For (2·x + 1)³ the slip gives 3·(2·x + 1)² without the 2.
    if (is(RuleVariant::ChainFactorLost) && !u.is<expr::Symbol>()) {
      return calculus_make_product({make_integer(n), std::move(lowered)});
    }
    return calculus_make_product({make_integer(n), std::move(lowered), std::move(*du)});
  }

  // Uses (√u)′ = u′/(2·√u) with the root node itself in the denominator. Roots and general powers
  // do not read the variant, though a slip can still act inside their operands.
  MathOutcome<Expr> rule(const Expr& node, const expr::Root& root) {
    auto du = derive(*root.radicand);
    if (!du) return du;
    return calculus_make_quotient(std::move(*du), calculus_make_product({make_integer(2), node}));
  }

  MathOutcome<Expr> rule(const Expr& node, const expr::NthRoot& root) {
    auto du = derive(*root.radicand);
    if (!du) return du;
    const std::int64_t n = root.index;
    // From u′/(n·ⁿ√uⁿ⁻¹): a cube root gives u′ over 3 times the square of the same root.
    return calculus_make_quotient(std::move(*du),
                                  calculus_make_product({make_integer(n), integer_power_node(node, n - 1)}));
  }

  MathOutcome<Expr> rule(const Expr& node, const expr::Power& power) {
    const Expr& u = *power.base;
    const Expr& v = *power.exponent;
    auto du = derive(u);
    if (!du) return du;
    auto dv = derive(v);
    if (!dv) return dv;
    // Three cases by which part varies. With a constant exponent, xᵃ gives a·x^(a + -1), the
    // exponent being left as a sum. With a constant base, aˣ gives aˣ·ln a. With both varying, xˣ
    // gives xˣ·(ln x + x/x), where x/x is left for simplification. The zero tests come first
    // because the last case moves du and dv.
    if (is_exact_zero(*dv)) {
      Expr lowered = expr::Power{u, calculus_make_sum({v, make_integer(-1)})};
      return calculus_make_product({v, std::move(lowered), std::move(*du)});
    }
    if (is_exact_zero(*du)) return calculus_make_product({node, calculus_make_real_call("ln", u), std::move(*dv)});
    Expr log_part = calculus_make_product({std::move(*dv), calculus_make_real_call("ln", u)});
    Expr base_part = calculus_make_quotient(calculus_make_product({v, std::move(*du)}), u);
    return calculus_make_product({node, calculus_make_sum({std::move(log_part), std::move(base_part)})});
  }

  MathOutcome<Expr> rule(const Expr& node, const expr::Real& real) {
    auto du = derive(*real.argument);
    if (!du) return du;
    // The argument is derived first, so its failure is reported before an unknown function name
    // is. For sen(x²) the outer part is cos(x²) and the result cos(x²)·2·x; the lost-chain slip
    // stops at cos(x²).
    auto outer = outer_derivative(real.function, node, *real.argument);
    if (!outer) return std::unexpected(derivative_unavailable_error());
    if (is(RuleVariant::ChainFactorLost) && !real.argument->is<expr::Symbol>()) return std::move(*outer);
    return calculus_make_product({std::move(*outer), std::move(*du)});
  }

  // Definitions and inner derivatives are resolved before the rules run.
  MathOutcome<Expr> rule(const Expr&, const expr::Call&) {
    return std::unexpected(function_definition_needed_error());
  }
  MathOutcome<Expr> rule(const Expr&, const expr::Derivative&) {
    return std::unexpected(function_definition_needed_error());
  }

  // Common divisors, factorials and counts reach their rules only when they involve the letter,
  // since derive has already answered 0 for the others.
  MathOutcome<Expr> rule(const Expr&, const expr::Common&) { return std::unexpected(derivative_unavailable_error()); }
  MathOutcome<Expr> rule(const Expr&, const expr::Absolute&) {
    return std::unexpected(derivative_unavailable_error());
  }
  MathOutcome<Expr> rule(const Expr&, const expr::Trig&) { return std::unexpected(derivative_unavailable_error()); }
  MathOutcome<Expr> rule(const Expr&, const expr::Factorial&) {
    return std::unexpected(derivative_unavailable_error());
  }
  MathOutcome<Expr> rule(const Expr&, const expr::Count&) { return std::unexpected(derivative_unavailable_error()); }

  std::string_view letter_;
  RuleVariant variant_;
  ComputationBudget& budget_;
};

}  // namespace

MathError derivative_unavailable_error() {
  return math_error_with_code("derivative_unavailable",
                              "Kelvra takes this derivative in a later version: |x|, an angle in degrees, or more "
                              "than the third.");
}

MathError function_definition_needed_error() {
  return math_error_with_code("needs_context", "Write the function's definition above it: f(x) = …");
}

// Turns {2·x, 0, a + b} into one sum of 2·x, a and b. Terms spliced in from an inner sum are not
// tested for zero again, and numbers are not added together. No terms left gives 0, and a single
// one comes back bare, so no sum of fewer than two kept terms is built.
Expr calculus_make_sum(std::vector<Expr> terms) {
  std::vector<Expr> kept;
  kept.reserve(terms.size());
  for (Expr& term : terms) {
    if (is_exact_zero(term)) continue;
    if (auto* add = term.as<expr::Add>()) {
      for (Expr& inner : add->terms) kept.push_back(std::move(inner));
      continue;
    }
    kept.push_back(std::move(term));
  }
  if (kept.empty()) return make_integer(0);
  if (kept.size() == 1) return std::move(kept.front());
  return expr::Add{std::move(kept)};
}

Expr calculus_make_product(std::vector<Expr> factors) {
  std::vector<Expr> kept;
  kept.reserve(factors.size());
  for (Expr& factor : factors) {
    // One zero decides the whole product, whatever the other factors are. Numbers are not
    // multiplied out: {3, 2, x} stays 3·2·x until simplification.
    if (is_exact_zero(factor)) return make_integer(0);
    if (is_exact_one(factor)) continue;
    if (auto* multiply = factor.as<expr::Multiply>()) {
      for (Expr& inner : multiply->factors) kept.push_back(std::move(inner));
      continue;
    }
    kept.push_back(std::move(factor));
  }
  if (kept.empty()) return make_integer(1);
  if (kept.size() == 1) return std::move(kept.front());
  return expr::Multiply{std::move(kept)};
}

Expr calculus_make_quotient(Expr numerator, Expr denominator) {
  // Both cases return the numerator: 0 over anything is taken as 0, without a look at the
  // denominator, and a denominator of 1 disappears. Equal numerator and denominator are not
  // cancelled.
  if (is_exact_zero(numerator) || is_exact_one(denominator)) return numerator;
  return expr::Divide{std::move(numerator), std::move(denominator)};
}

Expr calculus_make_negation(Expr x) {
  if (is_exact_zero(x)) return x;
  if (auto* negate = x.as<expr::Negate>()) {
    // The inner value belongs to x, so it is moved into a local before x goes away.
    Expr inner = std::move(*negate->value);
    return inner;
  }
  return expr::Negate{std::move(x)};
}

Expr calculus_make_square(Expr x) { return expr::IntegerPower{std::move(x), 2}; }

Expr calculus_make_real_call(std::string_view name, const Expr& argument) {
  return expr::Real{std::string(name), argument};
}

// The result is as the rules built it, not simplified, so the shape left by a slip is still
// visible to the caller.
MathOutcome<Expr> differentiate_expr(const Expr& expression, std::string_view letter, RuleVariant variant,
                                     ComputationBudget& budget) {
  return Differentiator(letter, variant, budget).derive(expression);
}

Expr simplify_derivative(const Expr& expression, ComputationBudget& budget) {
  // A failure here is not passed on: the derivative is already valid as it stands, so the
  // unsimplified tree is returned instead.
  auto form = expr_to_rational_form(expression, budget);
  // Surds would come back as pseudo-variables in the normal form; the
  // derivative as built reads better than that.
  if (!form || symbols_include_surd(form->numerator) || symbols_include_surd(form->denominator)) return expression;
  Expr numerator = polynomial_to_expr(form->numerator);
  const auto denominator = polynomial_constant_value(form->denominator);
  // Only a denominator of exactly 1 is dropped; another constant stays as a written quotient.
  if (denominator && rational_is_one(*denominator)) return numerator;
  return calculus_make_quotient(std::move(numerator), polynomial_to_expr(form->denominator));
}

MathOutcome<Expr> differentiate_to_order(const Expr& expression, std::string_view letter, std::uint8_t order,
                                         ComputationBudget& budget) {
  // Order 0 is refused as well, so the loop always runs at least once and a caller must handle
  // total differentials elsewhere.
  if (order < 1 || order > kMaxDerivativeOrder) return std::unexpected(derivative_unavailable_error());
  Expr current = expression;
  for (std::uint8_t step = 0; step < order; ++step) {
    auto derivative = differentiate_expr(current, letter, RuleVariant::Correct, budget);
    if (!derivative) return derivative;
    // Simplifying between steps gives the next one a collected tree to walk: x³ goes to 3·x², then
    // 6·x, then 6. If a step fails, its error is returned and the lower orders already found are
    // discarded.
    current = simplify_derivative(*derivative, budget);
  }
  return current;
}

}  // namespace kelvra::core
