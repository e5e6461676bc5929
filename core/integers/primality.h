#pragma once

// Primality by trial division, with a certificate a reader can check by
// hand: a proper factor and its cofactor, or the bound below which every
// candidate was tried.

#include <gmpxx.h>

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

// Integer operations charged per trial division.
inline constexpr std::uint64_t kTrialDivisionCharge = 3;

// Charges one trial division to the budget: its integer operations and the
// shared cancel test (the deadline on every 64th trial), then one candidate. False, with nothing
// counted, when the budget's candidates (shared by every search of the
// computation) are spent; the search then stops without failing.
MathOutcome<bool> integers_take_trial(ComputationBudget& budget);

// The next candidate after d: 2, 3, 5, 7, 9, 11, ... (every odd number, not
// only primes).
constexpr unsigned long integers_next_candidate(unsigned long d) { return d == 2 ? 3 : d + 2; }

// The "primality" record: "neither" below 2, "prime" or "composite"
// (status "exact"), or "unresolved" (status "partial") when the candidates
// ran out first.
MathOutcome<nlohmann::json> integers_primality(const mpz_class& n, ComputationBudget& budget);

}  // namespace kelvra::core
