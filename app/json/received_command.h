#pragma once

// A notebook command's arguments as its receipt keeps them. A receipt
// answers a repeated command id with the first answer only when the
// arguments are the same, byte for byte once every object's keys are in
// order, so the arguments are kept whole and digested as received; beside
// them the record holds the command's id and notebook, read once.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/json/received_arguments.h"

namespace kelvra::app {

class ReceivedCommand : public ReceivedArguments {
 public:
  // "commandId" and "notebookId" when they are text.
  std::optional<std::string> command_id;
  std::optional<std::string> notebook_id;

  // as_received(): the arguments as received, which the receipt digests.
  // received(): the same, from which the applier still reads the command's
  // envelope (its notebook, revision and payload).

 private:
  friend ReceivedCommand read_received_command(nlohmann::json arguments);
  explicit ReceivedCommand(nlohmann::json arguments);
};

// The record of `arguments`, which it keeps.
ReceivedCommand read_received_command(nlohmann::json arguments);

}  // namespace kelvra::app
