/*
 * Folds constant trees, reads sines, cosines and tangents from two small tables, and computes mdc,
 * mmc and counts in exact arithmetic. An angle is reduced to one turn, then to a reference angle
 * and a sign, and a table supplies the magnitude. Counts are built as unbounded integers from
 * arguments checked by read_whole_count_argument, and meet the size bound only when turned into a
 * BoundedRational. The functions share no mutable state; refusals come back as values, while a gap
 * in the tables aborts.
 */
#include "core/exact_values.h"

#include <utility>
#include <vector>

#include "core/errors.h"

namespace kelvra::core {

namespace {

// Full turn and half turn in degrees; the tangent repeats every half turn.
constexpr std::int64_t kFullTurnDegrees = 360;
constexpr std::int64_t kHalfTurnDegrees = 180;
constexpr std::int64_t kRightAngleDegrees = 90;

bool is_whole(const BoundedRational& value) { return value.denominator() == 1; }

// Measures the magnitude, so the sign plays no part. With a limit of 256, 2^256 − 1 passes and
// 2^256, with 257 bits, is over.
bool over_bound(const mpz_class& value) {
  return mpz_sizeinbase(value.get_mpz_t(), 2) > kRationalBitLimit;
}

// The small fractions of the trigonometric table; they are far inside the
// bound, so a refusal would be a fault of this file.
Expr small_fraction(std::int64_t numerator, std::int64_t denominator) {
  MathOutcome<BoundedRational> value = rational_check_bound(mpq_class(numerator, denominator));
  if (!value) broken_invariant("exact values", "a table fraction was refused");
  return make_rational(std::move(*value));
}

// √n / d, the shape every irrational table value is written in.
Expr root_over(std::int64_t radicand, std::int64_t denominator) {
  return expr::Divide{expr::Root{make_integer(radicand)}, make_integer(denominator)};
}

std::optional<Expr> tangent_of_reference_angle(std::int64_t degrees) {
  switch (degrees) {
    case 0:
      return make_integer(0);
    case 30:
      return root_over(3, 3);
    case 45:
      return make_integer(1);
    case 60:
      return Expr{expr::Root{make_integer(3)}};
    default:
      return std::nullopt;  // 90° is the caller's undefined marker
  }
}

bool is_zero_literal(const Expr& value) {
  const auto* rational = value.as<expr::Rational>();
  return rational != nullptr && rational->value == rational_zero();
}

MathError too_large_error() {
  return math_error_with_code(kCodeComputationLimit, "This number is too large.");
}

mpz_class factorial_of(std::uint32_t n) { return count_falling_product(n, n); }

}  // namespace

// Walks down through Negate and Add, and one part without a value leaves the whole tree without
// one. Since partial sums are bounded too, the order of terms can matter: (2^256 − 1) + 1 − 1 has
// no value, while 1 − 1 + (2^256 − 1) has one.
std::optional<BoundedRational> expr_rational_value(const Expr& expression) {
  if (const auto* rational = expression.as<expr::Rational>()) {
    return rational->value;
  }
  if (const auto* negate = expression.as<expr::Negate>()) {
    std::optional<BoundedRational> inner = expr_rational_value(*negate->value);
    if (!inner) return std::nullopt;
    return rational_negate(*inner);
  }
  if (const auto* add = expression.as<expr::Add>()) {
    BoundedRational sum = rational_zero();
    for (const Expr& term : add->terms) {
      std::optional<BoundedRational> value = expr_rational_value(term);
      if (!value) return std::nullopt;
      MathOutcome<BoundedRational> next = rational_add(sum, *value);
      // A sum past the bound is simply not a foldable constant; the caller
      // treats the node another way and meets the bound there if it matters.
      if (!next) return std::nullopt;
      sum = std::move(*next);
    }
    return sum;
  }
  return std::nullopt;
}

std::optional<Expr> trig_sine_of_reference_angle(int degrees) {
  switch (degrees) {
    case 0:
      return make_integer(0);
    case 30:
      return small_fraction(1, 2);
    case 45:
      return root_over(2, 2);
    case 60:
      return root_over(3, 2);
    case 90:
      return make_integer(1);
    default:
      return std::nullopt;
  }
}

TrigExactValue trig_exact_value(std::string_view function, const BoundedRational& degrees) {
  if (!is_whole(degrees) || !degrees.numerator().fits_slong_p()) {
    return TrigNoExactValue{};
  }
  static_assert(sizeof(long) >= sizeof(std::int64_t), "angles are read as 64-bit integers");
  // Valid only after the fits_slong_p test above, since get_si keeps just the low bits of a larger
  // number.
  const std::int64_t angle = degrees.numerator().get_si();
  // C++ remainders take the sign of the dividend; the turn brings −30 to 330.
  std::int64_t g = angle % kFullTurnDegrees;
  if (g < 0) g += kFullTurnDegrees;
  // From here g is 0 to 359. The multiples let through fold to 0, 30, 45, 60 or 90, the angles the
  // code below can answer; 100 stops here.
  if (g % 30 != 0 && g % 45 != 0) {
    return TrigNoExactValue{};
  }

  std::int64_t reference = 0;
  bool negative = false;
  std::optional<Expr> value;
  if (function == "sen" || function == "cos") {
    if (g <= 90) {
      reference = g;
    } else if (g <= 180) {
      reference = kHalfTurnDegrees - g;
      negative = function == "cos";
    } else if (g <= 270) {
      reference = g - kHalfTurnDegrees;
      negative = true;
    } else {
      reference = kFullTurnDegrees - g;
      negative = function == "sen";
    }
    // The cosine reads the sine table through cos r = sin(90° − r). For cos 150 the reference is
    // 30 and the sign negative; the table gives the sine of 60, √3/2, and the result is −√3/2.
    const std::int64_t sine_angle = function == "sen" ? reference : kRightAngleDegrees - reference;
    value = trig_sine_of_reference_angle(static_cast<int>(sine_angle));
  } else {
    // 330 leaves 150, which folds to 30 with a negative sign and gives −√3/3; 240 leaves 60 and
    // gives √3.
    const std::int64_t h = g % kHalfTurnDegrees;
    if (h <= 90) {
      reference = h;
    } else {
      reference = kHalfTurnDegrees - h;
      negative = true;
    }
    // Has to come before the lookup: the tangent table has no entry for 90, and an empty value
    // would reach broken_invariant.
    if (reference == kRightAngleDegrees) {
      return TrigUndefinedValue{};
    }
    value = tangent_of_reference_angle(reference);
  }
  if (!value) broken_invariant("exact values", "a reference angle outside the table");
  // Zero never takes a sign. cos 270 has reference 90 and a negative sign, reads the sine of 0,
  // and comes back as plain 0 instead of Negate over 0.
  if (negative && !is_zero_literal(*value)) {
    return Expr{expr::Negate{std::move(*value)}};
  }
  return std::move(*value);
}

MathOutcome<BoundedRational> compute_common_of_whole_numbers(bool greatest,
                                                              std::span<const BoundedRational> values) {
  std::vector<mpq_class> exact;
  exact.reserve(values.size());
  for (const BoundedRational& value : values) exact.push_back(value.as_mpq());
  // The vector of mpq_class selects the other overload, so this call is not recursive and both
  // entry points share one set of checks.
  return compute_common_of_whole_numbers(greatest, exact);
}

MathOutcome<BoundedRational> compute_common_of_whole_numbers(bool greatest,
                                                              std::span<const mpq_class> values) {
  if (values.size() < 2) {
    return std::unexpected(report_common_not_whole());
  }
  mpz_class accumulator;
  bool first = true;
  for (const mpq_class& value : values) {
    // Each value is checked as it joins, so the first fault in list order picks the error.
    // Refusing zero also keeps the divisor below above zero.
    if (value.get_den() != 1 || sgn(value.get_num()) <= 0) {
      return std::unexpected(report_common_not_whole());
    }
    if (first) {
      accumulator = value.get_num();
      first = false;
    } else {
      mpz_class divisor;
      mpz_gcd(divisor.get_mpz_t(), accumulator.get_mpz_t(), value.get_num_mpz_t());
      // For 12 and 18 the divisor is 6: mdc keeps 6, mmc takes 12 / 6 = 2 and then 2 · 18 = 36.
      if (greatest) {
        accumulator = std::move(divisor);
      } else {
        // Divided first, so the intermediate never exceeds the result.
        mpz_divexact(accumulator.get_mpz_t(), accumulator.get_mpz_t(), divisor.get_mpz_t());
        accumulator *= value.get_num();
      }
    }
    if (over_bound(accumulator)) {
      return std::unexpected(too_large_error());
    }
  }
  return rational_check_bound(mpq_class(accumulator));
}

mpz_class count_falling_product(std::uint32_t k, std::uint32_t n) {
  if (k > n) {
    // The product would reach the factor 0 (and, in unsigned arithmetic,
    // wrap past it).
    return 0;
  }
  mpz_class product = 1;
  // k ≤ n here, so n − i stays at 1 or more and cannot wrap; k = 2 and n = 5 give 5 · 4 = 20.
  for (std::uint32_t i = 0; i < k; ++i) {
    product *= static_cast<unsigned long>(n - i);
  }
  return product;
}

MathOutcome<std::uint32_t> read_whole_count_argument(const BoundedRational& value) {
  if (!is_whole(value) || sgn(value.numerator()) < 0 ||
      value.numerator() > kWholeCountArgumentLimit) {
    return std::unexpected(report_count_not_whole());
  }
  return static_cast<std::uint32_t>(value.numerator().get_ui());
}

MathOutcome<mpz_class> compute_count_of_whole_numbers(std::string_view name,
                                                      const BoundedRational& n,
                                                      const std::optional<BoundedRational>& k) {
  MathOutcome<std::uint32_t> whole_n = read_whole_count_argument(n);
  if (!whole_n) return std::unexpected(std::move(whole_n.error()));
  if (name == "fact") {
    return factorial_of(*whole_n);
  }
  if (!k) {
    return std::unexpected(report_count_not_whole());
  }
  MathOutcome<std::uint32_t> whole_k = read_whole_count_argument(*k);
  if (!whole_k) return std::unexpected(std::move(whole_k.error()));
  // Has to precede the k > n test: with repetition one may pick more than there are, and n = 2, k
  // = 5 gives 2^5 = 32.
  if (name == "arr_rep") {
    mpz_class power;
    mpz_ui_pow_ui(power.get_mpz_t(), *whole_n, *whole_k);  // GMP gives 0^0 = 1
    return power;
  }
  if (*whole_k > *whole_n) {
    return mpz_class(0);
  }
  mpz_class falling = count_falling_product(*whole_k, *whole_n);
  if (name == "arr") {
    return falling;
  }
  const mpz_class divisor = factorial_of(*whole_k);
  // A product of k consecutive integers is divisible by k!, as mpz_divexact requires: for n = 5, k
  // = 2 this is 20 / 2 = 10.
  mpz_divexact(falling.get_mpz_t(), falling.get_mpz_t(), divisor.get_mpz_t());
  return falling;
}

MathOutcome<BoundedRational> whole_count_to_rational(const mpz_class& count) {
  return rational_check_bound(mpq_class(count));
}

WholeCountValue whole_count_value(mpz_class count) {
  MathOutcome<BoundedRational> bounded = whole_count_to_rational(count);
  if (bounded) return std::move(*bounded);
  // A refusal is no failure here. The gate took the count by const reference, so the number is
  // still intact and can be moved into LargeCount.
  return LargeCount{std::move(count)};
}

mpq_class whole_count_value_exact(const WholeCountValue& value) {
  if (const auto* large = std::get_if<LargeCount>(&value)) return mpq_class(large->value);
  return std::get<BoundedRational>(value).as_mpq();
}

MathOutcome<BoundedRational> large_count_power(const LargeCount& count, std::int64_t exponent) {
  if (exponent == 0) return rational_one();
  // |count|^e is at least |count| for e >= 1 and 1/|count|^e has a
  // denominator at least |count|, so the first factor already decides.
  if (exponent < 0) return rational_check_bound(1 / mpq_class(count.value));
  // Depends on the count being past the bound; a small one would come back unraised, 5 for 5^2.
  return whole_count_to_rational(count.value);
}

std::optional<double> whole_count_to_f64(const mpz_class& count) {
  MathOutcome<BoundedRational> bounded = whole_count_to_rational(count);
  if (!bounded) return std::nullopt;
  return rational_to_f64(*bounded);
}

MathError report_common_not_whole() {
  return math_error_with_code("common_of_whole_numbers",
                              "mmc and mdc are of whole numbers greater than zero.");
}

MathError report_count_not_whole() {
  return math_error_with_code("count_of_whole_numbers",
                              "n!, ⁿCₖ and ⁿAₖ are counted of whole numbers.");
}

}  // namespace kelvra::core
