/*
 * Turns an expression tree into one polynomial by reading children first and combining their
 * results with exact polynomial arithmetic. Each node passes through `read`, which charges the
 * meter and dispatches to the overload for its kind; compound kinds call `read` again for their
 * children. The first failure is handed up unchanged and ends the walk. Division and powers accept
 * only the forms that stay polynomial, with a power of the fixed base expressed through its own
 * variable slot.
 */
#include "core/sequences/symbolic_evaluation.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace kelvra::core {
namespace {

// The code for a formula that may be meaningful but lies outside this check, kept apart from
// undefined_expression and missing_input.
MathError symbolic_unavailable(std::string_view message) { return math_error_with_code("check_unavailable", message); }

// The whole number a rational holds, when it fits 64 signed bits.
std::optional<std::int64_t> symbolic_small_integer(const BoundedRational& value) {
  // The fit is tested before get_si, which would otherwise return a truncated number: 2^70 gives
  // nothing.
  if (value.denominator() != 1 || !value.numerator().fits_slong_p()) return std::nullopt;
  return static_cast<std::int64_t>(value.numerator().get_si());
}

// Lives for one conversion. All members refer to the caller's objects, so a reader must not
// outlive them; the meter is the only one it changes.
struct SymbolicReader {
  const ParameterValues& values;
  const ProofPolynomial& index;
  const std::vector<ProofPolynomial>& earlier_terms;
  const std::optional<BoundedRational>& geometric_base;
  SequenceMeter& meter;

