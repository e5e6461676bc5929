#pragma once

// Primality by trial division, with a certificate a reader can check by
// hand: a proper factor and its cofactor, or the bound below which every
// candidate was tried.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/budget.h"
#include "core/errors.h"
#include "core/json/codec.h"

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

// How a classification was reached: the trial divisions below
// `excludedBelow` (all of them when `complete`), or a proper factor and its
// quotient.
struct PrimalityCertificate {
  std::string rule;
  std::optional<std::string> excluded_below;
  std::optional<bool> complete;
  std::optional<std::string> factor;
  std::optional<std::string> quotient;
};

// The "primality" record: "neither" below 2 (with a detail), "prime" or
// "composite" (with its divisor) at status "exact", or "unresolved" (status
// "partial") when the candidates ran out first. Members left out are not
// written.
struct PrimalityRecord {
  std::string kind = "primality";
  std::string status = "exact";
  std::string classification;
  std::string input;
  std::optional<std::string> detail;
  std::optional<std::string> divisor;
  std::optional<PrimalityCertificate> certificate;
};

const JsonRecord<PrimalityCertificate>& json_record(JsonType<PrimalityCertificate>);
const JsonRecord<PrimalityRecord>& json_record(JsonType<PrimalityRecord>);

MathOutcome<PrimalityRecord> integers_primality(const mpz_class& n, ComputationBudget& budget);

}  // namespace kelvra::core
