#pragma once

// Waiting in turn for a permit of a computation semaphore, and the failure a
// computation answers when it ended by an exception. They name no service:
// the service and the marker hand them the semaphore they wait on.

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "app/errors.h"
#include "app/run_time/async_semaphore.h"
#include "app/run_time/run_time.h"
#include "core/budget.h"

namespace kelvra::app {

AppError computation_error();
// The answer of work whose cancel flag was raised before it ended.
AppError calculation_canceled_error();
// Writes the one diagnostic line of a computation that ended by an exception
// (`ended`, the failure of ended_job_error, carries its text): the person
// is answered a sentence, and the reason is kept here.
void log_ended_computation(const AppError& ended);

// How often a queued waiter looks at its cancel flag and deadline.
inline constexpr std::chrono::milliseconds kPermitWaitTick{20};

enum class PermitWaitEnd { Closed, Canceled, DeadlineReached };

// Waits in the computation semaphore's queue, checking `canceled` and the
// deadline (none: wait as long as it takes) every tick; a permit granted by
// then wins over both. The deadline is read on `clock`, the one a budget
// started for the request reads too. The place in the queue is kept across
// ticks; a permit granted while the waiter gives up returns to the
// semaphore.
Task<std::expected<Permit, PermitWaitEnd>> wait_for_computation_permit(
    std::shared_ptr<AsyncSemaphore> semaphore, std::function<bool()> canceled,
    std::optional<std::chrono::steady_clock::time_point> deadline,
    const core::BudgetClock& clock = core::steady_budget_clock());

// Waits for a permit of short work: one of `computation` whenever one is
// free at a tick (after any waiter queued there), else its place in the
// queue of `short_lane` granted, by the deadline (none: as long as it
// takes), read on `clock`, or until `canceled` (when given) answers true at
// a tick. The place in the short lane's queue is kept across ticks, and a
// permit it was granted while a computation permit won returns to it.
Task<std::expected<Permit, PermitWaitEnd>> wait_for_short_work_permit(
    std::shared_ptr<AsyncSemaphore> computation, std::shared_ptr<AsyncSemaphore> short_lane,
    std::optional<std::chrono::steady_clock::time_point> deadline,
    const core::BudgetClock& clock = core::steady_budget_clock(), std::function<bool()> canceled = nullptr);

}  // namespace kelvra::app
