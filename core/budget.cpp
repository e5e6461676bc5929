/*
 * Limits how much work and time a calculation may take and lets it be canceled from outside. A
 * counting function first charges its own counter and tests that limit, then runs the shared check
 * of cancellation, steps, definition nodes and deadline. Counters grow by saturating addition, so
 * a huge amount cannot wrap one back under its limit. Visit budgets follow the same pattern with a
 * single counter and their own error code for limits.
 */
#include "core/budget.h"

#include <utility>

namespace kelvra::core {
namespace {

class SteadyBudgetClock final : public BudgetClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
};

MathError canceled_error() {
  return math_error_with_code(kCodeCanceled, "The calculation was canceled.");
}

MathError general_limit_error() {
  return math_error_with_code(kCodeComputationLimit,
                              "The exact calculation reached its work or time limit.");
}

// The hook is optional and is called only while the flag is unset.
bool is_canceled(const ComputationBudget& budget) {
  // Acquire pairs with the canceller's store; the flag carries no data, but
  // the ordering costs nothing on the platforms we build for.
  if (budget.cancel_flag->load(std::memory_order_acquire)) {
    return true;
  }
  return budget.outside_cancel_hook && budget.outside_cancel_hook();
}

}  // namespace

const BudgetClock& steady_budget_clock() {
  // Never destroyed, so budgets made during static destruction still have a
  // clock to read.
  static const SteadyBudgetClock* const clock = new SteadyBudgetClock();
  return *clock;
}

CancelFlag make_cancel_flag() { return std::make_shared<std::atomic<bool>>(false); }

ComputationBudget start_computation_budget(const BudgetClock& clock) {
  return start_cancelable_computation_budget(make_cancel_flag(), clock);
}

ComputationBudget start_cancelable_computation_budget(CancelFlag cancel_flag,
                                                      const BudgetClock& clock) {
  ComputationBudget budget;
  // A null flag is replaced by a fresh one, since the checks dereference it without testing.
  budget.cancel_flag = cancel_flag ? std::move(cancel_flag) : make_cancel_flag();
  // Only the address is kept, so the clock must outlive the budget.
  budget.clock = &clock;
  budget.deadline = clock.now() + kBudgetTimeAllowance;
  return budget;
}

// The part starts with fresh counters but shares the whole's flag, hook, clock and deadline. It
// can be canceled together with the whole and gets no extra time; its steps are not added back
// here.
ComputationBudget start_part_budget(const ComputationBudget& whole) {
  ComputationBudget part;
  part.cancel_flag = whole.cancel_flag;
  part.outside_cancel_hook = whole.outside_cancel_hook;
  part.clock = whole.clock;
  part.deadline = whole.deadline;
  return part;
}

namespace {

// The step and definition counters of the shared check.
bool budget_counters_within_limits(const ComputationBudget& budget) {
  // Data and integer operations are not tested here; their limits are enforced only where they are
  // charged.
  return budget.steps <= kBudgetStepLimit && budget.definition_nodes <= kBudgetDefinitionNodeLimit;
}

}  // namespace

MathOutcome<void> check_computation_budget(ComputationBudget& budget, std::uint64_t amount) {
  // Comes before the charge, so a canceled calculation reports the cancellation even when a limit
  // is passed as well, and its step count stays as it was.
  if (is_canceled(budget)) {
    return std::unexpected(canceled_error());
  }
  budget.steps = budget_saturating_add(budget.steps, amount);
  if (!budget_counters_within_limits(budget)) {
    return std::unexpected(general_limit_error());
  }
  // The clock is the one costly test, so it runs only when the counters pass.
  if (budget.clock->now() > budget.deadline) {
    return std::unexpected(general_limit_error());
  }
  return {};
}

MathOutcome<void> check_computation_budget_at_tick_in_full(ComputationBudget& budget, std::uint64_t tick) {
  // Ticks that leave remainder 1, such as the first, get the full check with its clock reading;
  // the others only look for a cancellation. The amount 0 tests the budget without charging a
  // step.
  if (tick % kBudgetClockInterval == 1 || is_canceled(budget)) return check_computation_budget(budget, 0);
  return {};
}

namespace {

MathOutcome<void> charge_data_operations(ComputationBudget& budget, std::uint64_t amount) {
  // The counter is raised before the test and stays raised on failure, so later charges fail too.
  // Reaching the limit exactly is still allowed.
  budget.data_operations = budget_saturating_add(budget.data_operations, amount);
  if (budget.data_operations > kBudgetDataOperationLimit) {
    return std::unexpected(math_error_with_code(
        kCodeComputationLimit, "Data calculation reached one million operations."));
  }
  return {};
}

}  // namespace

