#include "app/test_clock.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvra::app {
namespace {

EnvironmentLookup with_ahead(std::optional<std::string> value) {
  return [value](std::string_view name) { return name == kTestClockAheadVariable ? value : std::nullopt; };
}

// The test tree is built with the switch on, so the variable is read here.
TEST(TestClockAhead, OnlyAWholeNumberOfSecondsWithinTheLimitMovesTheClock) {
  EXPECT_EQ(test_clock_ahead(with_ahead(std::nullopt)), std::nullopt);
  EXPECT_EQ(test_clock_ahead(with_ahead("")), std::nullopt);
  EXPECT_EQ(test_clock_ahead(with_ahead("0")), 0);
  EXPECT_EQ(test_clock_ahead(with_ahead("5184001")), 5'184'001);
  EXPECT_EQ(test_clock_ahead(with_ahead(std::to_string(kTestClockAheadMaxSeconds))), kTestClockAheadMaxSeconds);
  for (const char* refused : {"-1", "1.5", "60d", " 60", "315360001"}) {
    EXPECT_EQ(test_clock_ahead(with_ahead(refused)), std::nullopt) << refused;
  }
}

}  // namespace
}  // namespace kelvra::app
