#pragma once

// The small exact polynomials the formula proofs compare: rational
// coefficients over ten fixed variables (the index m, eight earlier-term
// variables u_1 to u_8, and the geometric power Q standing for q^m). Hard
// limits on size and degree keep a proof attempt cheap: it fails with a clear
// sentence instead of growing. Separate from the algebra engine's
// polynomials, whose limits and charges are different.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/rational.h"
#include "core/sequences/sequence_evaluator.h"

namespace kelvra::core {

inline constexpr std::size_t kProofSlotCount = 10;
// Slot 0: the index variable m (the index, the count or the steps from the
// first index, as the caller decides).
inline constexpr std::size_t kProofIndexSlot = 0;
// Slots 1 to 8: the earlier terms of a recurrence, one slot per initial term
// a definition may have.
inline constexpr std::size_t kProofFirstEarlierTermSlot = 1;
inline constexpr std::size_t kProofEarlierTermSlotCount = 8;
// Slot 9: the geometric power Q = q^m for the one fixed base q.
inline constexpr std::size_t kProofGeometricSlot = 9;

// A proof compares a handful of terms; 256 is far beyond any closed form a
// student writes, and bounds every collection step.
inline constexpr std::size_t kProofPolynomialTermLimit = 256;
// Term pairs of one multiplication, refused before any product is formed.
inline constexpr std::size_t kProofPolynomialProductLimit = 256;
// Total degree of a product term: sums of fifth powers (degree six) are the
// highest closed forms of school work.
inline constexpr unsigned kProofPolynomialDegreeLimit = 6;

// One exponent per slot; ordered slot by slot from slot 0, so the constant
// monomial comes first, then Q, u_8, …, u_1, m, m·Q, m², …
struct ProofMonomial {
  std::array<std::uint8_t, kProofSlotCount> exponents{};

  friend bool operator==(const ProofMonomial&, const ProofMonomial&) = default;
  friend std::strong_ordering operator<=>(const ProofMonomial&, const ProofMonomial&) = default;
};

// Monomial → nonzero coefficient, sorted by the monomial order; the zero
// polynomial has no terms. At most kProofPolynomialTermLimit terms.
struct ProofPolynomial {
  std::map<ProofMonomial, BoundedRational> terms;

  friend bool operator==(const ProofPolynomial&, const ProofPolynomial&) = default;
};

// c as a polynomial; the zero polynomial for 0.
ProofPolynomial proof_polynomial_constant(const BoundedRational& c);
// The variable of one slot (0 to 9), coefficient 1.
ProofPolynomial proof_polynomial_variable(std::size_t slot);
ProofPolynomial proof_polynomial_negate(ProofPolynomial p);

// The operations below charge the meter one visit per term added and per term
// product, before the term is processed, and pass its failure on.
MathOutcome<ProofPolynomial> proof_polynomial_add(ProofPolynomial p, const ProofPolynomial& r, SequenceMeter& meter);
MathOutcome<ProofPolynomial> proof_polynomial_subtract(ProofPolynomial p, const ProofPolynomial& r,
                                                       SequenceMeter& meter);
// Refuses more than kProofPolynomialProductLimit term pairs before any work,
// a product term above the total degree limit, and an exponent past 255.
MathOutcome<ProofPolynomial> proof_polynomial_multiply(const ProofPolynomial& p, const ProofPolynomial& r,
                                                       SequenceMeter& meter);
// A constant is raised exactly (negative n too); anything else only to the
// powers 0 to 6.
MathOutcome<ProofPolynomial> proof_polynomial_power(const ProofPolynomial& p, std::int64_t n, SequenceMeter& meter);
// m replaced by m + a; the other slots stay.
MathOutcome<ProofPolynomial> proof_polynomial_shift_index(const ProofPolynomial& p, std::int64_t a,
                                                          SequenceMeter& meter);
// p(i) exactly; a polynomial in any slot but the index cannot be evaluated.
MathOutcome<BoundedRational> proof_polynomial_evaluate_at_index(const ProofPolynomial& p, std::int64_t i,
                                                                SequenceMeter& meter);

// The terms in monomial order joined by "+", each its coefficient's LaTeX then
// "\," + name + "^{e}" per nonzero exponent (written even when it is 1); slot
// 0 is named `index_name`, slots 1 to 8 u_{k}, slot 9 q^m. "0" for the zero
// polynomial: (m² + m)/2 in n is \frac{1}{2}\,n^{1}+\frac{1}{2}\,n^{2}.
std::string proof_polynomial_latex(const ProofPolynomial& p, std::string_view index_name);

// 0 for the zero polynomial, the coefficient of a lone constant term, none
// for anything that depends on a variable.
std::optional<BoundedRational> proof_polynomial_constant_value(const ProofPolynomial& p);

}  // namespace kelvra::core
