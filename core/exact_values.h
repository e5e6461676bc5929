#pragma once

// Exact values that need no symbol solved for: the fold of a constant sum,
// sine, cosine and tangent at the angles known by heart, mdc and mmc of whole
// numbers, and the counting functions n!, arrangements (with and without
// repetition) and combinations.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "core/errors.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// Largest n or k a counting function takes. 1000^1000, the largest result,
// is about 10,000 bits: still instant to build, while anything a student
// meets in a counting exercise is far below it.
inline constexpr std::uint32_t kWholeCountArgumentLimit = 1'000;

// The value of a tree built only of rationals, negations and sums; none for
// anything else (products are not folded here) or when a partial sum leaves
// the 256-bit bound.
std::optional<BoundedRational> expr_rational_value(const Expr& expression);

// No exact value is known for the function at this angle.
struct TrigNoExactValue {
  friend bool operator==(const TrigNoExactValue&, const TrigNoExactValue&) = default;
};
// The tangent of 90° plus a multiple of 180°: not a number.
struct TrigUndefinedValue {
  friend bool operator==(const TrigUndefinedValue&, const TrigUndefinedValue&) = default;
};
// The answer of trig_exact_value. An exact value is an Expr because it may
// hold a square root; a negative one is always Negate over a positive form.
using TrigExactValue = std::variant<TrigNoExactValue, Expr, TrigUndefinedValue>;

// `function` is "sen", "cos", or anything else for the tangent; the angle is
// in degrees. Only whole angles that are multiples of 30° or 45° have an
// exact value.
TrigExactValue trig_exact_value(std::string_view function, const BoundedRational& degrees);

// The sine of 0°, 30°, 45°, 60° or 90°: 0, 1/2, √2/2, √3/2, 1. None for any
// other angle.
std::optional<Expr> trig_sine_of_reference_angle(int degrees);

// mdc of the values when `greatest`, else mmc. At least two values, each a
// whole number above zero; an accumulator over 256 bits is refused.
MathOutcome<BoundedRational> compute_common_of_whole_numbers(bool greatest,
                                                              std::span<const BoundedRational> values);
// The same over unbounded values, for callers holding a count past the
// 256-bit bound: mdc(7, 100!) is 7, while mdc(100!, 7) is refused because
// its accumulator starts at 100!.
MathOutcome<BoundedRational> compute_common_of_whole_numbers(bool greatest,
                                                              std::span<const mpq_class> values);

// n·(n−1)·…·(n−k+1), 1 for k = 0. Meant for k ≤ n; a larger k runs through
// the factor 0 and gives 0.
mpz_class count_falling_product(std::uint32_t k, std::uint32_t n);

// A whole number from 0 to kWholeCountArgumentLimit, or the
// count_of_whole_numbers error.
MathOutcome<std::uint32_t> read_whole_count_argument(const BoundedRational& value);

// `name` is "fact" (n!; k is not looked at), "arr" (arrangements), "arr_rep"
// (arrangements with repetition, n^k) or anything else for combinations.
//
// The answer is an unbounded integer, not a BoundedRational: 1000! and
// 1000^1000 are valid counts, far past the 256 bits every BoundedRational is
// guaranteed to keep. Arithmetic that takes such a count in works on it
// exactly and bounds only its own result, so 100!/98! is 9,900 while 100! + 1
// is refused; whole_count_to_rational is the gate for a count that must
// itself become a value.
MathOutcome<mpz_class> compute_count_of_whole_numbers(std::string_view name,
                                                      const BoundedRational& n,
                                                      const std::optional<BoundedRational>& k);

// A count as an exact value, or "This operation exceeds the 256-bit exact
// integer limit." when it has more than 256 bits.
MathOutcome<BoundedRational> whole_count_to_rational(const mpz_class& count);

// A whole count past the 256-bit bound (1000! is a valid count). It is never
// a value of its own: it travels exact into the one operation that takes it
// in, and that operation bounds its own result, so 100!/98! is 9,900 while
// 100! + 1 is refused. Negation and absolute value keep its size and pass it
// on, so -100!/98! is -9,900.
struct LargeCount {
  mpz_class value;
};

// A constant that may be such a count.
using WholeCountValue = std::variant<BoundedRational, LargeCount>;

// A count within the bound as an exact value; a larger one travels on.
WholeCountValue whole_count_value(mpz_class count);

// The exact number either alternative stands for.
mpq_class whole_count_value_exact(const WholeCountValue& value);

// A count past the bound raised to a whole power: 1 for the zeroth power (such
// a count is never zero); any other power leaves the bound, and is refused
// with the bound's sentence without being computed.
MathOutcome<BoundedRational> large_count_power(const LargeCount& count, std::int64_t exponent);

// The nearest double of a count within the 256-bit bound; none for a larger
// count, which gets no approximation.
std::optional<double> whole_count_to_f64(const mpz_class& count);

// The two errors of these functions, for callers that find an argument
// without a constant value before calling.
MathError report_common_not_whole();
MathError report_count_not_whole();

}  // namespace kelvra::core
