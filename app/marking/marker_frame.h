#pragma once

// The frame of every marker run: one computation permit of the user's
// service, waited for rather than refused (a short run, of at most
// kShortRunLines lines to judge, takes the service's lane for short work
// when no computation permit is free, so that it never waits behind long
// runs others started); the run's judging on one blocking thread of its
// own, where its many small steps pay no hand-off between threads and hold
// no task thread, except that a short run is judged on the task thread it
// came on while no other short run holds one (the service's task-thread
// permits), so that no thread wakes for it; and the permit returned once
// the judging ends, whatever its outcome.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "app/marking/marking_memo.h"
#include "app/run_time/async_semaphore.h"
#include "app/run_time/run_time.h"
#include "core/budget.h"
#include "core/notation.h"

namespace kelvra::app {

// What a run takes of the user's service: the computation permits it waits
// for, the permits of judging on a task thread and the blocking threads its
// judging runs on, the service itself kept until the run ends. The command
// that starts a run passes its service handle where the lanes are asked
// for, so the conversion is implicit; the marker names nothing else of the
// service. A run whose caller may go before its answer sets `stop`, which,
// raised, ends its wait for a permit and its judging before the next line:
// the run then answers `canceled` and keeps nothing.
struct MarkerLanes {
  template <typename Service>
  MarkerLanes(std::shared_ptr<Service> service)
      : computation_permits(service->computation_permits),
        short_work_permits(service->short_work_permits),
        task_thread_permits(service->task_thread_permits),
        blocking(service->blocking),
        owner(std::move(service)) {}

  std::shared_ptr<AsyncSemaphore> computation_permits;
  std::shared_ptr<AsyncSemaphore> short_work_permits;
  std::shared_ptr<AsyncSemaphore> task_thread_permits;
  boost::asio::thread_pool& blocking;
  std::shared_ptr<const void> owner;
  core::CancelFlag stop;
};

// A run that judges at most this many lines is short work: about as long as
// one expression check.
inline constexpr std::size_t kShortRunLines = 3;

// The judging of one run.
using MarkerWork = std::function<Task<Result<void>>()>;

// Runs `work` inside the frame.
Task<Result<void>> with_marker_frame(MarkerLanes lanes, MarkerWork work);

// One marking per group, in order, each shared with the memo that keeps it
// (marking_memo.h); an empty group is marked without asking anything. The
// first failure ends the run.
Task<Result<std::vector<KeptMarking>>> run_marker(MarkerLanes lanes, std::vector<std::vector<WrittenLine>> groups,
                                                  const core::Notation& notation);

// One non-empty group judged with no answer, no facts and no sentences.
Task<Result<GroupMarking>> mark_group(const std::vector<WrittenLine>& lines, const core::Notation& notation);

}  // namespace kelvra::app
