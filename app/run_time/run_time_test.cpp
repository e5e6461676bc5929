#include "app/run_time/run_time.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kelvra::app::run_time_test {
namespace {

TEST(BlockingPoolTest, AJobThatThrowsAnswersAFailureWithItsText) {
  ServiceRunTime run_time(1, 1);
  auto thrown =
      run_time.run(run_on_blocking_pool(run_time.blocking(), []() -> int { throw std::runtime_error("no memory left"); }));
  ASSERT_FALSE(thrown);
  EXPECT_EQ(thrown.error().code, kEndedJobCode);
  EXPECT_EQ(thrown.error().message, "no memory left");

  auto answered = run_time.run(run_on_blocking_pool(run_time.blocking(), [] { return 7; }));
  EXPECT_EQ(answered, Result<int>(7));
}

}  // namespace
}  // namespace kelvra::app::run_time_test
