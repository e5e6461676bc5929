/*
 * Turns constant expression trees into doubles and finds the places where such a tree has no real
 * value. Evaluation is a mutual recursion: one function computes a node from its parts, the other
 * checks the result for range, so a part that fails leaves the node above it without a value.
 * Domain checks need the sign of a part and ask exact rational arithmetic first, falling back on
 * floating point only when the value is clear of zero. The same budget is passed through every
 * exact conversion on the way.
 */
#include "core/rational_forms/approximate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {
namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
// Odd denominators tried when an exponent has no exact value: enough for any
// root a student writes, with a tolerance that floating point can honour.
constexpr std::int64_t kLargestSearchedDenominator = 97;
// The next odd number after the searched range, tried once when the search finds nothing. It must
// stay odd, since real_power takes the sign from a fraction of odd denominator.
constexpr std::int64_t kLastResortDenominator = 99;

// The one place where poles and undefined results are dropped: the evaluation divides and calls
// the math library unguarded, so 1/0 arrives here as infinity and 0/0 as NaN. A value exactly at
// the limit is refused too.
std::optional<double> kept(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= kApproximationMagnitudeLimit) return std::nullopt;
  return value;
}

// A failed conversion and a form that is not constant both come back empty, so callers can read an
// empty result only as "not known exactly", never as zero.
std::optional<BoundedRational> exact_constant(const Expr& node, ComputationBudget& budget) {
  auto form = expr_to_rational_form(node, budget);
  if (!form) return std::nullopt;
  auto value = rational_form_constant_value(*form);
  if (!value) return std::nullopt;
  return *value;
}

// An exponent that is a fraction of even denominator: a power by it is an
// even root.
bool even_denominator(const std::optional<BoundedRational>& exponent) {
  // Relies on lowest terms: 2/6 is held as 1/3 and is odd, 2/4 as 1/2 and is even. Whole numbers
  // have denominator 1, and an unknown exponent counts as not even.
  return exponent && mpz_even_p(exponent->denominator().get_mpz_t()) != 0;
}

// Arguments are in radians, unlike the angle of a Trig node. Nothing is checked here: ln of -1
// gives NaN and ln of 0 gives minus infinity, which the callers discard.
std::optional<double> real_function(std::string_view name, double x) {
  if (name == "tg") return std::tan(x);
  if (name == "ln") return std::log(x);
  if (name == "sen") return std::sin(x);
  if (name == "cos") return std::cos(x);
  if (name == "sec") return 1.0 / std::cos(x);
  if (name == "log") return std::log10(x);
  if (name == "exp") return std::exp(x);
  if (name == "cotg") return 1.0 / std::tan(x);
  if (name == "cosec") return 1.0 / std::sin(x);
  if (name == "arctg") return std::atan(x);
  if (name == "arcsen") return std::asin(x);
  if (name == "arccos") return std::acos(x);
  return std::nullopt;
}

std::optional<double> value_of(const Expr& node, ComputationBudget& budget);

// Values this close to zero are no sure sign of a part's value: only an
// exact value decides there.
constexpr double kDomainSignMargin = 1e-9;

// The value under an even root: a radicand no surer of its sign than that
// (e^(ln 6) − 6, a little below zero in floating point) is zero there, as
// the domain check takes it; one surely below zero has no root.
std::optional<double> even_radicand(std::optional<double> radicand) {
  // With the margin of 1e-9, -1e-12 becomes 0 while -0.5 gives no value.
  if (!radicand || *radicand >= 0) return radicand;
  if (*radicand >= -kDomainSignMargin) return 0.0;
  return std::nullopt;
}