MathOutcome<void> count_data_operations(ComputationBudget& budget, std::uint64_t amount) {
  // The charge goes first, so when both limits are passed the message names the data operations
  // rather than the general limit.
  if (auto charged = charge_data_operations(budget, amount); !charged) return charged;
  return check_computation_budget(budget, 0);
}

MathOutcome<void> count_data_operations_at_tick(ComputationBudget& budget, std::uint64_t amount,
                                                std::uint64_t tick) {
  if (auto charged = charge_data_operations(budget, amount); !charged) return charged;
  return check_computation_budget_at_tick(budget, tick);
}

namespace {

MathOutcome<void> charge_integer_operations(ComputationBudget& budget, std::uint64_t amount) {
  budget.integer_operations = budget_saturating_add(budget.integer_operations, amount);
  if (budget.integer_operations > kBudgetIntegerOperationLimit) {
    return std::unexpected(math_error_with_code(
        kCodeComputationLimit, "Integer calculation reached one million operations."));
  }
  return {};
}

}  // namespace

MathOutcome<void> count_integer_operations(ComputationBudget& budget, std::uint64_t amount) {
  const std::uint64_t before = budget.integer_operations;
  if (auto charged = charge_integer_operations(budget, amount); !charged) return charged;
  // The clock is read on the first charge and whenever the counter passes a
  // multiple of kBudgetClockInterval: engines charge a few operations per
  // step, and a clock read costs more than such a step.
  if (before == 0 || before / kBudgetClockInterval != budget.integer_operations / kBudgetClockInterval) {
    return check_computation_budget(budget, 0);
  }
  // Between clock readings the cheap tests still run, so a cancellation is noticed at the very
  // next charge; only a passed deadline can go unnoticed for a while.
  if (is_canceled(budget)) return std::unexpected(canceled_error());
  if (!budget_counters_within_limits(budget)) return std::unexpected(general_limit_error());
  return {};
}

MathOutcome<void> count_integer_operations_at_tick(ComputationBudget& budget, std::uint64_t amount,
                                                   std::uint64_t tick) {
  if (auto charged = charge_integer_operations(budget, amount); !charged) return charged;
  return check_computation_budget_at_tick(budget, tick);
}

MathOutcome<void> count_definition_expansion(ComputationBudget& budget) {
  // Each call counts one node. The specific message is given here, before the shared check would
  // report the same counter with the general one.
  budget.definition_nodes = budget_saturating_add(budget.definition_nodes, 1);
  if (budget.definition_nodes > kBudgetDefinitionNodeLimit) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "Definition expansion exceeds 1,024 nodes."));
  }
  return check_computation_budget(budget, 0);
}

VisitBudget start_visit_budget(const BudgetClock& clock) { return start_cancelable_visit_budget(make_cancel_flag(), clock); }

VisitBudget start_cancelable_visit_budget(CancelFlag cancel_flag, const BudgetClock& clock) {
  VisitBudget budget;
  budget.cancel_flag = cancel_flag ? std::move(cancel_flag) : make_cancel_flag();
  budget.clock = &clock;
  budget.deadline = clock.now() + kBudgetTimeAllowance;
  return budget;
}

// Every call counts as a visit, even one that ends in an error. Cancellation is tested first, then
// the visit limit, and the clock last, on the first visit and once per interval after it.
MathOutcome<void> check_visit_budget_in_full(VisitBudget& budget) {
  // Saturating, so an absurd number of failed checks can never wrap the count
  // back under the limit.
  budget.visits = budget_saturating_add(budget.visits, 1);
  if (budget.cancel_flag->load(std::memory_order_acquire) ||
      (budget.outside_cancel_hook && budget.outside_cancel_hook())) [[unlikely]] {
    return std::unexpected(math_error_with_code(kCodeCanceled, "The computation was canceled."));
  }
  if (budget.visits > budget.visit_limit) [[unlikely]] {
    return std::unexpected(math_error_with_code(kCodeLimitExceeded, "The node-visit budget was reached."));
  }
  if (budget.visits % kVisitBudgetClockInterval == 1 && budget.clock->now() >= budget.deadline) [[unlikely]] {
    return std::unexpected(
        math_error_with_code(kCodeLimitExceeded, "The two-second computation deadline was reached."));
  }
  return {};
}

// Only builds the error; no budget is read or charged.
MathError work_limit_error() {
  return math_error_with_code(
      kCodeComputationLimit,
      "This expression requires more symbolic expansion than the current notebook supports.");
}

}  // namespace kelvra::core
