#include "desktop/service_commands.h"

#include <optional>
#include <utility>


#include <nlohmann/json.hpp>

#include "app/commands/command_runner.h"
#include "app/commands/service_entry.h"
#include "app/json/errors_json.h"
#include "app/service/notebook_service.h"
#include "core/json/format.h"

namespace kelvra::desktop {

namespace {

// One start of the service for a retry. Whatever becomes of the job (it
// ends, fails or is dropped with the pool) and of the task awaiting it, the
// start is settled exactly once, so the runtime never stays "opening".
class OpeningAttempt {
 public:
  explicit OpeningAttempt(RuntimeSlot slot) : slot_(std::move(slot)) {}
  OpeningAttempt(const OpeningAttempt&) = delete;
  OpeningAttempt& operator=(const OpeningAttempt&) = delete;
  ~OpeningAttempt() {
    if (settled_) return;
    auto runtime = lock_notebook_runtime(*slot_);
    if (runtime) {
      apply_runtime_start(**runtime, std::unexpected(app::new_app_error(
                                         "storage_unavailable", "Opening the notebook store was interrupted.")));
    }
  }

  // Stores the outcome and answers the status built under the same lock.
  app::Result<nlohmann::json> settle(app::Result<app::ServiceHandle> outcome) {
    settled_ = true;
    auto runtime = lock_notebook_runtime(*slot_);
    if (!runtime) return std::unexpected(std::move(runtime.error()));
    apply_runtime_start(**runtime, std::move(outcome));
    return startup_status_value(**runtime);
  }

 private:
  RuntimeSlot slot_;
  bool settled_ = false;
};

// The first look of a retry: the folder to start over, or the answer when
// there is nothing to start.
struct RetryStart {
  std::optional<app::Result<nlohmann::json>> answer;
  std::optional<std::filesystem::path> data_folder;
};

RetryStart begin_retry(NotebookRuntimeSlot& slot) {
  auto runtime = lock_notebook_runtime(slot);
  if (!runtime) return {std::unexpected(std::move(runtime.error())), std::nullopt};
  NotebookRuntime& state = **runtime;
  if (runtime_status(state) != RuntimeStatus::Blocked) return {startup_status_value(state), std::nullopt};
  // The stored failure stays: commands keep answering it until this start ends.
  state.opening = true;
  return {std::nullopt, state.data_folder};
}

app::Result<nlohmann::json> current_status(NotebookRuntimeSlot& slot) {
  auto runtime = lock_notebook_runtime(slot);
  if (!runtime) return std::unexpected(std::move(runtime.error()));
  return startup_status_value(**runtime);
}

}  // namespace

IpcReply ipc_reply(const app::Result<nlohmann::json>& outcome) {
  if (!outcome) return std::unexpected(app::wire_write_app_error_value(outcome.error()));
  // The reply writer writes dump()'s bytes, and the stored records an
  // answer carries as prepared texts as they are.
  auto text = core::print_json_reply(*outcome);
  // Texts that are not UTF-8 cannot be written; the service's work stands.
  if (!text) return std::unexpected(nlohmann::json("JSON error: " + text.error()));
  return std::move(*text);
}

nlohmann::json ipc_command_args(nlohmann::json payload) {
  if (payload.is_object()) {
    const auto args = payload.find("args");
    if (args != payload.end() && !args->is_null()) return std::move(*args);
  }
  return nlohmann::json::object();
}

app::Task<IpcReply> run_ipc_service_command(RuntimeSlot slot, std::string name, nlohmann::json payload,
                                            core::CancelFlag stop) {
  nlohmann::json args = ipc_command_args(std::move(payload));
  auto service = slot_service_handle(*slot);
  if (!service) co_return ipc_reply(std::unexpected(std::move(service.error())));
  // The handle passes into the call and is released when the call ends.
  auto answer =
      co_await app::run_service_command(std::move(*service), std::move(name), std::move(args), std::move(stop));
  IpcReply reply = ipc_reply(answer);
  // A large answer's tree takes about as long to free as to write: it is
  // freed after the reply is on its way.
  if (answer) app::free_on_blocking_pool(slot->run_time.blocking(), std::move(*answer));
  co_return reply;
}

std::function<void()> ipc_service_call_abandonment(RuntimeSlot slot, const nlohmann::json& payload) {
  if (!payload.is_object()) return {};
  const auto args = payload.find("args");
  if (args == payload.end() || !args->is_object()) return {};
  const auto notebook = args->find("notebookId");
  const auto request = args->find("requestId");
  if (notebook == args->end() || request == args->end() || !notebook->is_string() || !request->is_string()) return {};
  return
      [slot = std::move(slot), notebook_id = notebook->get<std::string>(), request_id = request->get<std::string>()] {
        auto service = slot_service_handle(*slot);
        if (!service) return;
        (void)app::cancel_math_operation_command(**service, notebook_id, request_id);
      };
}

std::function<void()> ipc_service_call_abandonment(RuntimeSlot slot, const nlohmann::json& payload,
                                                   core::CancelFlag stop) {
  return [stop = std::move(stop), cancel = ipc_service_call_abandonment(std::move(slot), payload)] {
    if (stop) stop->store(true);
    if (cancel) cancel();
  };
}

app::Task<IpcReply> retry_open_store(RuntimeSlot slot) {
  RetryStart start = begin_retry(*slot);
  if (start.answer) co_return ipc_reply(*start.answer);

  auto attempt = std::make_shared<OpeningAttempt>(slot);
  auto job = [attempt = std::move(attempt), data_folder = std::move(start.data_folder), events = slot->events,
              run_time = &slot->run_time]() mutable {
    return attempt->settle(start_notebook_runtime(std::move(data_folder), std::move(events), *run_time));
  };
  auto settled = co_await app::run_on_blocking_pool(slot->run_time.blocking(), std::move(job));
  // A job that ended without a value has been settled as interrupted when
  // it was dropped; the status shows that.
  co_return ipc_reply(settled ? std::move(*settled) : current_status(*slot));
}

bool is_served_command(std::string_view name) { return app::find_command_arm(name) != nullptr; }

std::vector<std::string_view> served_service_command_names() {
  std::vector<std::string_view> names;
  for (const auto& command : app::runner_commands()) {
    if (is_served_command(command.name)) names.push_back(command.name);
  }
  return names;
}

}  // namespace kelvra::desktop
