#pragma once

// A wait clock that stands still until the test moves it, read by a waiting
// task's thread while the test's thread moves it: a wait for a permit ends
// when the test says, not at the pace of a busy machine.

#include <atomic>
#include <chrono>

#include "core/budget.h"

namespace kelvra::app::testing {

class HeldWaitClock final : public core::BudgetClock {
 public:
  TimePoint now() const override { return TimePoint(TimePoint::duration(ticks_.load())); }
  void move_on(std::chrono::steady_clock::duration by) { ticks_ += by.count(); }

 private:
  std::atomic<TimePoint::rep> ticks_{0};
};

}  // namespace kelvra::app::testing