// The parts are read through value_of and so are range-checked, but this node's own result is not:
// it may be infinite, NaN or past the limit, and each caller must test it.
std::optional<double> unkept_value_of(const Expr& node, ComputationBudget& budget) {
  if (const auto* number = node.as<expr::Rational>()) return rational_to_f64(number->value);
  if (node.is<expr::Symbol>() || node.is<expr::Call>() || node.is<expr::Derivative>()) return std::nullopt;
  if (const auto* negate = node.as<expr::Negate>()) {
    auto v = value_of(*negate->value, budget);
    if (!v) return v;
    return -*v;
  }
  if (const auto* sum = node.as<expr::Add>()) {
    // Only the finished total is checked, not the running one: 9e11 + 9e11 - 9e11 as three terms
    // of one sum passes, while 9e11 + 9e11 as a part of its own is refused.
    double total = 0;
    for (const Expr& term : sum->terms) {
      auto v = value_of(term, budget);
      if (!v) return v;
      total += *v;
    }
    return total;
  }
  if (const auto* product = node.as<expr::Multiply>()) {
    double total = 1;
    for (const Expr& factor : product->factors) {
      auto v = value_of(factor, budget);
      if (!v) return v;
      total *= *v;
    }
    return total;
  }
  if (const auto* divide = node.as<expr::Divide>()) {
    auto n = value_of(*divide->numerator, budget);
    auto d = value_of(*divide->denominator, budget);
    if (!n || !d) return std::nullopt;
    return *n / *d;
  }
  if (const auto* power = node.as<expr::IntegerPower>()) {
    auto base = value_of(*power->base, budget);
    if (!base) return base;
    // std::pow gives 1 for exponent 0 whatever the base, so 0^0 evaluates to 1 here; 0^(-1) gives
    // infinity.
    return std::pow(*base, static_cast<double>(power->exponent));
  }
  if (const auto* root = node.as<expr::Root>()) {
    auto v = even_radicand(value_of(*root->radicand, budget));
    if (!v) return v;
    return std::sqrt(*v);
  }
  if (node.is<expr::Common>() || node.is<expr::Factorial>() || node.is<expr::Count>()) {
    auto exact = exact_constant(node, budget);
    if (!exact) return std::nullopt;
    return rational_to_f64(*exact);
  }
  if (const auto* absolute = node.as<expr::Absolute>()) {
    auto v = value_of(*absolute->value, budget);
    if (!v) return v;
    return std::fabs(*v);
  }
  if (const auto* trig = node.as<expr::Trig>()) {
    auto angle = value_of(*trig->angle, budget);
    if (!angle) return angle;
    // The angle is in degrees. For 90 the rounded radians make the tangent about 1.6e16 rather
    // than infinite, so it is the magnitude limit, not the finiteness test, that refuses it.
    const double radians = *angle * kDegreesToRadians;
    if (trig->function == "sen") return std::sin(radians);
    if (trig->function == "cos") return std::cos(radians);
    return std::tan(radians);
  }
  if (const auto* constant = node.as<expr::Constant>()) {
    return constant->name == "pi" ? std::numbers::pi : std::numbers::e;
  }
  if (const auto* real = node.as<expr::Real>()) {
    auto argument = value_of(*real->argument, budget);
    if (!argument) return argument;
    return real_function(real->function, *argument);
  }
  if (const auto* power = node.as<expr::Power>()) {
    auto base = value_of(*power->base, budget);
    auto exponent = value_of(*power->exponent, budget);
    if (!base || !exponent) return std::nullopt;
    // The exact exponent goes along because the double for 1/3 no longer shows that its
    // denominator is odd, which decides the sign for a negative base.
    return real_power(*base, *exponent, exact_constant(*power->exponent, budget));
  }
  if (const auto* root = node.as<expr::NthRoot>()) {
    auto v = value_of(*root->radicand, budget);
    if (!v) return v;
    const double index = static_cast<double>(root->index);
    // std::pow gives NaN for a negative base with a fractional exponent, so the root is taken of
    // the magnitude and negated: the cube root of -8 is -(8^(1/3)) = -2. This must precede
    // even_radicand, which would refuse -8.
    if (*v < 0 && root->index % 2 == 1) return -std::pow(-*v, 1.0 / index);
    v = even_radicand(v);
    if (!v) return v;
    return std::pow(*v, 1.0 / index);
  }
  return std::nullopt;
}

