#pragma once

// End-to-end tests follow what the program does once a long keeping time
// has passed (a store set aside for sixty days) without waiting for it. A
// build made for them (the CMake option KELVRA_ALLOW_TEST_CLOCK, which only
// the test tree turns on) reads the variable KELVRA_TEST_CLOCK_AHEAD when
// the notebook service is built and runs the service's wall clock that many
// seconds ahead. Every other build never reads it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/environment.h"

namespace kelvra::app {

inline constexpr std::string_view kTestClockAheadVariable = "KELVRA_TEST_CLOCK_AHEAD";
// Far enough for any keeping time the program has (days, not centuries).
inline constexpr std::int64_t kTestClockAheadMaxSeconds = 10LL * 365 * 24 * 60 * 60;

// The seconds the clock runs ahead: none when the build does not allow it or
// the variable is unset or empty. A value that is not a whole number of
// seconds from 0 to kTestClockAheadMaxSeconds is never used; the problem is
// said on standard error.
std::optional<std::int64_t> test_clock_ahead(const EnvironmentLookup& environment);

}  // namespace kelvra::app
