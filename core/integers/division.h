#pragma once

// Euclidean division and the operations that rest directly on it: division,
// residues, divisibility and windows of multiples.

#include <gmpxx.h>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// a = b·q + r with 0 <= r < |b|.
struct IntegerQuotient {
  mpz_class q;
  mpz_class r;
};

// The least non-negative residue of a modulo m; m must be positive.
mpz_class integers_residue(const mpz_class& a, const mpz_class& m);

// The Euclidean quotient and remainder; fails for b = 0, or when q or r
// exceeds 256 bits.
MathOutcome<IntegerQuotient> integers_euclidean_divide(const mpz_class& a, const mpz_class& b);

// The records of "integer_division", "integer_residue" (m positive) and
// "integer_divisibility".
MathOutcome<nlohmann::json> integers_division(const mpz_class& a, const mpz_class& b);
MathOutcome<nlohmann::json> integers_residue_record(const mpz_class& a, const mpz_class& m);
nlohmann::json integers_divisibility(const mpz_class& a, const mpz_class& b);

// Rows n·k for k = start, start + 1, ... as many as the window of the
// arguments counts (its offset is checked but moves nothing); a product past
// 256 bits becomes a row whose value is not exact.
MathOutcome<nlohmann::json> integers_multiples(const mpz_class& n, const mpz_class& start,
                                               const IntegerOperationArguments& arguments, ComputationBudget& budget);

}  // namespace kelvra::core
