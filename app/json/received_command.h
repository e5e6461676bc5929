#pragma once

// A notebook command's arguments as its receipt keeps them. A receipt
// answers a repeated command id with the first answer only when the
// arguments are the same, byte for byte once every object's keys are in
// order, so the arguments are kept whole and digested as received; beside
// them the record holds the command's id and notebook, read once.

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/json/notebook_creation_request.h"
#include "app/json/notebook_json.h"
#include "app/json/received_arguments.h"

namespace kelvra::app {

class ReceivedCommand : public ReceivedArguments {
 public:
  // "commandId" and "notebookId" when they are text.
  std::optional<std::string> command_id;
  std::optional<std::string> notebook_id;

  // as_received(): the arguments as received, which the receipt digests.

 private:
  friend ReceivedCommand read_received_command(std::shared_ptr<const nlohmann::json> arguments);
  explicit ReceivedCommand(std::shared_ptr<const nlohmann::json> arguments);
};

// The record of `arguments`, which it keeps.
ReceivedCommand read_received_command(nlohmann::json arguments);
// The same of arguments kept already, which it shares.
ReceivedCommand read_received_command(std::shared_ptr<const nlohmann::json> arguments);

// A command the applier or the page store applies, its change read once
// where the command arrives: the payload may be a large upload, read and
// copied once, and only for the command that applies it (a replay reads the
// command alone).
class ReceivedMutation : public ReceivedCommand {
 public:
  // The envelope of the change (its command, notebook, revision and
  // payload), none when the arguments do not read as one: each road refuses
  // that at its own step and in its own words.
  std::optional<Mutation> mutation;
  // What create_notebook reads of them.
  NotebookCreationRequest creation;

 private:
  friend ReceivedMutation read_received_mutation(nlohmann::json arguments);
  explicit ReceivedMutation(ReceivedCommand command) : ReceivedCommand(std::move(command)) {}
};

// The record of `arguments`, which it keeps.
ReceivedMutation read_received_mutation(nlohmann::json arguments);

}  // namespace kelvra::app
