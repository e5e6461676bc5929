#pragma once

// A budget clock that stands still until a test moves it, so that a spent
// deadline is reached without waiting for it.

#include <chrono>

#include "core/budget.h"

namespace kelvra::test_support {

class ManualBudgetClock final : public core::BudgetClock {
 public:
  TimePoint now() const override { return instant; }

  // Moves the clock past the deadline of a budget started at the current
  // instant.
  void pass_deadline() { instant += core::kBudgetTimeAllowance + std::chrono::seconds(1); }

  TimePoint instant{};
};

}  // namespace kelvra::test_support
