#pragma once

// Arithmetic modulo a positive integer, and inverses from Bezout
// coefficients.

#include <gmpxx.h>

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/integers/integer_records.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// Largest exponent of a modular power: square-and-multiply needs at most 20
// rounds for it, so the charge stays far below the operation budget.
inline constexpr std::int64_t kModularExponentLimit = 1'000'000;

// m itself when it is positive; otherwise modulus_domain.
MathOutcome<mpz_class> require_positive_modulus(mpz_class m);

// The "integer_modular" record for a positive m and the input a: reads
// `mode`, then the input `b` (add, subtract, multiply) or the literal
// `exponent` (power).
MathOutcome<nlohmann::json> integers_modular(const IntegerInputs& inputs, const IntegerOperationArguments& arguments,
                                             const mpz_class& m, const mpz_class& a, ComputationBudget& budget);

// The "inverse" record of a modulo m (m at least 2), from the Euclid trace of
// (a, m): whether an inverse exists, the inverse in 0 to m - 1, gcd and the
// coefficients.
MathOutcome<nlohmann::json> integers_modular_inverse(const mpz_class& a, const mpz_class& m,
                                                     ComputationBudget& budget);

}  // namespace kelvra::core
