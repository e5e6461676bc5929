/*
 * Hands out the permits that computations and image work run under, and turns a wait that ends
 * without one into the error a command answers. A computation takes a free permit at once or waits
 * as its PermitWait says, while image work waits without a deadline.
 */
#include "app/service/computation.h"

#include <expected>
#include <functional>
#include <utility>

namespace kelvra::app {

AppError computation_busy_error() {
  return new_app_error("computation_busy", "Mathematical review is busy. Your input remains available.");
}

// The flag must not be null here, unlike the `stop` of take_computation_permit.
core::OutsideCancelHook request_flag_test(core::CancelFlag flag) {
  return [flag = std::move(flag)] { return flag->load(); };
}

Task<Result<Permit>> take_computation_permit(NotebookService& service, PermitWait wait, core::CancelFlag stop) {
  // A free permit is given even if `stop` is already raised; run_stoppable_review tests the flag
  // itself.
  if (auto permit = service.computation_permits->try_acquire()) co_return std::move(*permit);
  if (wait == PermitWait::None) co_return std::unexpected(computation_busy_error());
  std::function<bool()> canceled;
  if (stop) canceled = [stop] { return stop->load(std::memory_order_acquire); };
  const core::BudgetClock& clock = *service.wait_clock;
  // Only a starting value: both branches below replace it.
  std::expected<Permit, PermitWaitEnd> waited = std::unexpected(PermitWaitEnd::Closed);
  if (wait == PermitWait::ShortWork) {
    waited = co_await wait_for_short_work_permit(service.computation_permits, service.short_work_permits,
                                                 clock.now() + kShortWorkWait, clock, std::move(canceled));
  } else {
    waited = co_await wait_for_computation_permit(service.computation_permits, std::move(canceled),
                                                  clock.now() + kPermitWaitAllowance, clock);
  }
  if (!waited && waited.error() == PermitWaitEnd::Canceled) co_return std::unexpected(calculation_canceled_error());
  // A wait that ran out and a closed semaphore both answer busy.
  if (!waited) co_return std::unexpected(computation_busy_error());
  co_return std::move(*waited);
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
