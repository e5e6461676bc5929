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

// q, or q + r/d when r is not 0, every number a literal.
Expr mixed_quotient_expr(const mpz_class& quotient, const mpz_class& remainder, const mpz_class& divisor);

// On a quotient of two whole-number literals n / d with d ≥ 2 and n ≥ d:
// "quotient-zero" for each quotient with a zero left out, then
// "remainder-dropped" when the remainder is not 0.
void detect_division_slips(const Expr& node, std::vector<SlipCandidate>& out);

}  // namespace kelvra::core
