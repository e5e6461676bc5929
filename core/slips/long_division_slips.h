#pragma once

// The two typical slips of a written long division n ÷ d of whole numbers: a
// zero left out of the quotient, and the quotient given without its
// remainder; and the slots that word them.

#include <gmpxx.h>

#include <optional>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// n = d·q + r as the detector worked it out.
struct LongDivision {
  mpz_class dividend;
  mpz_class divisor;
  mpz_class quotient;
  mpz_class remainder;
};

// "dividend", "divisor", "quotient", "remainder"; with a written quotient
// also "written" and, when the long division has a step with quotient digit
// 0 after its first nonzero digit, "before" and "small" of that step.
std::vector<SlipSlot> division_slip_slots(const LongDivision& division, const std::optional<mpz_class>& written);

// Appends the whole number the text reads as (an optional sign, then digits)
// unless it does not read, is 0, equals the true quotient or is listed.
void add_written_quotient(const mpz_class& quotient, std::vector<mpz_class>& candidates, std::string_view text);

// The quotients written with a zero left out: q's decimal text without each
// "0" in turn, then without every "0"; distinct, none equal to q. Empty for
// a one-digit q.
std::vector<mpz_class> quotient_zero_candidates(const mpz_class& quotient);

// q, or q + r/d when r is not 0, every number a literal.
Expr mixed_quotient_expr(const mpz_class& quotient, const mpz_class& remainder, const mpz_class& divisor);

// On a quotient of two whole-number literals n / d with d ≥ 2 and n ≥ d:
// "quotient-zero" for each quotient with a zero left out, then
// "remainder-dropped" when the remainder is not 0.
void detect_division_slips(const Expr& node, std::vector<SlipCandidate>& out);

}  // namespace kelvra::core