// Every node's value, not only the last, must be finite and below 10^12.
std::optional<double> value_of(const Expr& node, ComputationBudget& budget) {
  auto value = unkept_value_of(node, budget);
  if (!value) return value;
  return kept(*value);
}

// -1, 0 or 1 when the sign of a constant part is sure: from its exact value,
// else from a floating-point value clear of zero.
std::optional<int> sure_sign(const Expr& node, ComputationBudget& budget) {
  // Zero is only ever reported from here; the floating-point path below answers -1, 1 or nothing.
  if (auto exact = exact_constant(node, budget)) return rational_sign(*exact);
  // The unchecked value is used because a number too large to be kept still has a sure sign.
  auto value = unkept_value_of(node, budget);
  if (!value || !std::isfinite(*value) || std::fabs(*value) <= kDomainSignMargin) return std::nullopt;
  return *value < 0 ? -1 : 1;
}

// Looks at this node alone. An unknown sign compares unequal to 0 and to -1, so doubt never counts
// as a fault.
std::optional<DomainFault> own_domain_fault(const Expr& node, ComputationBudget& budget) {
  if (const auto* divide = node.as<expr::Divide>()) {
    if (sure_sign(*divide->denominator, budget) == 0) return DomainFault::denominator;
  } else if (const auto* power = node.as<expr::IntegerPower>()) {
    if (power->exponent < 0 && sure_sign(*power->base, budget) == 0) return DomainFault::denominator;
  } else if (const auto* raised = node.as<expr::Power>()) {
    // 0^(−1/2) is 1/√0, whatever form its exponent takes.
    const std::optional<int> base_sign = sure_sign(*raised->base, budget);
    if (base_sign == 0 && sure_sign(*raised->exponent, budget) == -1) return DomainFault::denominator;
    // (−4)^(1/2) is √(−4): an even root of a negative number.
    if (base_sign == -1 && even_denominator(exact_constant(*raised->exponent, budget))) return DomainFault::radicand;
  } else if (const auto* root = node.as<expr::Root>()) {
    if (sure_sign(*root->radicand, budget) == -1) return DomainFault::radicand;
  } else if (const auto* nth = node.as<expr::NthRoot>()) {
    if (nth->index % 2 == 0 && sure_sign(*nth->radicand, budget) == -1) return DomainFault::radicand;
  } else if (const auto* real = node.as<expr::Real>()) {
    if (real->function == "ln" || real->function == "log") {
      const std::optional<int> sign = sure_sign(*real->argument, budget);
      // Zero is a fault here, though not under an even root. The sign must be known before it is
      // read.
      if (sign && *sign <= 0) return DomainFault::logarithm;
    }
  }
  return std::nullopt;
}

// Only symbols count as letters; the constants pi and e do not.
bool holds_letter(const Expr& node) {
  if (node.is<expr::Symbol>()) return true;
  for (const Expr* child : expr_children(node)) {
    if (holds_letter(*child)) return true;
  }
  return false;
}

// A whole even exponent, however it is written.
bool even_whole(const std::optional<BoundedRational>& exponent) {
  return exponent && exponent->denominator() == 1 && mpz_even_p(exponent->numerator().get_mpz_t()) != 0;
}

// A part that is never negative whatever its letters: a positive number, an
// even power, an absolute value, and products and quotients of them.
bool never_negative(const Expr& part, ComputationBudget& budget) {
  // False means "not shown", not "can be negative": x^2 + 1 is a sum and falls through to false,
  // and so does the number 0.
  if (const auto* number = part.as<expr::Rational>()) return rational_sign(number->value) > 0;
  if (const auto* power = part.as<expr::IntegerPower>()) return power->exponent % 2 == 0;
  if (const auto* power = part.as<expr::Power>()) return even_whole(exact_constant(*power->exponent, budget));
  if (part.is<expr::Absolute>()) return true;
  if (const auto* product = part.as<expr::Multiply>()) {
    return std::ranges::all_of(product->factors, [&](const Expr& factor) { return never_negative(factor, budget); });
  }
  if (const auto* quotient = part.as<expr::Divide>()) {
    return never_negative(*quotient->numerator, budget) && never_negative(*quotient->denominator, budget);
  }
  return false;
}

