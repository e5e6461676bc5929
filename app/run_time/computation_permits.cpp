/*
 * Makes awaitable waits out of a queue that can only be polled, by sleeping one tick between
 * looks, and builds the errors for computations that failed or were canceled. Both public waits
 * end in wait_in_queue, which differs for short work only in having a second semaphore to try at
 * each look.
 */
#include "app/run_time/computation_permits.h"

#include <utility>

#include "app/diagnostics.h"

namespace kelvra::app {

// Shares its code with kEndedJobCode but carries a fixed sentence, so the exception's text stays
// out of this answer.
AppError computation_error() {
  return new_app_error("computation_error", "The mathematical computation could not finish.");
}

AppError calculation_canceled_error() { return new_app_error("canceled", "The calculation was canceled."); }

void log_ended_computation(const AppError& ended) {
  write_failure_diagnostic("a computation ended by an exception", ended);
}

namespace {

// Polls a place in one semaphore's queue until it is granted, or until
// `other`, when given, has a permit free; ends early on cancel, deadline or
// the semaphore's closing.
Task<std::expected<Permit, PermitWaitEnd>> wait_in_queue(
    std::shared_ptr<AsyncSemaphore> semaphore, std::shared_ptr<AsyncSemaphore> other, std::function<bool()> canceled,
    std::optional<std::chrono::steady_clock::time_point> deadline, const core::BudgetClock& clock) {
  // Made once, outside the loop: queueing again at each tick would lose the waiter's turn.
  auto acquisition = semaphore->enqueue();
  for (;;) {
    std::optional<Permit> permit;
    switch (acquisition.poll(permit)) {
      case QueuedAcquisition::State::Granted:
        co_return std::move(*permit);
      case QueuedAcquisition::State::Closed:
        co_return std::unexpected(PermitWaitEnd::Closed);
      case QueuedAcquisition::State::Waiting:
        // Leaves the switch only; the loop goes on to the checks below.
        break;
    }
    if (other) {
      if (auto free = other->try_acquire()) co_return std::move(*free);
    }
    // Looked at before the deadline, so a wait that is both canceled and late ends as Canceled.
    if (canceled && canceled()) co_return std::unexpected(PermitWaitEnd::Canceled);
    if (deadline && clock.now() >= *deadline) {
      co_return std::unexpected(PermitWaitEnd::DeadlineReached);
    }
    // With looks at about 0, 20, 40 and 60 ms, a deadline at 50 ms is noticed at 60.
    co_await sleep_for(kPermitWaitTick);
  }
}

}  // namespace

Task<std::expected<Permit, PermitWaitEnd>> wait_for_computation_permit(
    std::shared_ptr<AsyncSemaphore> semaphore, std::function<bool()> canceled,
    std::optional<std::chrono::steady_clock::time_point> deadline, const core::BudgetClock& clock) {
  co_return co_await wait_in_queue(std::move(semaphore), nullptr, std::move(canceled), deadline, clock);
}

Task<std::expected<Permit, PermitWaitEnd>> wait_for_short_work_permit(
    std::shared_ptr<AsyncSemaphore> computation, std::shared_ptr<AsyncSemaphore> short_lane,
    std::optional<std::chrono::steady_clock::time_point> deadline, const core::BudgetClock& clock,
    std::function<bool()> canceled) {
  // wait_in_queue polls the short lane first, so without this try a short job could take the
  // lane's permit while a computation permit was free.
  if (auto free = computation->try_acquire()) co_return std::move(*free);
  co_return co_await wait_in_queue(std::move(short_lane), std::move(computation), std::move(canceled), deadline,
                                   clock);
}

}  // namespace kelvra::app
