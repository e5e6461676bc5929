#pragma once

// The one way the service starts work that nobody awaits: a guide's
// generation, a request's worker, a page job, the carry tasks. A task that
// ends by an exception would otherwise leave its pending row and its
// running flag behind until the next start; here its clean-up runs and the
// reason is written down.

#include <functional>
#include <string>

#include "app/diagnostics.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// What a stopped task leaves undone: the row it would have finished, the
// flag it would have cleared. It runs on a task thread after the task's own
// frame, and whatever the frame held, is gone.
using TaskCleanUp = std::move_only_function<void()>;

// Starts `task` on the run time's task threads and returns at once. When the
// task ends by an exception, the line "<what>: <the exception's text>" goes
// to `log` and then `clean_up` runs; a task that ends normally has done its
// own clean-up, and nothing more happens.
void spawn_background_task(ServiceRunTime& run_time, Task<void> task, std::string what, TaskCleanUp clean_up,
                           DiagnosticSink log = write_diagnostic_line);

}  // namespace kelvra::app