// The part under an even root: of √, of a root of even index, or the base
// of a power whose exponent is a fraction of even denominator.
const Expr* even_root_radicand(const Expr& node, ComputationBudget& budget) {
  if (const auto* root = node.as<expr::Root>()) return &*root->radicand;
  if (const auto* root = node.as<expr::NthRoot>()) return root->index % 2 == 0 ? &*root->radicand : nullptr;
  if (const auto* power = node.as<expr::Power>()) {
    if (even_denominator(exact_constant(*power->exponent, budget))) return &*power->base;
  }
  return nullptr;
}

bool even_root_of_even_power_in(const Expr& node, ComputationBudget& budget) {
  // Both conditions matter: the root of x^2 qualifies, the root of 9 has no letter, and the root
  // of x may be negative inside.
  if (const Expr* radicand = even_root_radicand(node, budget);
      radicand != nullptr && holds_letter(*radicand) && never_negative(*radicand, budget)) {
    return true;
  }
  for (const Expr* child : expr_children(node)) {
    if (even_root_of_even_power_in(*child, budget)) return true;
  }
  return false;
}

}  // namespace

bool holds_even_root_of_even_power(const Expr& expression, ComputationBudget& budget) {
  return even_root_of_even_power_in(expression, budget);
}

std::optional<DomainFault> constant_domain_fault(const Expr& expression, ComputationBudget& budget) {
  // Parts come first, so the innermost fault is the one reported: ln(1/0) is a denominator fault,
  // not a logarithm fault.
  for (const Expr* child : expr_children(expression)) {
    if (auto fault = constant_domain_fault(*child, budget)) return fault;
  }
  return own_domain_fault(expression, budget);
}

double real_power(double base, double exponent, const std::optional<BoundedRational>& exact_exponent) {
  // Past this line the base is negative and the exponent is not whole, where std::pow alone would
  // give NaN.
  if (base >= 0 || exponent == std::trunc(exponent)) return std::pow(base, exponent);
  std::int64_t numerator = 0;
  std::int64_t denominator = 0;
  if (exact_exponent && exact_exponent->numerator().fits_slong_p() && exact_exponent->denominator().fits_slong_p()) {
    numerator = exact_exponent->numerator().get_si();
    denominator = exact_exponent->denominator().get_si();
    // An even root of a negative base: std::pow yields NaN on purpose of the result, which
    // value_of turns into no value.
    if (denominator % 2 == 0) return std::pow(base, exponent);
  } else {
    const auto matches = [&](std::int64_t d, double bound) {
      const double scaled = exponent * static_cast<double>(d);
      return std::fabs(scaled - std::round(scaled)) < bound;
    };
    // Starts at 3 because whole exponents are already answered. The bound grows with d, so the
    // exponent itself must lie within 1e-12 of the fraction: 0.6 fails at 3 (1.8) and matches at 5
    // (3.0), while 0.5 matches no odd d.
    for (std::int64_t d = 3; d <= kLargestSearchedDenominator && denominator == 0; d += 2) {
      if (matches(d, static_cast<double>(d) * 1e-12)) denominator = d;
    }
    if (denominator == 0 && matches(kLastResortDenominator, 9.9e-11)) denominator = kLastResortDenominator;
    if (denominator == 0) return std::pow(base, exponent);
    numerator = static_cast<std::int64_t>(std::round(exponent * static_cast<double>(denominator)));
  }
  const double magnitude = std::pow(std::fabs(base), exponent);
  // The numerator's parity sets the sign: (-8)^(1/3) is -2, (-8)^(2/3) is 4. Testing against 0
  // also covers negative odd numerators, whose remainder is -1.
  return numerator % 2 != 0 ? -magnitude : magnitude;
}

// An empty result does not tell why: a letter, a pole and a value past the limit look alike.
// constant_domain_fault names the domain cases.
std::optional<double> approximate_expr_value(const Expr& expression, ComputationBudget& budget) {
  return value_of(expression, budget);
}

}  // namespace kelvra::core
