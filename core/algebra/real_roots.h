#pragma once

// Real roots of a polynomial in one unknown, held as its list of
// coefficients: the distinct real roots counted exactly by Sturm's theorem, a
// rational root found by the rational root theorem, and the smallest real
// root approximated by bisection of rational intervals. Only the text of an
// approximation goes through floating point.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {

// Entry k is the coefficient of the k-th power, the constant first, with no
// zero at the end: the zero polynomial is empty and the degree is the length
// minus one.
using CoefficientList = std::vector<BoundedRational>;
// p, p′, then the negated remainders of Euclid's algorithm.
using SturmChain = std::vector<CoefficientList>;

struct CoefficientDivision {
  CoefficientList quotient;
  CoefficientList remainder;
};

// The rational root search only factors end coefficients up to this size:
// trial division then stays under a million divisions per coefficient.
inline constexpr std::uint64_t kRationalRootCoefficientBound = 1'000'000'000'000;
// Candidates p/q tried, smallest first, before the search gives up.
inline constexpr std::size_t kRationalRootCandidateLimit = 400;
// Trial divisions (and coprimality tests of candidate pairs) paid for by one
// budget step: a canceled search stops within a fraction of a millisecond.
inline constexpr std::uint64_t kTrialDivisionsPerStep = 1'024;

// The bisection stops once the interval around the root is this narrow, so
// the midpoint is within half of it: three decimals shown are then right.
inline constexpr std::int64_t kApproximationDenominator = 1'000'000;

// The coefficients of the polynomial in the unknown; needs_context when
// another symbol remains.
MathOutcome<CoefficientList> coefficients_in_unknown(const Polynomial& polynomial, std::string_view unknown);

// Horner's rule with bounded rationals; one budget step.
MathOutcome<BoundedRational> evaluate_coefficients_at(const CoefficientList& coefficients, const BoundedRational& x,
                                                      ComputationBudget& budget);
// One budget step.
MathOutcome<CoefficientList> differentiate_coefficients(const CoefficientList& coefficients,
                                                        ComputationBudget& budget);
// Long division, one budget step per quotient term; an empty divisor is
// undefined_expression.
MathOutcome<CoefficientDivision> divide_coefficients(const CoefficientList& dividend, const CoefficientList& divisor,
                                                     ComputationBudget& budget);
// Divided by its leading coefficient; the empty list stays empty.
MathOutcome<CoefficientList> make_monic(const CoefficientList& coefficients);
// Euclid's algorithm, made monic; empty only when both are empty.
MathOutcome<CoefficientList> coefficients_gcd(const CoefficientList& a, const CoefficientList& b,
                                              ComputationBudget& budget);
// Monic, with every root of the polynomial once.
MathOutcome<CoefficientList> square_free_part(const CoefficientList& coefficients, ComputationBudget& budget);
// p with every factor it shares with c divided out: the solutions of an
// equation without the points where a definedness condition vanishes.
MathOutcome<CoefficientList> remove_common_roots(const CoefficientList& p, const CoefficientList& c,
                                                 ComputationBudget& budget);
// The product of a and b; one budget step per coefficient of a.
MathOutcome<CoefficientList> multiply_coefficients(const CoefficientList& a, const CoefficientList& b,
                                                   ComputationBudget& budget);
// The quotient of p by g, the remainder dropped.
MathOutcome<CoefficientList> divide_out_factor(const CoefficientList& p, const CoefficientList& g,
                                               ComputationBudget& budget);

MathOutcome<SturmChain> build_sturm_chain(const CoefficientList& coefficients, ComputationBudget& budget);
// 0 for a constant.
MathOutcome<std::size_t> count_distinct_real_roots(const CoefficientList& coefficients, ComputationBudget& budget);
// Sign changes of the chain's values at x, zeros skipped; one budget step per
// member. Only the signs are used, so they are worked out with unbounded
// integers: a degree-12 member at a point with a 30-bit denominator has a
// value far beyond the bounded rationals.
MathOutcome<std::size_t> count_sign_changes_at(const SturmChain& chain, const BoundedRational& x,
                                               ComputationBudget& budget);

// All positive divisors of |n| in increasing order; none for 0 and beyond
// kRationalRootCoefficientBound. One budget step per kTrialDivisionsPerStep
// trial divisions.
MathOutcome<std::optional<std::vector<std::uint64_t>>> positive_divisors(const mpz_class& n,
                                                                         ComputationBudget& budget);
// The first `limit` pairs (p, q), p from the ascending list `numerators`, q
// from the ascending list `denominators`, gcd(p, q) = 1, by increasing p/q.
// Produced lazily, so only the pairs up to the last one returned are looked
// at; one budget step per kTrialDivisionsPerStep pairs looked at.
struct RootCandidate {
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;
  friend bool operator==(const RootCandidate&, const RootCandidate&) = default;
};
MathOutcome<std::vector<RootCandidate>> smallest_root_candidates(const std::vector<std::uint64_t>& numerators,
                                                                 const std::vector<std::uint64_t>& denominators,
                                                                 std::size_t limit, ComputationBudget& budget);
// The rational root of smallest absolute value, the positive one on a tie,
// among the first kRationalRootCandidateLimit candidates; none when no
// candidate is a root or an end coefficient (of the polynomial scaled to
// integers) is beyond kRationalRootCoefficientBound. A candidate is tested
// with unbounded integers, so a large candidate cannot fail the search; one
// budget step per candidate and one per sign tested.
MathOutcome<std::optional<BoundedRational>> find_rational_root(const CoefficientList& coefficients,
                                                               ComputationBudget& budget);
// A rational within 1/(2·kApproximationDenominator) of the smallest real
// root, exact when a bisection point hits it; none without real roots.
// Bisects on the square-free part, whose chain and signs see a repeated root
// as well as a simple one; signs as in count_sign_changes_at, one budget
// step each.
MathOutcome<std::optional<BoundedRational>> approximate_smallest_real_root(const CoefficientList& coefficients,
                                                                           ComputationBudget& budget);
// Fixed notation with three decimals ("1.260"), never "-0.000".
std::string format_approximate_root(const BoundedRational& value);

}  // namespace kelvra::core
