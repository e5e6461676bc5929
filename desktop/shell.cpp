#include "desktop/shell.h"

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/system_executor.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/service/notebook_service.h"
#include "app/copy/copies_on_disk.h"
#include "desktop/command_line_copies.h"
#include "desktop/app_config.h"
#include "desktop/copy_hand.h"
#include "desktop/platform/xdg_folders.h"
#include "desktop/service_commands.h"

namespace kelvra::desktop {

namespace {

constexpr std::int64_t kStartTimeUnset = -1;
std::atomic<std::int64_t> g_start_time_ms{kStartTimeUnset};

// The refusal of a call whose body the reader refused (not JSON, numbers
// no value holds, text that is not UTF-8, nesting past the reader's
// bound): the refusal of every other request, with its code and a sentence
// naming the command and the key it could not read.
IpcReply unreadable_request_reply(std::string_view name) {
  return ipc_reply(std::unexpected(app::invalid_request_error(
      "command " + std::string(name) + " expected a value for key args but the IPC call used a bytes payload")));
}

IpcReply null_answer() { return std::string("null"); }

// The reply of an answer already written as JSON text.
IpcReply text_reply(app::Result<std::string> outcome) {
  if (outcome) return std::move(*outcome);
  return ipc_reply(std::unexpected(std::move(outcome.error())));
}

// What every close rule asks first: a service is running. A runtime that is
// not registered yet, or whose lock is broken, counts as none.
bool service_running(Shell& shell) {
  if (!shell.runtime) return false;
  auto runtime = lock_notebook_runtime(*shell.runtime);
  if (!runtime) return false;
  return runtime_service_handle(**runtime).has_value();
}

bool is_release(const Shell& shell) { return shell.options.identifier == kReleaseIdentifier; }

// The released exit: the service records that it stops while the runtime
// is held, so no command starts new work against it meanwhile.
void stop_service_for_exit(Shell& shell) {
  if (!shell.runtime) return;
  if (auto runtime = lock_notebook_runtime(*shell.runtime)) {
    if (auto service = runtime_service_handle(**runtime)) app::interrupt_running_work(**service);
  }
}

using SyncCommand = IpcReply (*)(Shell&, const IpcRequest&);

IpcReply open_external_link_command(Shell& shell, const IpcRequest& request) {
  if (request.bytes_payload) return unreadable_request_reply(request.name);
  const nlohmann::json& payload = *request.payload;
  const auto args = payload.is_object() ? payload.find("args") : payload.end();
  if (args == payload.end() || args->is_null()) {
    return ipc_reply(
        std::unexpected(app::invalid_request_error("command open_external_link missing required key args")));
  }
  auto host = shell.host;
  auto opened = open_external_link(*args, [&host](const std::string& address) {
    return host->open_with_default_handler(address);
  });
  return ipc_reply(opened);
}

IpcReply finish_close_command(Shell& shell, const IpcRequest&) { return finish_close(shell); }
IpcReply startup_status_sync(Shell& shell, const IpcRequest&) { return startup_status_command(shell); }
IpcReply copy_opened_command(Shell& shell, const IpcRequest&) { return ipc_reply(copy_opened(shell.opened_copies)); }
IpcReply update_fetch_command(Shell& shell, const IpcRequest&) {
  return text_reply(update_fetch(shell.updates, shell.run_time));
}
IpcReply update_status_command(Shell& shell, const IpcRequest&) { return text_reply(update_status(*shell.updates)); }

// Starts the notebook service again after a restart into a new version
// could not happen: the old service was stopped for the exit, so it is let
// go and a new one opens the store.
void reopen_service_after_restart(Shell& shell) {
  if (!shell.runtime) return;
  std::optional<std::filesystem::path> data_folder;
  app::ServiceHandle stopped;
  {
    auto runtime = lock_notebook_runtime(*shell.runtime);
    if (!runtime) return;
    stopped = std::move((*runtime)->service);
    (*runtime)->service = nullptr;
    (*runtime)->opening = true;
    data_folder = (*runtime)->data_folder;
  }
  stopped.reset();
  auto started = start_notebook_runtime(data_folder, shell.runtime->events, shell.run_time);
  if (auto runtime = lock_notebook_runtime(*shell.runtime)) apply_runtime_start(**runtime, std::move(started));
}

IpcReply update_apply_command(Shell& shell, const IpcRequest&) {
  const UpdateRestartHooks hooks{.stop_service = [&shell] { stop_service_for_exit(shell); },
                                 .reopen_service = [&shell] { reopen_service_after_restart(shell); }};
  return text_reply(update_apply(*shell.updates, hooks));
}

IpcReply cancel_export_command(Shell& shell, const IpcRequest& request) {
  if (request.bytes_payload) return unreadable_request_reply(request.name);
  return ipc_reply(cancel_export_notebook(*shell.exports, ipc_command_args(request.payload)));
}

struct SyncEntry {
  std::string_view name;
  SyncCommand run;
};

constexpr SyncEntry kSyncCommands[] = {
    {"open_external_link", open_external_link_command},
    {"finish_close", finish_close_command},
    {"startup_status", startup_status_sync},
    {"copy_opened", copy_opened_command},
    {"cancel_export_notebook", cancel_export_command},
    {"update_fetch", update_fetch_command},
    {"update_status", update_status_command},
    {"update_apply", update_apply_command},
};

const SyncEntry* find_sync_command(std::string_view name) {
  for (const auto& entry : kSyncCommands) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Asynchronous commands of the shell itself, with their call's whole
// payload: each reads its `args` by its own rule.
using ShellTask = app::Task<IpcReply> (*)(ShellHandle, nlohmann::json);

app::Task<IpcReply> save_export_task(ShellHandle shell, nlohmann::json payload) {
  ExportContext context{.state = shell->exports,
                        .runtime = shell->runtime,
                        .run_time = &shell->run_time,
                        .download_folder = shell->options.download_folder};
  co_return ipc_reply(co_await save_export_notebook(std::move(context), ipc_command_args(std::move(payload))));
}

app::Task<IpcReply> copy_hand_task(ShellHandle shell, nlohmann::json payload) {
  CopyHandContext context{
      .host = shell->host, .run_time = &shell->run_time, .download_folder = shell->options.download_folder};
  co_return co_await copy_hand(std::move(context), std::move(payload));
}

app::Task<IpcReply> update_check_task(ShellHandle shell, nlohmann::json) {
  co_return text_reply(co_await update_check(shell->updates));
}

struct ShellTaskEntry {
  std::string_view name;
  ShellTask run;
};

constexpr ShellTaskEntry kShellTasks[] = {
    {"save_export_notebook", save_export_task},
    {kCopyHandCommand, copy_hand_task},
    {"update_check", update_check_task},
};

const ShellTaskEntry* find_shell_task(std::string_view name) {
  for (const auto& entry : kShellTasks) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// Starts a task whose reply goes to `respond`, from the thread the task
// ends on (the blocking thread whose job it waited for last, or a task
// thread), so that no other thread is woken to hand the reply on; a task
// that ends by an exception (it should not) still answers, so the page's
// call never hangs.
void spawn_reply(Shell& shell, app::Task<IpcReply> task, IpcResponder respond) {
  auto answer = [respond = std::move(respond)](std::exception_ptr failure, IpcReply reply) {
    if (failure) {
      respond(std::unexpected(nlohmann::json("The command ended unexpectedly.")));
      return;
    }
    respond(std::move(reply));
  };
  boost::asio::co_spawn(shell.run_time.tasks(), std::move(task),
                        boost::asio::bind_executor(boost::asio::system_executor(), std::move(answer)));
}

}  // namespace

std::int64_t epoch_milliseconds(std::chrono::system_clock::time_point now) {
  const auto since_epoch = now.time_since_epoch();
  if (since_epoch.count() < 0) return 0;
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
}

void record_start_time() {
  std::int64_t unset = kStartTimeUnset;
  g_start_time_ms.compare_exchange_strong(unset, epoch_milliseconds(std::chrono::system_clock::now()));
}

std::optional<std::int64_t> start_time_ms() {
  const auto value = g_start_time_ms.load();
  if (value == kStartTimeUnset) return std::nullopt;
  return value;
}

ShellOptions run_shell_options(std::string_view identifier, const EnvironmentLookup& environment) {
  ShellOptions options;
  options.identifier = std::string(identifier);
  options.data_folder = application_data_folder(identifier, environment);
  options.local_folder = local_data_folder(identifier, environment);
  options.download_folder = download_folder_location(environment);
  return options;
}

app::EventSink progress_event_sink(const WebHostHandle& host) {
  return app::EventSink([weak = std::weak_ptr<WebHost>(host)](const nlohmann::json& event) {
    if (auto live = weak.lock()) live->emit(kProgressEvent, event);
  });
}

std::expected<void, std::string> setup(Shell& shell) {
  // A cache folder that is refused (a link, another user's) is passed over:
  // copies then live in a private folder of their own.
  if (shell.options.local_folder) (void)app::copy_set_base_folder(*shell.options.local_folder);

  auto host = shell.host;
  take_command_line_copies(shell.options.arguments, shell.opened_copies,
                            [&host](const nlohmann::json& record) { host->emit(kCopyOpenedEvent, record); });

  // Only the release build asks for updates.
  if (is_release(shell)) {
    shell.updates->registration = updater_registration(app_config(), process_environment(), shell.options.local_folder);
  }

  NotebookRuntime runtime;
  runtime.data_folder = shell.options.data_folder;
  runtime.interface = is_release(shell) ? "corrector" : "notebook";
  runtime.started_at_ms = start_time_ms();
  runtime.opening = true;

  app::EventSink events = progress_event_sink(shell.host);
  apply_runtime_start(runtime, start_notebook_runtime(runtime.data_folder, events, shell.run_time));
  shell.runtime = std::make_shared<NotebookRuntimeSlot>(shell.run_time, std::move(events), std::move(runtime));
  return {};
}

bool dispatch_ipc_command(const ShellHandle& shell, IpcRequest request, IpcResponder respond) {
  if (const SyncEntry* sync = find_sync_command(request.name)) {
    respond(sync->run(*shell, request));
    return true;
  }
  const ShellTaskEntry* shell_task = find_shell_task(request.name);
  const bool retry = request.name == kRetryOpenStoreCommand;
  if (shell_task == nullptr && !retry && !is_served_command(request.name)) return false;
  if (!shell->runtime) {
    // Setup registers the runtime before the first page loads; a call that
    // still finds none is answered like a runtime that cannot be reached.
    respond(ipc_reply(std::unexpected(runtime_unavailable_error())));
    return true;
  }
  if (request.bytes_payload) {
    respond(unreadable_request_reply(request.name));
    return true;
  }
  // A page that goes before its answer stops the work its cancel would, and
  // the reading work it asked for that names no request.
  core::CancelFlag stop;
  if (request.on_client_gone && shell_task == nullptr && !retry) {
    stop = core::make_cancel_flag();
    *request.on_client_gone = ipc_service_call_abandonment(shell->runtime, *request.payload, stop);
  }
  app::Task<IpcReply> task = shell_task != nullptr ? shell_task->run(shell, std::move(*request.payload))
                             : retry ? retry_open_store(shell->runtime)
                                     : run_ipc_service_command(shell->runtime, std::move(request.name),
                                                               std::move(*request.payload), std::move(stop));
  spawn_reply(*shell, std::move(task), std::move(respond));
  return true;
}

std::vector<std::string_view> dispatched_command_names() {
  std::vector<std::string_view> names;
  for (const auto& entry : kSyncCommands) names.push_back(entry.name);
  for (const auto& entry : kShellTasks) names.push_back(entry.name);
  names.push_back(kRetryOpenStoreCommand);
  const auto served = served_service_command_names();
  names.insert(names.end(), served.begin(), served.end());
  return names;
}

IpcReply finish_close(Shell& shell) {
  if (shell.runtime) {
    app::ServiceHandle service;
    if (auto runtime = lock_notebook_runtime(*shell.runtime)) {
      if (auto handle = runtime_service_handle(**runtime)) service = std::move(*handle);
    }
    if (service && app::service_has_unsaved_provider_results(*service)) {
      return ipc_reply(std::unexpected(app::new_app_error(
          "provider_save_pending", "Retry saving the received provider result before closing.")));
    }
  }
  shell.close_released = true;
  shell.host->request_exit(0);
  return null_answer();
}

IpcReply startup_status_command(Shell& shell) {
  if (!shell.runtime) return ipc_reply(std::unexpected(runtime_unavailable_error()));
  auto runtime = lock_notebook_runtime(*shell.runtime);
  if (!runtime) return ipc_reply(std::unexpected(std::move(runtime.error())));
  return ipc_reply(startup_status_value(**runtime));
}

bool handle_window_close(Shell& shell) {
  if (is_release(shell)) return true;
  if (!service_running(shell)) {
    shell.close_released = true;
    return true;
  }
  if (shell.close_released) return true;
  shell.host->emit(kCloseRequestedEvent, nullptr);
  return false;
}

bool handle_exit_request(Shell& shell) {
  if (!is_release(shell)) {
    if (!service_running(shell)) shell.close_released = true;
    // A held exit waits for a page to answer it. With no page listening
    // (a loopback host whose browser is closed) none ever will, so the
    // exit goes ahead.
    if (!shell.close_released && shell.host->has_listener()) {
      shell.host->emit(kCloseRequestedEvent, nullptr);
      return false;
    }
  }
  stop_service_for_exit(shell);
  return true;
}

void handle_forced_exit(Shell& shell) { stop_service_for_exit(shell); }

ShellHandlers shell_handlers(const ShellHandle& shell) {
  // The host keeps its handlers and the shell keeps its host: the handlers
  // hold the shell weakly so the two do not keep each other alive.
  std::weak_ptr<Shell> weak = shell;
  ShellHandlers handlers;
  handlers.ready = [weak]() -> std::expected<void, std::string> {
    auto live = weak.lock();
    if (!live) return std::unexpected(std::string("the shell is gone"));
    return setup(*live);
  };
  handlers.dispatch = [weak](IpcRequest request, IpcResponder respond) {
    auto live = weak.lock();
    return live && dispatch_ipc_command(live, std::move(request), std::move(respond));
  };
  handlers.close_requested = [weak]() {
    auto live = weak.lock();
    return !live || handle_window_close(*live);
  };
  handlers.exit_requested = [weak]() {
    auto live = weak.lock();
    return !live || handle_exit_request(*live);
  };
  handlers.exit_forced = [weak]() {
    if (auto live = weak.lock()) handle_forced_exit(*live);
  };
  handlers.permission = [](std::string_view page_address, PermissionKind kind) {
    return decide_webview_permission(page_address, kind);
  };
  return handlers;
}

}  // namespace kelvra::desktop
