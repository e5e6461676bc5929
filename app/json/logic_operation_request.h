#pragma once

// The arguments of a logic operation, a proof check or a model save, read
// once at the command's edge: the command as its receipt keeps it, the item
// version it names, and the members the operation and its records read,
// each as given, so each road still refuses them at its own step and in its
// own words. Reading never fails.

#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_request.h"
#include "app/json/received_command.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The members the operation and its records read.
struct LogicOperationMembers {
  // "contextVersionId" as given, null when left out.
  core::JsonBox context_version_id;
  // When given at all (null included), as given: "proofRef", "modelRef",
  // "interpretation", "item" and "operation".
  std::optional<core::JsonBox> proof_ref;
  std::optional<core::JsonBox> model_ref;
  std::optional<core::JsonBox> interpretation;
  std::optional<core::JsonBox> item;
  std::optional<core::JsonBox> operation;
};

const core::JsonRecord<LogicOperationMembers>& json_record(core::JsonType<LogicOperationMembers>);

class LogicOperationRequest : public ReceivedCommand, public LogicOperationMembers {
 public:
  // The item version the arguments name, as an item's request reads it.
  ItemNaming naming;

  // Arguments that name nothing: an empty object.
  LogicOperationRequest();

 private:
  friend LogicOperationRequest read_logic_operation_request(std::shared_ptr<const nlohmann::json> arguments);
  explicit LogicOperationRequest(ReceivedCommand command) : ReceivedCommand(std::move(command)) {}
};

// The record of `arguments`, which it keeps.
LogicOperationRequest read_logic_operation_request(nlohmann::json arguments);
// The same of arguments kept already, which it shares.
LogicOperationRequest read_logic_operation_request(std::shared_ptr<const nlohmann::json> arguments);

}  // namespace kelvra::app
