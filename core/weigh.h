#pragma once

// Weighing: reading an expression as an exact polynomial in one target
// symbol, every other symbol taking its value from a context. Only rational
// arithmetic is done here; every node that needs more (roots, real
// functions, user functions, derivatives, an absolute value of the target) is
// refused with a code of its own, and callers branch on those codes to hand
// the line to the machinery that can handle it.
//
// All work is charged to a caller-owned expansion counter, separate from the
// ComputationBudget: one counter may span several weighings, the polynomial
// arithmetic inside them and the caller's own steps.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/exact_values.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// Units of expansion work one counter allows: node visits, term additions
// and term products together. Enough for any line a student writes out by
// hand (a quadratic raised to a small power, a long sum), while a runaway
// expansion such as (x + 1)^1000 stops in microseconds.
inline constexpr std::uint64_t kExpansionLimit = 16'384;
// Most terms a target polynomial holds; a polynomial this long in one
// unknown is already far past anything a line of working shows.
inline constexpr std::size_t kTargetPolynomialTermLimit = 256;

// The codes of weighing's refusals. Callers branch on them.
inline constexpr std::string_view kCodeNeedsContext = "needs_context";
inline constexpr std::string_view kCodeVariableDenominator = "variable_denominator";
inline constexpr std::string_view kCodeUndefinedExpression = "undefined_expression";
inline constexpr std::string_view kCodeDependentDefinition = "dependent_definition";
inline constexpr std::string_view kCodeRootUnavailable = "root_unavailable";
inline constexpr std::string_view kCodeAbsoluteUnavailable = "absolute_unavailable";
inline constexpr std::string_view kCodeRealValue = "real_value";
inline constexpr std::string_view kCodeDegreeUnavailable = "degree_unavailable";

// An exact polynomial in the target: power -> coefficient, in ascending
// power. Every polynomial the operations below return has no zero
// coefficient (the empty map is 0) and at most kTargetPolynomialTermLimit
// terms.
struct TargetPolynomial {
  std::map<std::uint32_t, BoundedRational> terms;

  friend bool operator==(const TargetPolynomial&, const TargetPolynomial&) = default;
};

// Known values of the symbols other than the target, by full symbol id.
// Transparent, so a lookup by string_view builds no string.
using ScalarContext = std::map<std::string, BoundedRational, std::less<>>;

// The three coefficients of a polynomial of degree at most two.
struct QuadraticCoefficients {
  BoundedRational a;  // power 2
  BoundedRational b;  // power 1
  BoundedRational c;  // power 0

  friend bool operator==(const QuadraticCoefficients&, const QuadraticCoefficients&) = default;
};

// The polynomial of `expression` in `target` (an empty target names no
// symbol, so every symbol then needs a value from the context).
MathOutcome<TargetPolynomial> scalar_weigh_expression(const Expr& expression,
                                                      std::string_view target,
                                                      const ScalarContext& context,
                                                      std::uint64_t& counter);

// The exact value of an expression without symbols, weighed on a fresh
// counter. An expression that still holds a symbol fails with that symbol's
// needs_context sentence.
MathOutcome<BoundedRational> evaluate_expr_exactly(const Expr& expression);

// Whether an expression without symbols weighs to zero, on a fresh counter:
// the zero check of a written denominator. A count past the 256-bit bound
// is an answer here (it is not zero) rather than a refusal, since only
// arithmetic on such a count is bounded: the denominator of 100!/98! is
// known to be nonzero. Errors of the weighing pass through.
MathOutcome<bool> scalar_weighs_to_zero(const Expr& expression);

// The exact value of an expression weighed with no target on the caller's
// counter. A whole count past the 256-bit bound is a value here rather than
// a refusal: the caller's own arithmetic on it bounds that result, so 100!
// can be compared with 100!. Errors of the weighing pass through.
MathOutcome<WholeCountValue> scalar_weigh_constant(const Expr& expression,
                                                   const ScalarContext& context,
                                                   std::uint64_t& counter);

// Weighs on a fresh counter; a power above 2 is "degree_unavailable".
MathOutcome<QuadraticCoefficients> scalar_quadratic_coefficients(const Expr& expression,
                                                                 std::string_view target,
                                                                 const ScalarContext& context);

// 0 for zero, else the one term of power 0.
TargetPolynomial target_polynomial_from_constant(BoundedRational value);

// accumulator + addend, charging 1 per term of the addend.
MathOutcome<TargetPolynomial> target_polynomial_add_into(TargetPolynomial accumulator,
                                                         const TargetPolynomial& addend,
                                                         std::uint64_t& counter);

// a · b, charging (terms of a) × (terms of b) before any work, so a product
// that cannot fit is refused without being computed.
MathOutcome<TargetPolynomial> target_polynomial_multiply(const TargetPolynomial& a,
                                                         const TargetPolynomial& b,
                                                         std::uint64_t& counter);

// The value of the polynomial with the target equal to `value`.
MathOutcome<BoundedRational> target_polynomial_value_at(const TargetPolynomial& polynomial,
                                                        const BoundedRational& value,
                                                        std::uint64_t& counter);

// Charges `amount` units: refused, leaving the counter unchanged, when the
// counter would pass kExpansionLimit.
MathOutcome<void> charge_work(std::uint64_t& counter, std::uint64_t amount);

// "needs_context" naming the symbol by its display name.
MathError report_missing_symbol_value(std::string_view id);

}  // namespace kelvra::core
