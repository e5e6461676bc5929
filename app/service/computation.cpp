#include "app/service/computation.h"

#include <utility>

namespace kelvra::app {

AppError computation_busy_error() {
  return new_app_error("computation_busy", "Mathematical review is busy. Your input remains available.");
}

core::OutsideCancelHook request_flag_test(core::CancelFlag flag) {
  return [flag = std::move(flag)] { return flag->load(); };
}

Task<std::optional<Permit>> take_short_work_permit(NotebookService& service) {
  const core::BudgetClock& clock = *service.wait_clock;
  auto waited = co_await wait_for_short_work_permit(service.computation_permits, service.short_work_permits,
                                                    clock.now() + kShortWorkWait, clock);
  if (!waited) co_return std::nullopt;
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
