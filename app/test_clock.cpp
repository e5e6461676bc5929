#include "app/test_clock.h"

#include <cstdio>

#include "core/text/decimal_integer.h"

// The build option arrives as a compile definition of this file alone
// (CMakeLists.txt), so turning it on recompiles nothing else.

namespace kelvra::app {

std::optional<std::int64_t> test_clock_ahead(const EnvironmentLookup& environment) {
#ifdef KELVRA_ALLOW_TEST_CLOCK
  const std::optional<std::string> value = environment(kTestClockAheadVariable);
  if (!value || value->empty()) return std::nullopt;
  const std::optional<std::int64_t> seconds = core::read_signed_decimal_int64(*value);
  if (seconds && *seconds >= 0 && *seconds <= kTestClockAheadMaxSeconds) return seconds;
  std::fputs("kelvra: KELVRA_TEST_CLOCK_AHEAD is ignored: it must be a whole number of seconds; the clock keeps the time\n",
             stderr);
  return std::nullopt;
#else
  (void)environment;
  return std::nullopt;
#endif
}

}  // namespace kelvra::app
