#pragma once

// Roots of exact numbers: a square root of a positive rational as a rational
// coefficient times surd pseudo-symbols, and roots with an explicit index,
// which are exact only when the root is itself rational.

#include <gmpxx.h>

#include <cstdint>
#include <optional>

#include "core/budget.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// numerator · denominator of a square root's radicand stays below 10^12
// (twelve digits): trial division up to its square root is then under a
// million divisions.
inline constexpr std::uint64_t kSquareRootRadicandBound = 1'000'000'000'000;
// Trial divisors between two budget checks: frequent enough that a canceled
// computation stops within a fraction of a millisecond.
inline constexpr std::uint64_t kTrialDivisionCheckInterval = 4'096;

// √value as w/q times one surd pseudo-symbol per prime that occurs to an odd
// power in p·q (√12 = 2·surd:3, √(1/2) = 1/2·surd:2); no conditions.
MathOutcome<RationalForm> rational_form_square_root(const BoundedRational& value, ComputationBudget& budget);

// The rational r with r^index = value, or none. Index 0 has no root.
std::optional<BoundedRational> rational_exact_root(std::uint32_t index, const BoundedRational& value);
// A negative integer has a root only for an odd index.
std::optional<mpz_class> signed_integer_exact_root(std::uint32_t index, const mpz_class& value);
// For a nonnegative integer.
std::optional<mpz_class> integer_exact_root(std::uint32_t index, const mpz_class& value);

}  // namespace kelvra::core
