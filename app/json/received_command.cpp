/*
 * Wraps received arguments in records that share one kept JSON value: the command's two ids are
 * read first, and the mutation reader builds on that record.
 */
#include "app/json/received_command.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

ReceivedCommand::ReceivedCommand(std::shared_ptr<const nlohmann::json> arguments)
    : ReceivedArguments(std::move(arguments)) {}

ReceivedCommand read_received_command(nlohmann::json arguments) {
  return read_received_command(std::make_shared<const nlohmann::json>(std::move(arguments)));
}

ReceivedCommand read_received_command(std::shared_ptr<const nlohmann::json> arguments) {
  // Both ids are read before the pointer is moved into the command, as arguments is null
  // afterwards.
  std::optional<std::string> command_id = core::json_optional_text(*arguments, "commandId");
  std::optional<std::string> notebook_id = core::json_optional_text(*arguments, "notebookId");
  ReceivedCommand command(std::move(arguments));
  command.command_id = std::move(command_id);
  command.notebook_id = std::move(notebook_id);
  return command;
}

ReceivedMutation read_received_mutation(nlohmann::json arguments) {
  ReceivedMutation command(read_received_command(std::move(arguments)));
  // A failed read leaves mutation empty and is not reported; creation is read either way.
  if (auto mutation = wire_read_mutation_value(command.as_received())) command.mutation = std::move(*mutation);
  command.creation = read_notebook_creation_request(command.as_received());
  return command;
}

}  // namespace kelvra::app
