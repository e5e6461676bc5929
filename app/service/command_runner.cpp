#include "app/service/command_runner.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "app/service/command_arms.h"
#include "app/service/computation.h"
#include "app/service/relay.h"
#include "app/store/command_applier.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_export.h"
#include "app/store/notebook_opening.h"
#include "app/store/page_markings.h"
#include "app/store/receipts.h"
#include "app/store/result_lookups.h"

namespace kelvra::app {

namespace {

// The five commands that change the accepted mathematics: their new
// revision is computed before anything is written.
bool is_expression_command(std::string_view name) {
  constexpr std::array<std::string_view, 5> kExpressionCommands = {
      "set_domain", "set_parameter", "restore_revision", "accept_expression", "set_evaluation_argument"};
  for (const auto command : kExpressionCommands) {
    if (name == command) return true;
  }
  return false;
}

std::string text_member_or_empty(const nlohmann::json& args, std::string_view key) {
  if (!args.is_object()) return {};
  const auto found = args.find(key);
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

Task<CommandAnswer> notebook_edit_path(ServiceHandle service, std::string name, nlohmann::json args) {
  auto replayed = with_store(*service, [&](NotebookStore& store) -> Result<std::optional<nlohmann::json>> {
    return replay_command_receipt(store.connection, name, args);
  });
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);

  std::optional<MathState> state;
  std::string preparation = name;
  if (is_expression_command(name)) {
    auto read = with_store(*service, [&](NotebookStore& store) {
      return store_read_command_math_state(store.connection, name, args);
    });
    if (!read) co_return std::unexpected(std::move(read.error()));
    state = std::move(*read);
  } else {
    const std::string notebook_id = text_member_or_empty(args, "notebookId");
    auto found = with_store(*service, [&](NotebookStore& store) {
      return store_find_undo_redo_math_state(store.connection, name, notebook_id);
    });
    if (!found) co_return std::unexpected(std::move(found.error()));
    if (*found) {
      state = std::move(**found);
      preparation = "restore_revision";
    }
  }

  std::shared_ptr<const PreparedMathChange> prepared;
  if (state) {
    auto prepare = [preparation = std::move(preparation), args, state = std::move(*state)]() {
      return store_prepare_math_change(preparation, args, state);
    };
    auto change = co_await run_blocking_computation(*service, std::move(prepare));
    if (!change) co_return std::unexpected(std::move(change.error()));
    prepared = std::make_shared<const PreparedMathChange>(std::move(*change));
  }
  co_return with_store(*service, [&](NotebookStore& store) {
    return apply_notebook_command_entry(store, name, std::move(args), prepared);
  });
}

Task<CommandAnswer> export_notebook_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store(*service, [&](NotebookStore& store) -> CommandAnswer {
    auto notebook_id = require_text_field(args, "notebookId");
    if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
    // The answer is one value held whole; a notebook too large for it is
    // refused before it is read.
    return store_read_notebook_export(store.connection, *notebook_id);
  });
}

Task<CommandAnswer> cancel_math_operation_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return cancel_math_operation_command(*service, args);
}

namespace {

Task<CommandAnswer> run_locally(ServiceHandle service, std::string name, nlohmann::json args) {
  const CommandArm arm = find_command_arm(name);
  if (arm == nullptr) co_return std::unexpected(unknown_command_error());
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

AppError unknown_command_error() {
  return new_app_error("unknown_command", "This notebook command is unavailable.");
}

CommandArm find_command_arm(std::string_view name) {
  for (const auto& command : runner_commands()) {
    if (command.name.size() != name.size() || command.name != name) continue;
    if (command.arm == &notebook_edit_path && !has_notebook_command_branch(name)) return nullptr;
    return command.arm;
  }
  // Every account and copy name has a row of its own, so any other
  // "account_" or "copy_" name is unknown like any other name, and the store
  // is not touched.
  return nullptr;
}

bool is_reading_command(std::string_view name) {
  if (name.size() < 5) return false;
  const std::string_view prefix = name.substr(0, 5);
  return prefix == "list_" || prefix == "read_" || prefix == "open_";
}

Task<CommandAnswer> run_notebook_command(ServiceHandle service, std::string name, nlohmann::json args) {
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
  co_return co_await run_locally(std::move(service), std::move(name), std::move(args));
}

}  // namespace kelvra::app
