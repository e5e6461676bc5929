#pragma once

// The shell's slot for the notebook service: whether the service runs, why
// its last start failed, the data folder it was started over and the
// interface chosen at setup. Every command that needs the service takes a
// handle from here, and the start-up status describes it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/environment.h"
#include "app/errors.h"
#include "app/run_time/breakable_mutex.h"
#include "app/run_time/event_sink.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"
#include "core/json/json_box.h"

namespace kelvra::desktop {

// The file of the notebook store inside the application data folder.
inline constexpr std::string_view kNotebookStoreFileName = "notebooks.sqlite3";

// The platform the front end is told it runs on (it picks the device kind
// and the wording from it).
inline constexpr std::string_view kPlatformName = "linux";

struct NotebookRuntime {
  // The failure of the last start; none before the first outcome and after
  // a successful start.
  std::optional<app::AppError> failure;
  // None when the application data folder cannot be resolved.
  std::optional<std::filesystem::path> data_folder;
  // "corrector" or "notebook", fixed at setup.
  std::string interface;
  // Set once a start has succeeded and never removed; null until then.
  app::ServiceHandle service;
  // True while a start is under way.
  bool opening = true;
  // Whole milliseconds since the Unix epoch when the process started; none
  // when the shell never recorded it.
  std::optional<std::int64_t> started_at_ms;
};

// The runtime behind its mutex, with what every later start of the service
// needs: the run time the service runs on and the sink of its events. Held
// by shared handle, so a command task never outlives it.
struct NotebookRuntimeSlot {
  NotebookRuntimeSlot(app::ServiceRunTime& run_time, app::EventSink events, NotebookRuntime runtime)
      : run_time(run_time), events(std::move(events)), runtime(std::move(runtime)) {}

  app::ServiceRunTime& run_time;
  app::EventSink events;
  app::BreakableMutex<NotebookRuntime> runtime;
};

using RuntimeSlot = std::shared_ptr<NotebookRuntimeSlot>;

enum class RuntimeStatus { Ready, Opening, Blocked };

RuntimeStatus runtime_status(const NotebookRuntime& runtime);
std::string_view runtime_status_name(RuntimeStatus status);

// "storage_unavailable" "The notebook runtime is unavailable.": the answer
// of every lock site once a holder failed while holding the runtime.
app::AppError runtime_unavailable_error();

// The locked runtime, or the refusal of a broken lock.
app::Result<app::BreakableMutex<NotebookRuntime>::Guard> lock_notebook_runtime(NotebookRuntimeSlot& slot);

// A new shared handle to the running service; otherwise "storage_opening"
// when no start has ended yet, or a full copy of the stored failure.
app::Result<app::ServiceHandle> runtime_service_handle(const NotebookRuntime& runtime);

// What every command that needs the service does first: lock, take a
// handle, unlock. The lock is never held across the service call.
app::Result<app::ServiceHandle> slot_service_handle(NotebookRuntimeSlot& slot);

// Stores the outcome of a start: a service clears the failure, a failure
// replaces the earlier one. Either way the start is over.
void apply_runtime_start(NotebookRuntime& runtime, app::Result<app::ServiceHandle> outcome);

// Starts the notebook service over the data folder with `events` as its
// sink; without a data folder it fails with "storage_unavailable".
app::Result<app::ServiceHandle> start_notebook_runtime(std::optional<std::filesystem::path> data_folder,
                                                       app::EventSink events, app::ServiceRunTime& run_time);

using app::EnvironmentLookup;
using app::process_environment;

// The user's preferred interface languages as language names ("pt-PT"), in
// the user's order: the LANGUAGE list first, then the locale that LC_ALL,
// LC_MESSAGES or LANG selects (the first one set wins). The codeset and
// modifier are dropped, "C" and "POSIX" name no language, repeats are left
// out, and so is anything that is not a plain language name.
std::vector<std::string> preferred_languages(const EnvironmentLookup& environment);

// The start-up status answer, a generic JSON object: debug, error,
// interface, languages, platform, startedAtMs, status and storePath.
core::JsonBox startup_status_value(const NotebookRuntime& runtime, const EnvironmentLookup& environment);
core::JsonBox startup_status_value(const NotebookRuntime& runtime);

}  // namespace kelvra::desktop
