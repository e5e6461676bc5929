#include "core/weigh.h"

#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/budget.h"
#include "core/exact_values.h"

namespace kelvra::core {

namespace {

MathError refusal(std::string_view code, std::string_view message) {
  return math_error_with_code(code, message);
}

MathError trig_without_value_error() {
  return refusal(kCodeNeedsContext,
                 "A function of an angle that is not 0°, 30°, 45°, 60° or 90° is worth only "
                 "itself.");
}

MathError zero_division_undefined_error() {
  return refusal(kCodeUndefinedExpression, "Division by zero is undefined.");
}

// Read off the numerator's sign; comparing with rational_zero() would build
// a fresh value on every term of every product.
bool depends_on_target(const TargetPolynomial& polynomial) {
  // Ascending order: the last power is the highest.
  return !polynomial.terms.empty() && polynomial.terms.rbegin()->first != 0;
}

BoundedRational constant_term(const TargetPolynomial& polynomial) {
  const auto found = polynomial.terms.find(0);
  return found == polynomial.terms.end() ? rational_zero() : found->second;
}

TargetPolynomial polynomial_one() { return target_polynomial_from_constant(rational_one()); }

// Adds `amount` to the coefficient of `power` in place, keeping the
// invariants: a sum of zero removes the entry, and a new power beyond the
// term limit is refused.
MathOutcome<void> add_to_term(TargetPolynomial& polynomial, std::uint32_t power,
                              const BoundedRational& amount) {
  const auto found = polynomial.terms.find(power);
  if (found == polynomial.terms.end()) {
    if (rational_is_zero(amount)) return {};
    if (polynomial.terms.size() >= kTargetPolynomialTermLimit) {
      return std::unexpected(work_limit_error());
    }
    polynomial.terms.emplace_hint(found, power, amount);
    return {};
  }
  MathOutcome<BoundedRational> sum = rational_add(found->second, amount);
  if (!sum) return std::unexpected(std::move(sum.error()));
  if (rational_is_zero(*sum)) {
    polynomial.terms.erase(found);
  } else {
    found->second = std::move(*sum);
  }
  return {};
}

// b^e by repeated squaring, e ≥ 0 and not the zero-to-the-zero case.
MathOutcome<TargetPolynomial> power_by_squaring(TargetPolynomial base, std::uint64_t exponent,
                                                std::uint64_t& counter) {
  TargetPolynomial result = polynomial_one();
  while (exponent > 0) {
    if ((exponent & 1) != 0) {
      MathOutcome<TargetPolynomial> product = target_polynomial_multiply(result, base, counter);
      if (!product) return product;
      result = std::move(*product);
    }
    exponent >>= 1;
    if (exponent > 0) {
      MathOutcome<TargetPolynomial> square = target_polynomial_multiply(base, base, counter);
      if (!square) return square;
      base = std::move(*square);
    }
  }
  return result;
}

// One weighing: the target, context and counter shared by every node.
class Weigher {
 public:
  Weigher(std::string_view target, const ScalarContext& context, std::uint64_t& counter)
      : target_(target), context_(context), counter_(counter) {}

