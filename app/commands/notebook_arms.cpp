#include "app/commands/notebook_arms.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/command_arguments.h"
#include "app/json/math_change_request.h"
#include "app/json/received_command.h"
#include "app/service/computation.h"
#include "app/service/notebook_service.h"
#include "app/store/command_applier.h"
#include "app/store/math_revisions.h"
#include "app/store/notebook_export.h"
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
    return replay_command_receipt(store.connection, name, read_received_command(args));
  });
  if (!replayed) co_return std::unexpected(std::move(replayed.error()));
  if (*replayed) co_return std::move(**replayed);

  std::optional<MathState> state;
  std::string preparation = name;
  if (is_expression_command(name)) {
    auto read = with_store(*service, [&](NotebookStore& store) {
      return store_read_command_math_state(store.connection, name, read_math_change_request(args));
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
      return store_prepare_math_change(preparation, read_math_change_request(args), state);
    };
    // An undo or redo analyses again one revision already accepted, work as
    // short as an expression check: it takes the lane kept for short work
    // when reviews hold every computation permit, and so never waits behind
    // a review nor is refused because of one.
    Result<PreparedMathChange> change;
    if (is_expression_command(name)) {
      change = co_await run_blocking_computation(*service, std::move(prepare));
    } else {
      change = co_await run_short_computation(*service, std::move(prepare));
    }
    if (!change) co_return std::unexpected(std::move(change.error()));
    prepared = std::make_shared<const PreparedMathChange>(std::move(*change));
  }
  co_return with_store(*service, [&](NotebookStore& store) {
    return apply_notebook_command_entry(store, name, read_received_mutation(std::move(args)), prepared);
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
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  auto request_id = require_text_field(args, "requestId");
  if (!request_id) co_return std::unexpected(std::move(request_id.error()));
  // The answer gives the id back, so it is held to the ids the window makes:
  // an id of any length would make the answer as long, for a caller that
  // need never read it.
  if (auto valid = validate_record_id(*request_id); !valid) co_return std::unexpected(std::move(valid.error()));
  co_return cancel_math_operation_command(*service, *notebook_id, std::move(*request_id));
}

// The runner's rules know the edit path, whose names are served only with
// the applier's branch, so they are applied here, above it.
const RunnerCommand* find_runner_command(std::string_view name) {
  const std::span<const RunnerCommand> commands = runner_commands();
  const auto row = std::ranges::find(commands, name, &RunnerCommand::name);
  return row != commands.end() ? &*row : nullptr;
}

CommandArm find_command_arm(std::string_view name) {
  // Every account and copy name has a row of its own, so any other
  // "account_" or "copy_" name is unknown like any other name, and the store
  // is not touched.
  const RunnerCommand* command = find_runner_command(name);
  if (command == nullptr) return nullptr;
  if (command->arm == &notebook_edit_path && !has_notebook_command_branch(name)) return nullptr;
  return command->arm;
}

StoppableArm find_stoppable_arm(std::string_view name) {
  const RunnerCommand* command = find_runner_command(name);
  return command != nullptr ? command->stoppable : nullptr;
}

}  // namespace kelvra::app
