#include "app/json/received_command.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

const nlohmann::json& ReceivedCommand::received() const { return *arguments_; }

ReceivedCommand read_received_command(nlohmann::json arguments) {
  ReceivedCommand command;
  command.command_id = core::json_optional_text(arguments, "commandId");
  command.notebook_id = core::json_optional_text(arguments, "notebookId");
  command.arguments_ = std::make_shared<const nlohmann::json>(std::move(arguments));
  return command;
}

}  // namespace kelvra::app
