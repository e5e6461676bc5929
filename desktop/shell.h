#pragma once

// The desktop shell: the state it keeps for the whole run, the one-time
// setup, the dispatch of every IPC command by name, the synchronous
// commands that need the shell itself, and the rules that hold a close
// while the notebook interface still has work to save. The host (window or
// loopback server) calls in through `shell_handlers`; everything here runs
// on the host's main thread except the asynchronous command tasks.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_time/run_time.h"
#include "desktop/export.h"
#include "desktop/notebook_runtime.h"
#include "desktop/platform/web_host.h"
#include "desktop/shell_commands.h"
#include "desktop/updates/update_commands.h"

namespace kelvra::desktop {

// The identifier of the release build; it shows the corrector interface.
inline constexpr std::string_view kReleaseIdentifier = "com.kelvra.app";

// The process start time in whole milliseconds since the Unix epoch, 0 for
// a clock set before it. Set once; later calls keep the first value.
void record_start_time();
std::optional<std::int64_t> start_time_ms();
std::int64_t epoch_milliseconds(std::chrono::system_clock::time_point now);

struct ShellOptions {
  std::string identifier;
  // The process arguments after the program's own path.
  std::vector<std::string> arguments;
  std::optional<std::filesystem::path> data_folder;
  std::optional<std::filesystem::path> local_folder;
  // Where exports are saved; made when missing at the moment of an export.
  std::optional<std::filesystem::path> download_folder;
};

// The options of a run with this identifier: its data and staging folders
// are named after it.
ShellOptions run_shell_options(std::string_view identifier, const EnvironmentLookup& environment);

class Shell {
 public:
  Shell(WebHostHandle host, ShellOptions options, app::ServiceRunTime& run_time)
      : host(std::move(host)), options(std::move(options)), run_time(run_time) {}

  WebHostHandle host;
  ShellOptions options;
  app::ServiceRunTime& run_time;
  // The update state, shared with the download task, which may outlast a
  // call. The setup step registers the updater in the release build.
  UpdateServiceHandle updates = std::make_shared<UpdateService>();
  OpenedCopies opened_copies;
  // Shared with the export tasks, which may outlast a call.
  std::shared_ptr<ExportState> exports = std::make_shared<ExportState>();
  // The close is released: set by `finish_close` or when no service runs.
  // Touched only on the main thread.
  bool close_released = false;
  // Registered by the setup step; null before it.
  RuntimeSlot runtime;
};

using ShellHandle = std::shared_ptr<Shell>;

// The sink that forwards every service event to the pages as
// "kelvra-progress". It holds the host weakly: an event after the host is
// gone is dropped.
app::EventSink progress_event_sink(const WebHostHandle& host);

// The one-time setup: folders, copies named on the command line, the
// interface, and the first start of the notebook service. A failed start
// leaves the runtime blocked; it does not fail the setup.
std::expected<void, std::string> setup(Shell& shell);

// Routes one request by its exact name. False for a name that is not in the
// table: the request was dropped and the host refuses it.
bool dispatch_ipc_command(const ShellHandle& shell, IpcRequest request, IpcResponder respond);

// The names the dispatcher serves, synchronous ones first.
std::vector<std::string_view> dispatched_command_names();

IpcReply finish_close(Shell& shell);
IpcReply startup_status_command(Shell& shell);

// The close and exit rules: true lets the window close or the application
// exit; false holds it and asks the pages to finish their work.
bool handle_window_close(Shell& shell);
bool handle_exit_request(Shell& shell);
// The application exits whatever the rules say: the service records that
// it stops, as on a released exit.
void handle_forced_exit(Shell& shell);

// The handlers a host runs the shell with.
ShellHandlers shell_handlers(const ShellHandle& shell);

}  // namespace kelvra::desktop