  MathOutcome<TargetPolynomial> weigh(const Expr& node) {
    // Charged before the node is looked at, so a tree that is too large
    // fails on its count whatever the node would have done.
    if (auto charged = charge_work(counter_, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    return std::visit([this](const auto& variant) { return weigh_variant(variant); },
                      node.variant());
  }

 private:
  using Outcome = MathOutcome<TargetPolynomial>;

  Outcome weigh_variant(const expr::Rational& node) {
    return target_polynomial_from_constant(node.value);
  }

  Outcome weigh_variant(const expr::Symbol& node) {
    // The target comes first: a context value for the target itself is
    // ignored.
    if (!target_.empty() && node.id == target_) {
      TargetPolynomial x;
      x.terms.emplace(1, rational_one());
      return x;
    }
    if (const auto found = context_.find(node.id); found != context_.end()) {
      return target_polynomial_from_constant(found->second);
    }
    return std::unexpected(report_missing_symbol_value(node.id));
  }

  Outcome weigh_variant(const expr::Negate& node) {
    Outcome value = weigh(*node.value);
    if (!value) return value;
    for (auto& [power, coefficient] : value->terms) {
      coefficient = rational_negate(coefficient);
    }
    return value;
  }

  Outcome weigh_variant(const expr::Add& node) {
    TargetPolynomial sum;
    for (const Expr& term : node.terms) {
      Outcome weighed = weigh(term);
      if (!weighed) return weighed;
      Outcome next = target_polynomial_add_into(std::move(sum), *weighed, counter_);
      if (!next) return next;
      sum = std::move(*next);
    }
    return sum;
  }

  Outcome weigh_variant(const expr::Multiply& node) {
    TargetPolynomial product = polynomial_one();
    for (const Expr& factor : node.factors) {
      Outcome weighed = weigh(factor);
      if (!weighed) return weighed;
      Outcome next = target_polynomial_multiply(product, *weighed, counter_);
      if (!next) return next;
      product = std::move(*next);
    }
    return product;
  }

  Outcome weigh_variant(const expr::Divide& node) {
    Outcome denominator = weigh(*node.denominator);
    if (!denominator) return denominator;
    if (depends_on_target(*denominator)) {
      return std::unexpected(refusal(kCodeVariableDenominator,
                                     "This operation requires a denominator independent of the "
                                     "target; its nonzero condition is retained."));
    }
    const BoundedRational divisor = constant_term(*denominator);
    Outcome numerator = weigh(*node.numerator);
    if (!numerator) return numerator;
    if (numerator->terms.empty() && rational_is_zero(divisor)) {
      return std::unexpected(zero_division_undefined_error());
    }
    for (auto& [power, coefficient] : numerator->terms) {
      MathOutcome<BoundedRational> quotient = rational_divide(coefficient, divisor);
      if (!quotient) return std::unexpected(std::move(quotient.error()));
      coefficient = std::move(*quotient);
    }
    return numerator;
  }

  Outcome weigh_variant(const expr::IntegerPower& node) {
    Outcome base = weigh(*node.base);
    if (!base) return base;
    // Widened first: negating the smallest 32-bit exponent overflows 32 bits.
    std::int64_t exponent = node.exponent;
    if (exponent < 0) {
      if (depends_on_target(*base)) {
        return std::unexpected(refusal(kCodeVariableDenominator,
                                       "Negative target powers require a later rational-function "
                                       "operation."));
      }
      MathOutcome<BoundedRational> inverse = rational_divide(rational_one(), constant_term(*base));
      if (!inverse) return std::unexpected(std::move(inverse.error()));
      *base = target_polynomial_from_constant(std::move(*inverse));
      exponent = -exponent;
    }
    if (exponent == 0 && base->terms.empty()) {
      return std::unexpected(
          refusal(kCodeUndefinedExpression, "Zero to the zero power is unresolved."));
    }
    return power_by_squaring(std::move(*base), static_cast<std::uint64_t>(exponent), counter_);
  }

  Outcome weigh_variant(const expr::Call&) {
    return std::unexpected(
        refusal(kCodeDependentDefinition, "Function calls require the connected-definition profile."));
  }

  Outcome weigh_variant(const expr::Root&) {
    return std::unexpected(
        refusal(kCodeRootUnavailable, "Square roots are calculated by the rational forms."));
  }

  Outcome weigh_variant(const expr::Common& node) {
    std::vector<BoundedRational> values;
    values.reserve(node.of.size());
    for (const Expr& operand : node.of) {
      Outcome weighed = weigh(operand);
      if (!weighed) return weighed;
      if (depends_on_target(*weighed)) return std::unexpected(report_common_not_whole());
      values.push_back(constant_term(*weighed));
    }
    MathOutcome<BoundedRational> common = compute_common_of_whole_numbers(node.greatest, values);
    if (!common) return std::unexpected(std::move(common.error()));
    return target_polynomial_from_constant(std::move(*common));
  }

  Outcome weigh_variant(const expr::Absolute& node) {
    Outcome value = weigh(*node.value);
    if (!value) return value;
    if (depends_on_target(*value)) {
      return std::unexpected(refusal(kCodeAbsoluteUnavailable,
                                     "An absolute value of the unknown is weighed by the rational "
                                     "forms."));
    }
    return target_polynomial_from_constant(rational_abs(constant_term(*value)));
  }

  Outcome weigh_variant(const expr::Trig& node) {
    // The angle is folded, not weighed: only a written constant angle has a
    // value known by heart.
    std::optional<BoundedRational> angle = expr_rational_value(*node.angle);
    if (!angle) return std::unexpected(trig_without_value_error());
    TrigExactValue exact = trig_exact_value(node.function, *angle);
    if (std::holds_alternative<TrigUndefinedValue>(exact)) {
      return std::unexpected(
          refusal(kCodeUndefinedExpression, "The tangent of 90° is not a number."));
    }
    const Expr* value = std::get_if<Expr>(&exact);
    if (value == nullptr) return std::unexpected(trig_without_value_error());
    // A value holding a square root is refused by the Root node in turn.
    return weigh(*value);
  }

  Outcome weigh_variant(const expr::Constant&) { return real_value_refusal(); }
  Outcome weigh_variant(const expr::Real&) { return real_value_refusal(); }
  Outcome weigh_variant(const expr::Power&) { return real_value_refusal(); }
  Outcome weigh_variant(const expr::NthRoot&) { return real_value_refusal(); }

  Outcome weigh_variant(const expr::Derivative&) {
    return std::unexpected(
        refusal(kCodeNeedsContext, "A derivative is computed before its line is compared."));
  }

  Outcome weigh_variant(const expr::Factorial& node) {
    Outcome value = weigh(*node.value);
    if (!value) return value;
    if (depends_on_target(*value)) return std::unexpected(report_count_not_whole());
    return count_as_constant(
        compute_count_of_whole_numbers("fact", constant_term(*value), std::nullopt));
  }

  Outcome weigh_variant(const expr::Count& node) {
    Outcome n = weigh(*node.n);
    if (!n) return n;
    Outcome k = weigh(*node.k);
    if (!k) return k;
    if (depends_on_target(*n) || depends_on_target(*k)) {
      return std::unexpected(report_count_not_whole());
    }
    return count_as_constant(
        compute_count_of_whole_numbers(node.which, constant_term(*n), constant_term(*k)));
  }

  static Outcome real_value_refusal() {
    return std::unexpected(refusal(kCodeRealValue,
                                   "This line is worth a real number, compared to within 10⁻⁹ of "
                                   "its size."));
  }

  // Counts may be far past the 256-bit bound (1000!); a coefficient may not,
  // so an oversized count is refused here with the bound's own sentence.
  static Outcome count_as_constant(MathOutcome<mpz_class> count) {
    if (!count) return std::unexpected(std::move(count.error()));
    MathOutcome<BoundedRational> value = whole_count_to_rational(*count);
    if (!value) return std::unexpected(std::move(value.error()));
    return target_polynomial_from_constant(std::move(*value));
  }

  std::string_view target_;
  const ScalarContext& context_;
  std::uint64_t& counter_;
};

}  // namespace

MathOutcome<void> charge_work(std::uint64_t& counter, std::uint64_t amount) {
  std::uint64_t next = 0;
  if (__builtin_add_overflow(counter, amount, &next) || next > kExpansionLimit) {
    return std::unexpected(work_limit_error());
  }
  counter = next;
  return {};
}

MathError report_missing_symbol_value(std::string_view id) {
  std::string message = "Supply a value for ";
  message += symbol_display_name(id);
  message += " or choose it as the target.";
  return math_error_with_code(kCodeNeedsContext, message);
}

TargetPolynomial target_polynomial_from_constant(BoundedRational value) {
  TargetPolynomial polynomial;
  if (!rational_is_zero(value)) {
    polynomial.terms.emplace(0, std::move(value));
  }
  return polynomial;
}

MathOutcome<TargetPolynomial> target_polynomial_add_into(TargetPolynomial accumulator,
                                                         const TargetPolynomial& addend,
                                                         std::uint64_t& counter) {
  for (const auto& [power, coefficient] : addend.terms) {
    if (auto charged = charge_work(counter, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    if (auto added = add_to_term(accumulator, power, coefficient); !added) {
      return std::unexpected(std::move(added.error()));
    }
  }
  return accumulator;
}

MathOutcome<TargetPolynomial> target_polynomial_multiply(const TargetPolynomial& a,
                                                         const TargetPolynomial& b,
                                                         std::uint64_t& counter) {
  std::uint64_t pairs = 0;
  if (__builtin_mul_overflow(static_cast<std::uint64_t>(a.terms.size()),
                             static_cast<std::uint64_t>(b.terms.size()), &pairs)) {
    return std::unexpected(work_limit_error());
  }
  if (auto charged = charge_work(counter, pairs); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  TargetPolynomial product;
  for (const auto& [p, x] : a.terms) {
    for (const auto& [q, y] : b.terms) {
      std::uint32_t power = 0;
      if (__builtin_add_overflow(p, q, &power)) {
        return std::unexpected(work_limit_error());
      }
      MathOutcome<BoundedRational> term = rational_multiply(x, y);
      if (!term) return std::unexpected(std::move(term.error()));
      if (auto added = add_to_term(product, power, *term); !added) {
        return std::unexpected(std::move(added.error()));
      }
    }
  }
  return product;
}

MathOutcome<BoundedRational> target_polynomial_value_at(const TargetPolynomial& polynomial,
                                                        const BoundedRational& value,
                                                        std::uint64_t& counter) {
  BoundedRational accumulator = rational_zero();
  for (const auto& [power, coefficient] : polynomial.terms) {
    BoundedRational raised = rational_one();
    BoundedRational base = value;
    std::uint32_t exponent = power;
    while (exponent > 0) {
      if ((exponent & 1) != 0) {
        if (auto charged = charge_work(counter, 1); !charged) {
          return std::unexpected(std::move(charged.error()));
        }
        MathOutcome<BoundedRational> product = rational_multiply(raised, base);
        if (!product) return product;
        raised = std::move(*product);
      }
      exponent >>= 1;
      if (exponent > 0) {
        if (auto charged = charge_work(counter, 1); !charged) {
          return std::unexpected(std::move(charged.error()));
        }
        MathOutcome<BoundedRational> square = rational_multiply(base, base);
        if (!square) return square;
        base = std::move(*square);
      }
    }
    // One unit for the term's product and one for its sum.
    constexpr std::uint64_t kTermCharge = 2;
    if (auto charged = charge_work(counter, kTermCharge); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    MathOutcome<BoundedRational> term = rational_multiply(coefficient, raised);
    if (!term) return term;
    MathOutcome<BoundedRational> sum = rational_add(accumulator, *term);
    if (!sum) return sum;
    accumulator = std::move(*sum);
  }
  return accumulator;
}

MathOutcome<TargetPolynomial> scalar_weigh_expression(const Expr& expression,
                                                      std::string_view target,
                                                      const ScalarContext& context,
                                                      std::uint64_t& counter) {
  return Weigher(target, context, counter).weigh(expression);
}

MathOutcome<BoundedRational> evaluate_expr_exactly(const Expr& expression) {
  std::uint64_t counter = 0;
  const ScalarContext no_values;
  MathOutcome<TargetPolynomial> weighed = scalar_weigh_expression(expression, "", no_values, counter);
  if (!weighed) return std::unexpected(std::move(weighed.error()));
  return constant_term(*weighed);
}

MathOutcome<QuadraticCoefficients> scalar_quadratic_coefficients(const Expr& expression,
                                                                 std::string_view target,
                                                                 const ScalarContext& context) {
  std::uint64_t counter = 0;
  MathOutcome<TargetPolynomial> weighed =
      scalar_weigh_expression(expression, target, context, counter);
  if (!weighed) return std::unexpected(std::move(weighed.error()));
  constexpr std::uint32_t kHighestPower = 2;
  if (!weighed->terms.empty() && weighed->terms.rbegin()->first > kHighestPower) {
    return std::unexpected(refusal(kCodeDegreeUnavailable,
                                   "Polynomial calculation currently supports degree at most "
                                   "two."));
  }
  QuadraticCoefficients coefficients;
  for (auto& [power, coefficient] : weighed->terms) {
    switch (power) {
      case 2:
        coefficients.a = std::move(coefficient);
        break;
      case 1:
        coefficients.b = std::move(coefficient);
        break;
      default:
        coefficients.c = std::move(coefficient);
        break;
    }
  }
  return coefficients;
}

}  // namespace kelvra::core
