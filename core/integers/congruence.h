#pragma once

// Linear congruences a·x ≡ b (mod m), solved exactly with a certificate.

#include <gmpxx.h>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct IntegerOperationArguments;

// The "linearCongruence" record for a positive m: the empty set with the
// remainder that obstructs it, or the progression x0 + k·(m / g) with a
// window of its g solutions modulo m (read from the arguments only when
// there are solutions) and the substitution of x0 back.
MathOutcome<nlohmann::json> integers_linear_congruence(const mpz_class& a, const mpz_class& b, const mpz_class& m,
                                                       const IntegerOperationArguments& arguments,
                                                       ComputationBudget& budget);

}  // namespace kelvra::core
