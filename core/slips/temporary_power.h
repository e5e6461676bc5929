#pragma once

// Stand-in declaration of the exact power routine until core/rational.h
// declares it; delete together with temporary_power.cpp then.

#include <cstdint>

#include "core/errors.h"
#include "core/rational.h"

namespace kelvra::core {

// base^exponent exactly; a result past the rational bound, or 0 to a
// negative power, fails.
MathOutcome<BoundedRational> rational_power_exact(const BoundedRational& base, std::int64_t exponent);

}  // namespace kelvra::core
