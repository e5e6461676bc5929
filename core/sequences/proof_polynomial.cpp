/*
 * Does exact arithmetic on polynomials stored as sorted maps from monomial to nonzero coefficient.
 * Sums and products pass each new term through one collecting step, which merges like monomials,
 * drops those that cancel and enforces the term limit. Subtraction, powers and index shifts are
 * built on addition and multiplication and so inherit their limits and charges. Because cancelled
 * terms leave the map, equal polynomials have equal maps and zero is the empty map, which the
 * proofs rely on. The first error ends an operation and is returned in place of a partial result.
 */
#include "core/sequences/proof_polynomial.h"

#include <limits>
#include <utility>

namespace kelvra::core {
namespace {

// Collects c·monomial into p in place: a sum of 0 removes the monomial, and
// the term limit is checked after every collected term.
MathOutcome<void> proof_collect_term(ProofPolynomial& p, const ProofMonomial& monomial, const BoundedRational& c) {
  // A new monomial stores c as it is, so c must not be 0. The callers pass stored coefficients or
  // products of two of them, which are nonzero.
  const auto [slot, inserted] = p.terms.try_emplace(monomial, c);
  if (!inserted) {
    auto sum = rational_add(slot->second, c);
    if (!sum) return std::unexpected(sequences_exact_operation_error(sum.error()));
    if (rational_is_zero(*sum)) {
      // Example: collecting −3m into 2 + 3m leaves just 2. The iterator is invalid after this and
      // is not used again.
      p.terms.erase(slot);
    } else {
      slot->second = std::move(*sum);
    }
  }
  if (p.terms.size() > kProofPolynomialTermLimit) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "Polynomial expansion exceeds 256 monomials."));
  }
  return {};
}

// A value-initialised monomial has exponent 0 in each slot, which is the monomial 1.
bool proof_is_constant_monomial(const ProofMonomial& monomial) { return monomial == ProofMonomial{}; }

}  // namespace

ProofPolynomial proof_polynomial_constant(const BoundedRational& c) {
  ProofPolynomial p;
  // A stored 0 would make this polynomial differ from the empty map under == and count as a
  // nonzero residual.
  if (!rational_is_zero(c)) p.terms.emplace(ProofMonomial{}, c);
  return p;
}

ProofPolynomial proof_polynomial_variable(std::size_t slot) {
  // A slot out of range is a mistake in the calling code and not a result of user input, so it is
  // not reported as a MathOutcome.
  if (slot >= kProofSlotCount) broken_invariant("proof polynomials", "a variable slot past the last one");
  ProofMonomial monomial;
  monomial.exponents[slot] = 1;
  ProofPolynomial p;
  p.terms.emplace(monomial, rational_one());
  return p;
}

ProofPolynomial proof_polynomial_negate(ProofPolynomial p) {
  // The negative of a nonzero coefficient is nonzero and the keys do not change, so no term has to
  // be removed.
  for (auto& [monomial, c] : p.terms) c = rational_negate(c);
  return p;
}

// p is the function's own copy: a failure halfway leaves the caller's polynomial as it was, and
// adding a polynomial to itself is fine. Callers that no longer need p move it in.
MathOutcome<ProofPolynomial> proof_polynomial_add(ProofPolynomial p, const ProofPolynomial& r, SequenceMeter& meter) {
  for (const auto& [monomial, c] : r.terms) {
    if (auto charged = sequences_count_visit(meter); !charged) return std::unexpected(charged.error());
    if (auto added = proof_collect_term(p, monomial, c); !added) return std::unexpected(added.error());
  }
  return p;
}

MathOutcome<ProofPolynomial> proof_polynomial_subtract(ProofPolynomial p, const ProofPolynomial& r,
                                                       SequenceMeter& meter) {
  // Works on a negated copy of r, so the charge is one visit per term of r, as for an addition.
  return proof_polynomial_add(std::move(p), proof_polynomial_negate(r), meter);
}

MathOutcome<ProofPolynomial> proof_polynomial_multiply(const ProofPolynomial& p, const ProofPolynomial& r,
                                                       SequenceMeter& meter) {
  // Both sizes are at most a few hundred, so the product cannot overflow.
  if (p.terms.size() * r.terms.size() > kProofPolynomialProductLimit) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "Polynomial expansion exceeds 256 products before collection."));
  }
  ProofPolynomial product;
  for (const auto& [left_monomial, left_c] : p.terms) {
    for (const auto& [right_monomial, right_c] : r.terms) {
      if (auto charged = sequences_count_visit(meter); !charged) return std::unexpected(charged.error());
      ProofMonomial monomial;
      // Total over all slots, so m³·Q⁴ counts as 7 and is refused although neither exponent is
      // above six.
      unsigned degree = 0;
      for (std::size_t slot = 0; slot < kProofSlotCount; ++slot) {
        // Added as unsigned and tested before narrowing: 200 + 100 = 300 would become 44 in eight
        // bits.
        const unsigned exponent = unsigned{left_monomial.exponents[slot]} + unsigned{right_monomial.exponents[slot]};
        if (exponent > std::numeric_limits<std::uint8_t>::max()) {
          return std::unexpected(math_error_with_code(kCodeComputationLimit, "The polynomial degree is too large."));
        }
        monomial.exponents[slot] = static_cast<std::uint8_t>(exponent);
        degree += exponent;
      }
      // Tested for each product before collection, so a term of too high a degree is refused even
      // if a later one would cancel it.
      if (degree > kProofPolynomialDegreeLimit) {
        return std::unexpected(
            math_error_with_code(kCodeComputationLimit, "Formula checking supports polynomial degree at most six."));
      }
      auto c = rational_multiply(left_c, right_c);
      if (!c) return std::unexpected(sequences_exact_operation_error(c.error()));
      // The visit for this product was charged above.
      if (auto added = proof_collect_term(product, monomial, *c); !added) return std::unexpected(added.error());
    }
  }
  return product;
}

