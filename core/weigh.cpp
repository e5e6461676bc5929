/*
 * Evaluates an expression tree exactly, as a polynomial in one target symbol with bounded rational
 * coefficients. Weigher walks the tree recursively; a node's value is either such a polynomial or
 * a whole count past the bound, and sums, products, quotients and powers that take a count in
 * bound their own result. Failures travel up as unexpected values and end the walk. Nodes and
 * polynomial operations draw on one work counter through charge_work. The functions at the end run
 * a weighing and turn it into a polynomial, a constant, a zero test or quadratic coefficients.
 */
#include "core/weigh.h"

#include <gmpxx.h>

#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/budget.h"
#include "core/exact_values.h"

namespace kelvra::core {

namespace {

MathError refusal(std::string_view code, std::string_view message) {
  return math_error_with_code(code, message);
}

// Serves two cases: an angle that does not fold to a constant, and a constant angle for which no
// exact value is found.
MathError trig_without_value_error() {
  return refusal(kCodeNeedsContext,
                 "A function of an angle that is not 0°, 30°, 45°, 60° or 90° is worth only "
                 "itself.");
}

// This error and the next share one sentence and differ only in code: this one is for zero over
// zero, the next for a nonzero value over zero.
MathError zero_division_undefined_error() {
  return refusal(kCodeUndefinedExpression, "Division by zero is undefined.");
}

// The code rational_divide gives a nonzero value over zero.
MathError zero_division_invalid_error() {
  return refusal(kCodeInvalidExpression, "Division by zero is undefined.");
}

// What a node weighs to before its result has to be a polynomial: a count
// past the 256-bit bound travels on as a LargeCount.
using Weighed = std::variant<TargetPolynomial, LargeCount>;

// A count within the bound is an ordinary constant; a larger one travels on.
Weighed weighed_count(mpz_class count) {
  WholeCountValue value = whole_count_value(std::move(count));
  if (auto* bounded = std::get_if<BoundedRational>(&value)) {
    return target_polynomial_from_constant(std::move(*bounded));
  }
  return std::get<LargeCount>(std::move(value));
}

// The weighed value as a polynomial: a large count left over here is a
// result of its own, and so is refused with the bound's sentence.
MathOutcome<TargetPolynomial> as_polynomial(Weighed weighed) {
  // Reached when the whole expression is itself a count, such as a lone 1000! or its negative;
  // inside a sum or product it would already have been absorbed.
  if (auto* large = std::get_if<LargeCount>(&weighed)) {
    MathOutcome<BoundedRational> bounded = whole_count_to_rational(large->value);
    if (!bounded) return std::unexpected(std::move(bounded.error()));
    return target_polynomial_from_constant(std::move(*bounded));
  }
  return std::move(std::get<TargetPolynomial>(weighed));
}

// Read off the numerator's sign; comparing with rational_zero() would build
// a fresh value on every term of every product.
bool depends_on_target(const TargetPolynomial& polynomial) {
  // Ascending order: the last power is the highest.
  return !polynomial.terms.empty() && polynomial.terms.rbegin()->first != 0;
}

// Zero coefficients are not stored, so a missing entry for power 0 means a constant term of zero.
// Higher powers are ignored without notice; callers must rule them out first where they matter.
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
    // Adding zero to an absent power must not create an entry, because a polynomial is recognised
    // as zero by having no terms.
    if (rational_is_zero(amount)) return {};
    // The limit counts entries, so a full polynomial can still have its existing coefficients
    // changed.
    if (polynomial.terms.size() >= kTargetPolynomialTermLimit) {
      return std::unexpected(work_limit_error());
    }
    // `found` is end() here, the right hint when the new power is higher than those already
    // present.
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
  // For exponent 5, binary 101: the result takes in b, the base becomes b^2 and is skipped, then
  // b^4 is multiplied in, giving b^5. Exponent 0 returns one without any charge.
  TargetPolynomial result = polynomial_one();
  while (exponent > 0) {
    if ((exponent & 1) != 0) {
      MathOutcome<TargetPolynomial> product = target_polynomial_multiply(result, base, counter);
      if (!product) return product;
      result = std::move(*product);
    }
    exponent >>= 1;
    // No square is taken after the last bit. It would be charged, and could be refused for its
    // size, though nothing would use it.
    if (exponent > 0) {
      MathOutcome<TargetPolynomial> square = target_polynomial_multiply(base, base, counter);
      if (!square) return square;
      base = std::move(*square);
    }
  }
  return result;
}

// sum + count: one addend term, so one unit, and only the constant term
// changes.
MathOutcome<TargetPolynomial> add_large_count_into(TargetPolynomial sum, const mpz_class& count,
                                                   std::uint64_t& counter) {
  if (auto charged = charge_work(counter, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  const auto found = sum.terms.find(0);
  // The sum is formed outside the bound and checked afterwards, so a large count and a negative
  // constant of nearly the same size can still give an accepted result.
  mpq_class exact(count);
  if (found != sum.terms.end()) exact += found->second.as_mpq();
  MathOutcome<BoundedRational> value = rational_check_bound(std::move(exact));
  if (!value) return std::unexpected(std::move(value.error()));
  if (rational_is_zero(*value)) {
    if (found != sum.terms.end()) sum.terms.erase(found);
  } else if (found != sum.terms.end()) {
    // Replacing an existing constant term adds no entry, so this case comes before the test of the
    // term limit.
    found->second = std::move(*value);
  } else if (sum.terms.size() >= kTargetPolynomialTermLimit) {
    return std::unexpected(work_limit_error());
  } else {
    sum.terms.emplace(0, std::move(*value));
  }
  return sum;
}

// product · count: charged as a product with a one-term polynomial; the
// powers stay as they are and every coefficient is bounded anew.
MathOutcome<TargetPolynomial> multiply_by_large_count(const TargetPolynomial& product,
                                                      const mpz_class& count,
                                                      std::uint64_t& counter) {
  // A zero product has no terms, so multiplying it by a count costs nothing and gives zero again,
  // however large the count.
  if (auto charged = charge_work(counter, product.terms.size()); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  TargetPolynomial result;
  for (const auto& [power, coefficient] : product.terms) {
    MathOutcome<BoundedRational> value = rational_check_bound(coefficient.as_mpq() * count);
    if (!value) return std::unexpected(std::move(value.error()));
    // Powers arrive in ascending order, so end() is the right hint. Both operands are nonzero, so
    // no zero coefficient can arise and none has to be filtered out.
    result.terms.emplace_hint(result.terms.end(), power, std::move(*value));
  }
  return result;
}

// The exact constant of a value that does not depend on the target.
mpq_class exact_constant(const Weighed& value) {
  if (const auto* large = std::get_if<LargeCount>(&value)) return mpq_class(large->value);
  return constant_term(std::get<TargetPolynomial>(value)).as_mpq();
}

// numerator / denominator when either is a count past the bound: each
// quotient is worked out exactly, then bounded. Such a count is never zero,
// so a zero divisor here has a nonzero numerator, which is what
// rational_divide refuses with its own code.
MathOutcome<TargetPolynomial> divide_with_large_count(const Weighed& numerator,
                                                      const Weighed& denominator) {
  const mpq_class divisor = exact_constant(denominator);
  if (sgn(divisor) == 0) return std::unexpected(zero_division_invalid_error());
  if (std::holds_alternative<LargeCount>(numerator)) {
    // Dividing before bounding lets a quotient through when only the count is too large: 60! needs
    // 273 bits, but 60!/40! needs just 113.
    MathOutcome<BoundedRational> quotient =
        rational_check_bound(exact_constant(numerator) / divisor);
    if (!quotient) return std::unexpected(std::move(quotient.error()));
    return target_polynomial_from_constant(std::move(*quotient));
  }
  // Here the divisor is the large count. The numerator may still contain the target, so each
  // coefficient is divided and the powers stay.
  TargetPolynomial result;
  for (const auto& [power, coefficient] : std::get<TargetPolynomial>(numerator).terms) {
    MathOutcome<BoundedRational> quotient = rational_check_bound(coefficient.as_mpq() / divisor);
    if (!quotient) return std::unexpected(std::move(quotient.error()));
    result.terms.emplace_hint(result.terms.end(), power, std::move(*quotient));
  }
  return result;
}

// One weighing: the target, context and counter shared by every node.
class Weigher {
 public:
  Weigher(std::string_view target, const ScalarContext& context, std::uint64_t& counter)
      : target_(target), context_(context), counter_(counter) {}

  MathOutcome<Weighed> weigh(const Expr& node) {
    // Charged before the node is looked at, so a tree that is too large
    // fails on its count whatever the node would have done.
    if (auto charged = charge_work(counter_, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    // The overloads below call weigh again for their operands, so a node costs one unit each time
    // weigh reaches it, besides what its arithmetic charges.
    return std::visit([this](const auto& variant) { return weigh_variant(variant); },
                      node.variant());
  }

 private:
  using Outcome = MathOutcome<Weighed>;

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
    // A context value of zero is a value like any other: it gives a polynomial with no terms, not
    // a missing-symbol error.
    if (const auto found = context_.find(node.id); found != context_.end()) {
      return target_polynomial_from_constant(found->second);
    }
    return std::unexpected(report_missing_symbol_value(node.id));
  }

  Outcome weigh_variant(const expr::Negate& node) {
    Outcome value = weigh(*node.value);
    if (!value) return value;
    if (auto* large = std::get_if<LargeCount>(&*value)) {
      // Changing the sign does not bring a count back within the bound, so it stays a LargeCount.
      large->value = -large->value;
      return value;
    }
    // A nonzero coefficient stays nonzero when negated, so the entries can be changed in place
    // without removing any.
    for (auto& [power, coefficient] : std::get<TargetPolynomial>(*value).terms) {
      coefficient = rational_negate(coefficient);
    }
    return value;
  }

  // The running sum and product are always polynomials: a large count only
  // ever comes in as a term or a factor, and the result is bounded.
  Outcome weigh_variant(const expr::Add& node) {
    TargetPolynomial sum;
    // Terms are folded in one at a time from the left. The first failure is the one reported, and
    // a running sum that passes the bound is refused even if a later term would have cancelled it.
    for (const Expr& term : node.terms) {
      Outcome weighed = weigh(term);
      if (!weighed) return weighed;
      // Both branches take `sum` over and hand it back in `next`, so it must be refilled before
      // the next round.
      MathOutcome<TargetPolynomial> next =
          std::holds_alternative<LargeCount>(*weighed)
              ? add_large_count_into(std::move(sum), std::get<LargeCount>(*weighed).value,
                                     counter_)
              : target_polynomial_add_into(std::move(sum), std::get<TargetPolynomial>(*weighed),
                                           counter_);
      if (!next) return std::unexpected(std::move(next.error()));
      sum = std::move(*next);
    }
    return sum;
  }

  Outcome weigh_variant(const expr::Multiply& node) {
    // Starting from one makes an empty factor list worth 1. The first factor is therefore charged
    // too, one unit for each of its terms.
    TargetPolynomial product = polynomial_one();
    // A zero factor does not end the loop: the factors after it are still weighed, so zero times
    // an undefined expression fails instead of giving zero.
    for (const Expr& factor : node.factors) {
      Outcome weighed = weigh(factor);
      if (!weighed) return weighed;
      MathOutcome<TargetPolynomial> next =
          std::holds_alternative<LargeCount>(*weighed)
              ? multiply_by_large_count(product, std::get<LargeCount>(*weighed).value, counter_)
              : target_polynomial_multiply(product, std::get<TargetPolynomial>(*weighed),
                                           counter_);
      if (!next) return std::unexpected(std::move(next.error()));
      product = std::move(*next);
    }
    return product;
  }

  Outcome weigh_variant(const expr::Divide& node) {
    // The denominator goes first, so its failure is reported when both sides fail, and a divisor
    // containing the target is refused before the numerator is looked at.
    Outcome denominator = weigh(*node.denominator);
    if (!denominator) return denominator;
    // Null means the denominator is a large count, which cannot depend on the target.
    const auto* divisor_polynomial = std::get_if<TargetPolynomial>(&*denominator);
    if (divisor_polynomial != nullptr && depends_on_target(*divisor_polynomial)) {
      return std::unexpected(refusal(kCodeVariableDenominator,
                                     "This operation requires a denominator independent of the "
                                     "target; its nonzero condition is retained."));
    }
    Outcome numerator = weigh(*node.numerator);
    if (!numerator) return numerator;
    auto* numerator_polynomial = std::get_if<TargetPolynomial>(&*numerator);
    // A large count on either side is enough to leave bounded arithmetic.
    if (divisor_polynomial == nullptr || numerator_polynomial == nullptr) {
      return divide_with_large_count(*numerator, *denominator);
    }
    const BoundedRational divisor = constant_term(*divisor_polynomial);
    // A zero numerator has no terms, so the loop below would not run and 0/0 would come out as
    // zero. With terms present, rational_divide refuses the zero divisor itself.
    if (numerator_polynomial->terms.empty() && rational_is_zero(divisor)) {
      return std::unexpected(zero_division_undefined_error());
    }
    // Only coefficients change: (4x + 2)/2 becomes 2x + 1.
    for (auto& [power, coefficient] : numerator_polynomial->terms) {
      MathOutcome<BoundedRational> quotient = rational_divide(coefficient, divisor);
      if (!quotient) return std::unexpected(std::move(quotient.error()));
      coefficient = std::move(*quotient);
    }
    return numerator;
  }

  Outcome weigh_variant(const expr::IntegerPower& node) {
    Outcome weighed = weigh(*node.base);
    if (!weighed) return weighed;
    // Widened first: negating the smallest 32-bit exponent overflows 32 bits.
    std::int64_t exponent = node.exponent;
    if (const auto* large = std::get_if<LargeCount>(&*weighed)) {
      // The first product of a positive power is charged one unit, as the
      // squaring would, before it is refused.
      if (exponent > 0) {
        if (auto charged = charge_work(counter_, 1); !charged) {
          return std::unexpected(std::move(charged.error()));
        }
      }
      MathOutcome<BoundedRational> power = large_count_power(*large, exponent);
      // A power of a large count comes back either bounded or as an error; it does not travel on
      // as a LargeCount.
      if (!power) return std::unexpected(std::move(power.error()));
      return target_polynomial_from_constant(std::move(*power));
    }
    TargetPolynomial& base = std::get<TargetPolynomial>(*weighed);
    if (exponent < 0) {
      if (depends_on_target(base)) {
        return std::unexpected(refusal(kCodeVariableDenominator,
                                       "Negative target powers require a later rational-function "
                                       "operation."));
      }
      // A negative power becomes a positive power of the inverse: 2^-3 turns into (1/2)^3, which
      // is 1/8. A zero base fails in this division.
      MathOutcome<BoundedRational> inverse = rational_divide(rational_one(), constant_term(base));
      if (!inverse) return std::unexpected(std::move(inverse.error()));
      base = target_polynomial_from_constant(std::move(*inverse));
      exponent = -exponent;
    }
    // A base with no terms is zero. Any other base to the power 0 goes on to power_by_squaring and
    // gives 1, even when it contains the target.
    if (exponent == 0 && base.terms.empty()) {
      return std::unexpected(
          refusal(kCodeUndefinedExpression, "Zero to the zero power is unresolved."));
    }
    return power_by_squaring(std::move(base), static_cast<std::uint64_t>(exponent), counter_);
  }

  Outcome weigh_variant(const expr::Call&) {
    return std::unexpected(
        refusal(kCodeDependentDefinition, "Function calls require the connected-definition profile."));
  }

  // The operand is not looked at, so the root of a perfect square is refused here as well.
  Outcome weigh_variant(const expr::Root&) {
    return std::unexpected(
        refusal(kCodeRootUnavailable, "Square roots are calculated by the rational forms."));
  }

  Outcome weigh_variant(const expr::Common& node) {
    // Exact values, since a count past the bound may still have a small
    // mdc with the others.
    std::vector<mpq_class> values;
    values.reserve(node.of.size());
    for (const Expr& operand : node.of) {
      Outcome weighed = weigh(operand);
      if (!weighed) return weighed;
      if (const auto* large = std::get_if<LargeCount>(&*weighed)) {
        values.emplace_back(large->value);
        continue;
      }
      const TargetPolynomial& polynomial = std::get<TargetPolynomial>(*weighed);
      // Without this check constant_term would drop the higher powers, and x + 6 would be taken
      // for 6.
      if (depends_on_target(polynomial)) return std::unexpected(report_common_not_whole());
      values.push_back(constant_term(polynomial).as_mpq());
    }
    // Whether the values are whole is not tested in this method; they are passed on as exact
    // fractions and any error is handed up.
    MathOutcome<BoundedRational> common = compute_common_of_whole_numbers(node.greatest, values);
    if (!common) return std::unexpected(std::move(common.error()));
    return target_polynomial_from_constant(std::move(*common));
  }

  Outcome weigh_variant(const expr::Absolute& node) {
    Outcome value = weigh(*node.value);
    if (!value) return value;
    if (auto* large = std::get_if<LargeCount>(&*value)) {
      // As with negation, the size stays the same, so the result is still a count past the bound.
      large->value = abs(large->value);
      return value;
    }
    const TargetPolynomial& polynomial = std::get<TargetPolynomial>(*value);
    if (depends_on_target(polynomial)) {
      return std::unexpected(refusal(kCodeAbsoluteUnavailable,
                                     "An absolute value of the unknown is weighed by the rational "
                                     "forms."));
    }
    // An operand worth zero has no terms; constant_term turns that into a rational zero, and the
    // result is again a polynomial with no terms.
    return target_polynomial_from_constant(rational_abs(constant_term(polynomial)));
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
    // The exact value is an expression in its own right and is weighed like any other node,
    // charges included. The pointer is null when the angle has no exact value.
    const Expr* value = std::get_if<Expr>(&exact);
    if (value == nullptr) return std::unexpected(trig_without_value_error());
    // A value holding a square root is refused by the Root node in turn.
    return weigh(*value);
  }

  // One such node reached by the walk ends the whole weighing with the real-value code; its
  // operands are not visited.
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
    std::optional<BoundedRational> n = count_argument(*value);
    // Empty for an operand that contains the target or is itself a count past the bound, so
    // (1000!)! is answered with this error.
    if (!n) return std::unexpected(report_count_not_whole());
    // A factorial has one argument, so the second is left empty.
    return count_as_constant(compute_count_of_whole_numbers("fact", *n, std::nullopt));
  }

  Outcome weigh_variant(const expr::Count& node) {
    Outcome n = weigh(*node.n);
    if (!n) return n;
    // Both operands are weighed before either is judged, so a failure inside `k` is reported ahead
    // of an unsuitable `n`.
    Outcome k = weigh(*node.k);
    if (!k) return k;
    std::optional<BoundedRational> whole_n = count_argument(*n);
    std::optional<BoundedRational> whole_k = count_argument(*k);
    if (!whole_n || !whole_k) return std::unexpected(report_count_not_whole());
    return count_as_constant(compute_count_of_whole_numbers(node.which, *whole_n, *whole_k));
  }

  static Outcome real_value_refusal() {
    return std::unexpected(refusal(kCodeRealValue,
                                   "This line is worth a real number, compared to within 10⁻⁹ of "
                                   "its size."));
  }

  // The constant a count is taken of; none for a value that depends on the
  // target or a count past the bound, which is far above any count argument.
  static std::optional<BoundedRational> count_argument(const Weighed& value) {
    const auto* polynomial = std::get_if<TargetPolynomial>(&value);
    if (polynomial == nullptr || depends_on_target(*polynomial)) return std::nullopt;
    return constant_term(*polynomial);
  }

  // Counts may be far past the 256-bit bound (1000!); such a count travels
  // on unbounded and only the operation that takes it in bounds its result.
  static Outcome count_as_constant(MathOutcome<mpz_class> count) {
    if (!count) return std::unexpected(std::move(count.error()));
    return weighed_count(std::move(*count));
  }

  // A view and two references: the target text, context and counter must outlive the Weigher,
  // which the functions below use only as a temporary within one call.
  std::string_view target_;
  const ScalarContext& context_;
  std::uint64_t& counter_;
};

}  // namespace

MathOutcome<void> charge_work(std::uint64_t& counter, std::uint64_t amount) {
  std::uint64_t next = 0;
  // The sum goes into `next` first, so a refused charge leaves the counter unchanged. Reaching
  // kExpansionLimit exactly is still allowed; one unit more is not.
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
  // Zero becomes a polynomial with no terms. Tests of `terms.empty()`, such as those for 0/0 and
  // 0^0, rely on this.
  if (!rational_is_zero(value)) {
    polynomial.terms.emplace(0, std::move(value));
  }
  return polynomial;
}

MathOutcome<TargetPolynomial> target_polynomial_add_into(TargetPolynomial accumulator,
                                                         const TargetPolynomial& addend,
                                                         std::uint64_t& counter) {
  for (const auto& [power, coefficient] : addend.terms) {
    // Units are charged term by term, so a sum that fails halfway has already used the units of
    // the terms before it.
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
  // All pairs are paid for before any product is formed: 3 terms by 4 terms costs 12 units. If
  // either side is zero, the charge is 0 and the product has no terms.
  if (auto charged = charge_work(counter, pairs); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  TargetPolynomial product;
  for (const auto& [p, x] : a.terms) {
    for (const auto& [q, y] : b.terms) {
      std::uint32_t power = 0;
      // Powers are 32-bit; a sum that wraps would land on a wrong low power, so it is refused as
      // too much work.
      if (__builtin_add_overflow(p, q, &power)) {
        return std::unexpected(work_limit_error());
      }
      MathOutcome<BoundedRational> term = rational_multiply(x, y);
      if (!term) return std::unexpected(std::move(term.error()));
      // Different pairs can meet in one power: in (x + 1)(x - 1) the terms x and -x cancel, and
      // add_to_term removes the entry.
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
  // Each power is raised afresh from `value`. For 3x^2 + 1 at 2, the constant costs 2 units and
  // gives 1; the square costs one squaring, one product and 2 more units and adds 12, making 13
  // for 6 units.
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
      // Squaring stops with the last bit, so no unit is spent on a square that is not used.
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
  // The counter is not reset here, so a caller can spread one budget over several weighings.
  MathOutcome<Weighed> weighed = Weigher(target, context, counter).weigh(expression);
  if (!weighed) return std::unexpected(std::move(weighed.error()));
  return as_polynomial(std::move(*weighed));
}

MathOutcome<bool> scalar_weighs_to_zero(const Expr& expression) {
  std::uint64_t counter = 0;
  // With no context and no target, an expression containing a symbol fails here; it is not
  // reported as nonzero.
  const ScalarContext no_values;
  MathOutcome<Weighed> weighed = Weigher("", no_values, counter).weigh(expression);
  if (!weighed) return std::unexpected(std::move(weighed.error()));
  const auto* polynomial = std::get_if<TargetPolynomial>(&*weighed);
  // A large count is never zero, so a null pointer answers false.
  return polynomial != nullptr && polynomial->terms.empty();
}

MathOutcome<WholeCountValue> scalar_weigh_constant(const Expr& expression,
                                                   const ScalarContext& context,
                                                   std::uint64_t& counter) {
  MathOutcome<Weighed> weighed = Weigher("", context, counter).weigh(expression);
  if (!weighed) return std::unexpected(std::move(weighed.error()));
  // A count past the bound is handed back as it is, where scalar_weigh_expression would refuse it.
  if (auto* large = std::get_if<LargeCount>(&*weighed)) return std::move(*large);
  return constant_term(std::get<TargetPolynomial>(*weighed));
}

MathOutcome<BoundedRational> evaluate_expr_exactly(const Expr& expression) {
  std::uint64_t counter = 0;
  const ScalarContext no_values;
  MathOutcome<TargetPolynomial> weighed = scalar_weigh_expression(expression, "", no_values, counter);
  if (!weighed) return std::unexpected(std::move(weighed.error()));
  // With an empty target no power above 0 can arise, so the constant term is the whole value. A
  // final result past the bound has already been refused by scalar_weigh_expression.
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
  // The last entry has the highest power, and cancelled terms are not stored, so x^3 - x^3 + x
  // counts as degree 1.
  if (!weighed->terms.empty() && weighed->terms.rbegin()->first > kHighestPower) {
    return std::unexpected(refusal(kCodeDegreeUnavailable,
                                   "Polynomial calculation currently supports degree at most "
                                   "two."));
  }
  QuadraticCoefficients coefficients;
  // x^2 - 5 sets `a` to 1 and `c` to -5. A power without an entry is not assigned, so `b` keeps
  // the value it started with.
  for (auto& [power, coefficient] : weighed->terms) {
    switch (power) {
      case 2:
        coefficients.a = std::move(coefficient);
        break;
      case 1:
        coefficients.b = std::move(coefficient);
        break;
      // Only power 0 gets here, since anything above 2 was refused before the loop.
      default:
        coefficients.c = std::move(coefficient);
        break;
    }
  }
  return coefficients;
}

}  // namespace kelvra::core
