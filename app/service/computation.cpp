#include "app/service/computation.h"

#include "app/diagnostics.h"

namespace kelvra::app {

AppError computation_busy_error() {
  return new_app_error("computation_busy", "Mathematical review is busy. Your input remains available.");
}

core::OutsideCancelHook request_flag_test(core::CancelFlag flag) {
  return [flag = std::move(flag)] { return flag->load(); };
}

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

AppError image_worker_unavailable_error() {
  return new_app_error("image_worker_unavailable", "Image processing is unavailable.");
}

Task<Result<Permit>> wait_for_image_permit(NotebookService& service) {
  auto permit = co_await wait_for_computation_permit(service.image_permits, nullptr, std::nullopt);
  if (!permit) co_return std::unexpected(image_worker_unavailable_error());
  co_return std::move(*permit);
}

}  // namespace kelvra::app
