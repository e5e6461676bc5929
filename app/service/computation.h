#pragma once

// Exact computations run on blocking threads under the service's two
// computation permits. A command never queues for a permit: when both are
// taken it is refused at once and the front end keeps the user's input. An
// expression check, as short as any work, waits instead on the lane kept for
// short work, where nothing long queues; so does the review of a reading of
// a few lines. Tracked requests, longer reviews and the marker queue, first
// come first served.

#include <chrono>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/errors.h"
#include "app/run_time/computation_permits.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"
#include "core/budget.h"

namespace kelvra::app {

AppError computation_busy_error();

// How long a tracked request may wait for a permit.
inline constexpr std::chrono::seconds kPermitWaitAllowance{2};
// How long a command may wait on the lane kept for short work.
inline constexpr std::chrono::seconds kShortWorkWait{2};

// How a computation waits for its permit while both are taken.
enum class PermitWait {
  // It does not: computation_busy at once.
  None,
  // On the lane kept for short work, up to kShortWorkWait.
  ShortWork,
  // In the permits' own queue, up to kPermitWaitAllowance.
  Queued,
};

// A computation permit taken as `wait` says, the waits read on the
// service's wait clock: computation_busy when none came in time, canceled
// once `stop` (when given) is raised while it waits.
Task<Result<Permit>> take_computation_permit(NotebookService& service, PermitWait wait,
                                             core::CancelFlag stop = nullptr);

// Runs `job` on a blocking thread; the failure of ended_job_error when the
// job ended by an exception.
template <typename Job>
Task<Result<std::invoke_result_t<Job&>>> run_service_job(NotebookService& service, Job job) {
  co_return co_await run_on_blocking_pool(service.blocking, std::move(job));
}

// Runs `body()` (which answers a Result) on a blocking thread under
// `permit`. The permit travels with the job and is returned on the blocking
// thread as soon as the body ends, so it is free before the awaiting task
// sees the answer.
template <typename Body>
Task<std::invoke_result_t<Body&>> run_under_permit(NotebookService& service, Permit permit, Body body) {
  using Answer = std::invoke_result_t<Body&>;
  // Named, not a temporary of the co_await expression: GCC 12 mishandles
  // class temporaries with captures there.
  auto job = [body = std::move(body), permit = std::move(permit)]() mutable { return body(); };
  auto outcome = co_await run_service_job(service, std::move(job));
  if (!outcome) {
    log_ended_computation(outcome.error());
    co_return Answer(std::unexpect, computation_error());
  }
  co_return std::move(*outcome);
}

// Runs `body()` under one computation permit taken as `wait` says.
template <typename Body>
Task<std::invoke_result_t<Body&>> run_computation(NotebookService& service, PermitWait wait, Body body) {
  using Answer = std::invoke_result_t<Body&>;
  auto permit = co_await take_computation_permit(service, wait);
  if (!permit) co_return Answer(std::unexpect, std::move(permit.error()));
  co_return co_await run_under_permit(service, std::move(*permit), std::move(body));
}

// Runs `body()` under one computation permit taken without waiting.
template <typename Body>
Task<std::invoke_result_t<Body&>> run_blocking_computation(NotebookService& service, Body body) {
  co_return co_await run_computation(service, PermitWait::None, std::move(body));
}

// Runs `review(state)` under a permit taken as `wait` says (at once, unless
// the review is one a student waits on), for a review whose caller may go
// before its answer: `stop` (none when the caller cannot go) becomes the
// state's, which the review's budgets share and which ends its wait for a
// permit, and a review it reached, before or while it ran, answers
// `canceled` rather than what its budgets made of the work they did.
template <typename State, typename Review>
Task<std::invoke_result_t<Review&, const State&>> run_stoppable_review(NotebookService& service, State state,
                                                                       core::CancelFlag stop, Review review,
                                                                       PermitWait wait = PermitWait::None) {
  using Answer = std::invoke_result_t<Review&, const State&>;
  const auto stopped = [stop] { return stop && stop->load(std::memory_order_acquire); };
  if (stopped()) co_return Answer(std::unexpect, calculation_canceled_error());
  state.stop = stop;
  auto body = [review = std::move(review), state = std::move(state), stopped]() mutable -> Answer {
    if (stopped()) return Answer(std::unexpect, calculation_canceled_error());
    Answer reviewed = review(std::as_const(state));
    if (stopped()) return Answer(std::unexpect, calculation_canceled_error());
    return reviewed;
  };
  auto permit = co_await take_computation_permit(service, wait, stop);
  if (!permit) co_return Answer(std::unexpect, std::move(permit.error()));
  co_return co_await run_under_permit(service, std::move(*permit), std::move(body));
}

// Runs `body()`, work as short as one expression check, under a permit
// taken on the lane for short work: long work other requests started never
// refuses it.
template <typename Body>
Task<std::invoke_result_t<Body&>> run_short_computation(NotebookService& service, Body body) {
  co_return co_await run_computation(service, PermitWait::ShortWork, std::move(body));
}

// The cancel test of a tracked request, for the engines and waits that take
// one: true once the request's shared flag is set.
core::OutsideCancelHook request_flag_test(core::CancelFlag flag);

// Runs `body()` as run_blocking_computation does, but waits in the queue for
// a permit for up to kPermitWaitAllowance: computation_busy when none comes
// in that time.
template <typename Body>
Task<std::invoke_result_t<Body&>> run_computation_waiting(NotebookService& service, Body body) {
  co_return co_await run_computation(service, PermitWait::Queued, std::move(body));
}

AppError image_worker_unavailable_error();

// The service's one image permit, waited for in arrival order for as long as
// it takes: a photograph is decoded and encoded again by one command at a
// time, and the others wait rather than fail. A closed semaphore is
// image_worker_unavailable.
Task<Result<Permit>> wait_for_image_permit(NotebookService& service);

}  // namespace kelvra::app