MathOutcome<ProofPolynomial> proof_polynomial_power(const ProofPolynomial& p, std::int64_t n, SequenceMeter& meter) {
  // Must come before the range test, which would refuse 2 to the power −2 although it is exactly
  // 1/4. The zero polynomial takes this path too, as the constant 0.
  if (const auto c = proof_polynomial_constant_value(p)) {
    auto raised = sequences_integer_power(*c, n, meter);
    if (!raised) return std::unexpected(raised.error());
    return proof_polynomial_constant(*raised);
  }
  // Bounds the number of rounds, not the degree of the result: (m²)⁴ passes here and fails in the
  // fourth multiplication, at degree 8.
  if (n < 0 || n > static_cast<std::int64_t>(kProofPolynomialDegreeLimit)) {
    return std::unexpected(
        math_error_with_code("check_unavailable", "Use a polynomial of degree at most six for this check."));
  }
  // With n = 0 the loop does not run and the result is 1.
  ProofPolynomial result = proof_polynomial_constant(rational_one());
  for (std::int64_t round = 0; round < n; ++round) {
    auto next = proof_polynomial_multiply(result, p, meter);
    if (!next) return std::unexpected(next.error());
    result = std::move(*next);
  }
  return result;
}

MathOutcome<ProofPolynomial> proof_polynomial_shift_index(const ProofPolynomial& p, std::int64_t a,
                                                          SequenceMeter& meter) {
  ProofPolynomial shifted_index = proof_polynomial_variable(kProofIndexSlot);
  // For a = 0 the constant is left out, because the map must not hold a 0.
  if (a != 0) shifted_index.terms.emplace(ProofMonomial{}, rational_from_integer(a));
  ProofPolynomial total;
  // Each term is expanded by itself and added to the total, where like monomials merge. For m² and
  // a = −1, the factor (m − 1)² gives 1 − 2m + m².
  for (const auto& [monomial, c] : p.terms) {
    ProofPolynomial term = proof_polynomial_constant(c);
    for (std::size_t slot = 0; slot < kProofSlotCount; ++slot) {
      // A factor to the power 0 is 1 and would only cost products.
      if (monomial.exponents[slot] == 0) continue;
      const ProofPolynomial variable =
          slot == kProofIndexSlot ? shifted_index : proof_polynomial_variable(slot);
      auto factor = proof_polynomial_power(variable, monomial.exponents[slot], meter);
      if (!factor) return std::unexpected(factor.error());
      auto next = proof_polynomial_multiply(term, *factor, meter);
      if (!next) return std::unexpected(next.error());
      term = std::move(*next);
    }
    // The moved-from total is not read again before it is assigned below or the function returns.
    auto sum = proof_polynomial_add(std::move(total), term, meter);
    if (!sum) return std::unexpected(sum.error());
    total = std::move(*sum);
  }
  return total;
}

MathOutcome<BoundedRational> proof_polynomial_evaluate_at_index(const ProofPolynomial& p, std::int64_t i,
                                                                SequenceMeter& meter) {
  const BoundedRational at = rational_from_integer(i);
  BoundedRational total = rational_zero();
  for (const auto& [monomial, c] : p.terms) {
    for (std::size_t slot = 0; slot < kProofSlotCount; ++slot) {
      // Only the index has a number here. A term with any other variable is refused before its own
      // arithmetic starts.
      if (slot != kProofIndexSlot && monomial.exponents[slot] != 0) {
        return std::unexpected(
            math_error_with_code("check_unavailable", "The candidate contains an unbound proof variable."));
      }
    }
    // The constant term takes this path with exponent 0, so at index 0 it needs 0⁰ to be 1.
    // Example: 2 − 3m at 4 is 2·1 + (−3)·4 = −10.
    auto power = sequences_integer_power(at, monomial.exponents[kProofIndexSlot], meter);
    if (!power) return std::unexpected(power.error());
    auto term = rational_multiply(c, *power);
    if (!term) return std::unexpected(sequences_exact_operation_error(term.error()));
    auto sum = rational_add(total, *term);
    if (!sum) return std::unexpected(sequences_exact_operation_error(sum.error()));
    total = std::move(*sum);
  }
  return total;
}

std::string proof_polynomial_latex(const ProofPolynomial& p, std::string_view index_name) {
  if (p.terms.empty()) return "0";
  std::string text;
  bool first_term = true;
  for (const auto& [monomial, c] : p.terms) {
    // The sign stays with the coefficient, so 2 − 3m in n is written 2+-3\,n^{1}.
    if (!first_term) text += '+';
    first_term = false;
    text += rational_to_latex(c);
    for (std::size_t slot = 0; slot < kProofSlotCount; ++slot) {
      const unsigned exponent = monomial.exponents[slot];
      if (exponent == 0) continue;
      text += "\\,";
      if (slot == kProofIndexSlot) {
        text += index_name;
      } else if (slot == kProofGeometricSlot) {
        text += "q^m";
      } else {
        text += "u_{" + std::to_string(slot) + "}";
      }
      text += "^{" + std::to_string(exponent) + "}";
    }
  }
  return text;
}

std::optional<BoundedRational> proof_polynomial_constant_value(const ProofPolynomial& p) {
  if (p.terms.empty()) return rational_zero();
  // The monomial 1 can occur once in the map, so a polynomial with two or more terms must contain
  // a variable. A lone term such as 3m is ruled out by the key test.
  if (p.terms.size() == 1 && proof_is_constant_monomial(p.terms.begin()->first)) return p.terms.begin()->second;
  return std::nullopt;
}

}  // namespace kelvra::core
