#pragma once

// Euclid's algorithm with a row per division step and Bezout coefficients
// for the inputs as given, signs included.

#include <gmpxx.h>

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/json/json_box.h"

namespace kelvra::core {

// Steps one trace may take. Inputs of 256 bits need fewer than 400 (the
// Fibonacci pairs are the worst case); the limit stops a trace long before
// its rows could crowd the reply.
inline constexpr std::size_t kEuclidTraceRowLimit = 1'024;

struct EuclidTrace {
  // One object per division step: a, b, q, r, u, v (texts) and latex, where
  // r = u·(first input) + v·(second input).
  JsonBox rows;
  mpz_class gcd;  // >= 0; 0 only for two zero inputs
  mpz_class x;    // a·x + b·y = gcd
  mpz_class y;
  bool swapped = false;  // |a| < |b|, so the steps ran on (|b|, |a|)
};

// Charges 8 integer operations per step; every coefficient is checked
// against its bound and the final pair is substituted back.
MathOutcome<EuclidTrace> integers_euclid_trace(const mpz_class& a, const mpz_class& b, ComputationBudget& budget);

// The "euclid" record: gcd, lcm (a value record: its magnitude may exceed
// the bound without failing the operation), u, v, rows and certificate.
MathOutcome<nlohmann::json> integers_euclid(const mpz_class& a, const mpz_class& b, ComputationBudget& budget);

}  // namespace kelvra::core
