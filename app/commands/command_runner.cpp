#include "app/commands/command_runner.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/service/computation.h"
#include "app/service/relay.h"
#include "app/store/notebook_opening.h"
#include "app/store/page_markings.h"

namespace kelvra::app {

namespace {

Task<CommandAnswer> run_locally(ServiceHandle service, std::string name, nlohmann::json args,
                                core::CancelFlag stop = nullptr) {
  const CommandArm arm = find_command_arm(name);
  if (arm == nullptr) co_return std::unexpected(unknown_command_error());
  if (stop) {
    if (const StoppableArm stoppable = find_stoppable_arm(name)) {
      co_return co_await stoppable(std::move(service), std::move(name), std::move(args), std::move(stop));
    }
  }
  co_return co_await arm(std::move(service), std::move(name), std::move(args));
}

// A command of a store that now lives with the account's service: every
// command but the device's own goes there, and the device keeps only what
// it needs to read offline.
Task<CommandAnswer> run_carried(ServiceHandle service, std::string name, nlohmann::json args) {
  purge_kept_store_once(*service);
  if (name == "account_sign_out") {
    // The next account on this device starts without this one's answers.
    if (const auto folder = current_account_folder(service->account)) forget_window_store(*folder);
  }
  if (is_device_command(name) && name != "account_link_readings") {
    co_return co_await run_locally(std::move(service), std::move(name), std::move(args));
  }
  start_events_follower(service);
  const nlohmann::json args_sent = name == "list_page_markings" ? args : nlohmann::json();
  CommandAnswer answer = co_await relay_notebook_command(service, name, std::move(args));
  if (answer && name == "list_page_markings") {
    const std::uint64_t listed = answer->is_array() ? answer->size() : 0;
    if (const auto total = listed_page_total(read_page_marking_list_range(args_sent), listed)) {
      (void)record_account_marking_count(service->account, *total);
    }
  }
  co_return answer;
}

// Whether the open store holds no notebook (false when there is no store to
// ask). Reads are served by the device's own store while its pages are
// carried up; a store without a notebook has nothing to serve: an account
// entered anew on this device has its pages at the service, and the carry-up
// of its empty store, which sends every later command there, is a moment.
bool holds_no_notebook(NotebookService& service) {
  auto held = with_store_reading(service, [](NotebookStore& store) { return store_has_notebooks(store.connection); });
  return held && !*held;
}

}  // namespace

bool is_reading_command(std::string_view name) {
  const RunnerCommand* command = find_runner_command(name);
  return command != nullptr && command->reads;
}

Task<CommandAnswer> run_notebook_command(ServiceHandle service, std::string name, nlohmann::json args,
                                         core::CancelFlag stop) {
  if (has_carried_mark(service->account)) {
    co_return co_await run_carried(std::move(service), std::move(name), std::move(args));
  }
  if (is_carry_pending(service->account) && !is_device_command(name)) {
    start_carry_up(service);
    const bool reading = is_reading_command(name);
    if (!reading || holds_no_notebook(*service)) {
      const bool waited = service->carry_running.load();
      if (waited) {
        for (int check = 0; check < kCarryWaitChecks; ++check) {
          if (has_carried_mark(service->account) || !service->carry_running.load()) break;
          co_await sleep_for(kCarryWaitInterval);
        }
      }
      // While the question is open nothing is written, whether or not the
      // carry-up that asked it is still running. A read is never refused.
      if (!reading && !has_carried_mark(service->account)) {
        if (has_carry_question(current_account_folder(service->account))) {
          co_return std::unexpected(
              new_app_error("carry_ask", "The question about this device's pages is to be answered first."));
        }
        if (waited) {
          co_return std::unexpected(
              new_app_error("carry_in_progress", "This device's pages are being carried up to the account."));
        }
      }
    }
  }
  if (has_carried_mark(service->account)) {
    co_return co_await run_carried(std::move(service), std::move(name), std::move(args));
  }
  co_return co_await run_locally(std::move(service), std::move(name), std::move(args), std::move(stop));
}

}  // namespace kelvra::app
