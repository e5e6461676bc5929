#include "app/run_time/computation_permits.h"

#include <utility>

#include "app/diagnostics.h"

namespace kelvra::app {

AppError computation_error() {
  return new_app_error("computation_error", "The mathematical computation could not finish.");
}

void log_ended_computation(const AppError& ended) {
  write_failure_diagnostic("a computation ended by an exception", ended);
}

Task<std::expected<Permit, PermitWaitEnd>> wait_for_computation_permit(
    std::shared_ptr<AsyncSemaphore> semaphore, std::function<bool()> canceled,
    std::optional<std::chrono::steady_clock::time_point> deadline, const core::BudgetClock& clock) {
  auto acquisition = semaphore->enqueue();
  for (;;) {
    std::optional<Permit> permit;
    switch (acquisition.poll(permit)) {
      case QueuedAcquisition::State::Granted:
        co_return std::move(*permit);
      case QueuedAcquisition::State::Closed:
        co_return std::unexpected(PermitWaitEnd::Closed);
      case QueuedAcquisition::State::Waiting:
        break;
    }
    if (canceled && canceled()) co_return std::unexpected(PermitWaitEnd::Canceled);
    if (deadline && clock.now() >= *deadline) {
      co_return std::unexpected(PermitWaitEnd::DeadlineReached);
    }
    co_await sleep_for(kPermitWaitTick);
  }
}

Task<std::expected<Permit, PermitWaitEnd>> wait_for_short_work_permit(
    std::shared_ptr<AsyncSemaphore> computation, std::shared_ptr<AsyncSemaphore> short_lane,
    std::optional<std::chrono::steady_clock::time_point> deadline) {
  if (auto free = computation->try_acquire()) co_return std::move(*free);
  auto acquisition = short_lane->enqueue();
  for (;;) {
    std::optional<Permit> permit;
    switch (acquisition.poll(permit)) {
      case QueuedAcquisition::State::Granted:
        co_return std::move(*permit);
      case QueuedAcquisition::State::Closed:
        co_return std::unexpected(PermitWaitEnd::Closed);
      case QueuedAcquisition::State::Waiting:
        break;
    }
    if (auto free = computation->try_acquire()) co_return std::move(*free);
    if (deadline && std::chrono::steady_clock::now() >= *deadline) {
      co_return std::unexpected(PermitWaitEnd::DeadlineReached);
    }
    co_await sleep_for(kPermitWaitTick);
  }
}

}  // namespace kelvra::app
