/*
 * Computes n ÷ d once with GMP and derives every finding from that one LongDivision: wrong mixed
 * values, the right value they are set against, and the texts that word them. The detector filters
 * the node before dividing, so the arithmetic sees only natural literals with a divisor of at
 * least 2. Candidates are appended to the caller's vector, zero-left-out ones first, and a node
 * that does not qualify leaves it untouched.
 */
#include "core/slips/long_division_slips.h"

#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/undoing/division_remainder.h"

namespace kelvra::core {

namespace {

Expr whole_number_literal(const mpz_class& value) {
  // The numbers here are parts of a bounded literal, so within the bound.
  return make_rational(rational_check_bound(mpq_class(value)).value());
}

}  // namespace

std::vector<SlipSlot> division_slip_slots(const LongDivision& division, const std::optional<mpz_class>& written) {
  std::vector<SlipSlot> slots{{"dividend", division.dividend.get_str()},
                              {"divisor", division.divisor.get_str()},
                              {"quotient", division.quotient.get_str()},
                              {"remainder", division.remainder.get_str()}};
  // The step slots belong to a written quotient, so a dropped remainder is worded with the four
  // base slots.
  if (!written) return slots;
  slots.push_back({"written", written->get_str()});
  if (auto step = first_zero_quotient_digit(division.dividend, division.divisor)) {
    slots.push_back({"before", std::move(step->before)});
    slots.push_back({"small", std::move(step->small)});
  }
  return slots;
}

Expr mixed_quotient_expr(const mpz_class& quotient, const mpz_class& remainder, const mpz_class& divisor) {
  // A zero remainder gives the bare quotient: 1005/5 is 201, not 201+0/5.
  if (remainder == 0) return whole_number_literal(quotient);
  return flatten_sum_terms({whole_number_literal(quotient),
                            expr::Divide{whole_number_literal(remainder), whole_number_literal(divisor)}});
}

void detect_division_slips(const Expr& node, std::vector<SlipCandidate>& out) {
  const auto* quotient = node.as<expr::Divide>();
  if (!quotient) return;
  const auto* numerator = quotient->numerator->as<expr::Rational>();
  const auto* denominator = quotient->denominator->as<expr::Rational>();
  if (!numerator || !denominator) return;
  auto n = rational_as_natural(numerator->value);
  auto d = rational_as_natural(denominator->value);
  // With n < d the quotient would be 0, so 3/5 stops here, and d = 0 never reaches the division
  // below.
  if (!n || !d || *d < 2 || *n < *d) return;

  LongDivision division{std::move(*n), std::move(*d), 0, 0};
  mpz_fdiv_qr(division.quotient.get_mpz_t(), division.remainder.get_mpz_t(), division.dividend.get_mpz_t(),
              division.divisor.get_mpz_t());
  const Expr right = mixed_quotient_expr(division.quotient, division.remainder, division.divisor);
  // The true remainder is kept, so 102/5 yields 2+2/5 against 20+2/5.
  for (const mpz_class& written : quotient_zero_candidates(division.quotient)) {
    out.push_back(make_slip_candidate(Slip::QuotientZero,
                                      mixed_quotient_expr(written, division.remainder, division.divisor), right,
                                      /*with_parts=*/true, division_slip_slots(division, written), node));
  }
  // Without a remainder the bare quotient is the right answer, not a slip.
  if (division.remainder != 0) {
    out.push_back(make_slip_candidate(Slip::RemainderDropped, whole_number_literal(division.quotient), right,
                                      /*with_parts=*/true, division_slip_slots(division, std::nullopt), node));
  }
}

}  // namespace kelvra::core
