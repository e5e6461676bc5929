#pragma once

// The frame of every marker run: one computation permit of the user's
// service, waited for rather than refused; the run's judging on one
// blocking thread of its own, where its many small steps pay no hand-off
// between threads and hold no task thread; and the permit returned once the
// judging ends, whatever its outcome.

#include <functional>
#include <vector>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"
#include "core/notation.h"

namespace kelvra::app {

// The judging of one run.
using MarkerWork = std::function<Task<Result<void>>()>;

// Runs `work` inside the frame.
Task<Result<void>> with_marker_frame(ServiceHandle service, MarkerWork work);

// One marking per group, in order; an empty group is marked without asking
// anything. The first failure ends the run.
Task<Result<std::vector<GroupMarking>>> run_marker(ServiceHandle service, std::vector<std::vector<WrittenLine>> groups,
                                                   const core::Notation& notation);

// One non-empty group judged with no answer, no facts and no sentences.
Task<Result<GroupMarking>> mark_group(const std::vector<WrittenLine>& lines, const core::Notation& notation);

}  // namespace kelvra::app