  MathOutcome<ProofPolynomial> read(const SequenceExpr& node) {
    // Charged before any work on the node, so a canceled budget stops even a single leaf.
    if (auto charged = sequences_count_visit(meter); !charged) return std::unexpected(charged.error());
    return std::visit([this](const auto& v) { return read_variant(v); }, node.variant());
  }

  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::Rational& v) {
    return proof_polynomial_constant(v.value);
  }
  // A copy of whatever the caller chose for the index, which need not be the bare variable; it may
  // be m + 1.
  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::Index&) { return index; }
  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::Parameter& v) {
    const auto found = values.find(v.id);
    if (found == values.end()) {
      return std::unexpected(math_error_with_code("missing_input", "Give an exact value for " + v.id + "."));
    }
    return proof_polynomial_constant(found->second);
  }
  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::Previous& v) {
    // Both bounds protect the subtraction below: offset 0 would point one past the end and a
    // larger offset would wrap. With two earlier terms, offset 1 picks element 1, the newest, and
    // offset 2 picks element 0.
    if (v.offset == 0 || v.offset > earlier_terms.size()) {
      return std::unexpected(symbolic_unavailable("Supply a candidate for every previous term."));
    }
    return earlier_terms[earlier_terms.size() - v.offset];
  }
  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::Negate& v) {
    auto value = read(*v.value);
    if (!value) return value;
    return proof_polynomial_negate(std::move(*value));
  }
  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::Add& v) {
    // A failure on the left returns before the right side is visited or charged, so the leftmost
    // error is the one reported.
    auto left = read(*v.left);
    if (!left) return left;
    auto right = read(*v.right);
    if (!right) return right;
    return proof_polynomial_add(std::move(*left), *right, meter);
  }
  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::Multiply& v) {
    auto left = read(*v.left);
    if (!left) return left;
    auto right = read(*v.right);
    if (!right) return right;
    return proof_polynomial_multiply(*left, *right, meter);
  }
  // The denominator is judged after it has become a polynomial, so k - k counts as the constant 0
  // and not as a formula with a parameter.
  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::Divide& v) {
    auto numerator = read(*v.left);
    if (!numerator) return numerator;
    auto denominator = read(*v.right);
    if (!denominator) return denominator;
    // No cancellation is attempted: n²/n is refused like 1/n.
    const auto c = proof_polynomial_constant_value(*denominator);
    if (!c) {
      return std::unexpected(
          symbolic_unavailable("This check requires a constant nonzero denominator before cancellation."));
    }
    // A zero divisor makes the candidate itself undefined, which is a different answer from being
    // outside this check. It must be caught before the reciprocal is taken.
    if (rational_is_zero(*c)) {
      return std::unexpected(math_error_with_code("undefined_expression", "The candidate has a zero denominator."));
    }
    auto reciprocal = rational_divide(rational_one(), *c);
    if (!reciprocal) return std::unexpected(sequences_exact_operation_error(reciprocal.error()));
    return proof_polynomial_multiply(*numerator, proof_polynomial_constant(*reciprocal), meter);
  }
  // The exponent chooses the path: a constant one raises the whole base, so (1/2)^-3 gives 8, and
  // one that still contains a variable is tried as a geometric power.
  MathOutcome<ProofPolynomial> read_variant(const sequence_expr::IntegerPower& v) {
    auto base = read(*v.base);
    if (!base) return base;
    auto exponent = read(*v.exponent);
    if (!exponent) return exponent;
    if (const auto c = proof_polynomial_constant_value(*exponent)) {
      // Tested separately because symbolic_small_integer returns nothing for a fraction and for a
      // huge number alike; 1/2 and 2^70 need different errors.
      if (c->denominator() != 1) return std::unexpected(symbolic_unavailable("This check requires integer powers."));
      const auto n = symbolic_small_integer(*c);
      if (!n) return std::unexpected(math_error_with_code(kCodeComputationLimit, "The exponent is too large."));
      return proof_polynomial_power(*base, *n, meter);
    }
    return read_geometric_power(*base, *exponent);
  }

  // q^(m + s) for the fixed base q and a constant whole s ≥ 0: q^s·Q, or the
  // constant q^s when q is 1.
  MathOutcome<ProofPolynomial> read_geometric_power(const ProofPolynomial& base, const ProofPolynomial& exponent) {
    const auto b = proof_polynomial_constant_value(base);
    if (!b || !geometric_base || *b != *geometric_base) {
      return std::unexpected(symbolic_unavailable("Use one fixed geometric base for this check."));
    }
    // The shift is measured against the variable m, not against `index`. If the index stands for m
    // + 1, the exponent n - 1 is m and the shift is 0. For 2m the difference is m, which is no
    // constant and is refused.
    auto shift = proof_polynomial_subtract(exponent, proof_polynomial_variable(kProofIndexSlot), meter);
    if (!shift) return shift;
    const auto s_value = proof_polynomial_constant_value(*shift);
    // A fractional shift also leaves `s` empty, so it is refused together with a negative one.
    const auto s = s_value ? symbolic_small_integer(*s_value) : std::nullopt;
    if (!s || *s < 0) {
      return std::unexpected(symbolic_unavailable("Use a nonnegative constant shift of the geometric exponent."));
    }
    auto scale = sequences_integer_power(*geometric_base, *s, meter);
    if (!scale) return std::unexpected(scale.error());
    // With q = 1 the power is the same at every index; keeping Q as a variable would make 1^(n+2)
    // differ from 1.
    if (rational_is_one(*geometric_base)) return proof_polynomial_constant(*scale);
    ProofPolynomial power;
    // A zero scale adds no term, so the result is the empty polynomial instead of one holding a
    // zero coefficient.
    if (!rational_is_zero(*scale)) {
      ProofMonomial q_power;
      // A single factor Q, since the shift has moved into the coefficient: 2^(n+3) becomes 8·Q.
      q_power.exponents[kProofGeometricSlot] = 1;
      power.terms.emplace(q_power, std::move(*scale));
    }
    return power;
  }
};

}  // namespace

MathOutcome<ProofPolynomial> sequences_expr_to_proof_polynomial(const SequenceExpr& expression,
                                                               const ParameterValues& values,
                                                               const ProofPolynomial& index,
                                                               const std::vector<ProofPolynomial>& earlier_terms,
                                                               const std::optional<BoundedRational>& geometric_base,
                                                               SequenceMeter& meter) {
  SymbolicReader reader{values, index, earlier_terms, geometric_base, meter};
  return reader.read(expression);
}

}  // namespace kelvra::core
