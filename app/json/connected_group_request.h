#pragma once

// A command's arguments on the road of one algebra group version, read once
// at the command's edge: which group version (its scope, else the group of a
// system), which member or system an operation works on, the operation and
// its arguments, the context inputs a review or a command sets, and the
// members a review, a branch, a working step and a system version read.
// Members a road judges by their JSON (a reference it reads at its own step,
// a list it counts) are kept as given, so each road still refuses them where
// it did, in its own words; an operation's record echoes its operation,
// system, item and arguments as they came. Reading never fails.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/json/item_request.h"
#include "app/json/question_context_json.h"
#include "app/json/received_arguments.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Which group version a request names: "scope" (a ScopeRef) when given and
// not null, else the group of "system" (a SystemRef). Each as given, null
// when left out.
struct ConnectedGroupNaming {
  core::JsonBox scope;
  core::JsonBox system;
};

const core::JsonRecord<ConnectedGroupNaming>& json_record(core::JsonType<ConnectedGroupNaming>);

// The naming of one group version by its reference.
ConnectedGroupNaming connected_group_naming_of(const ScopeRef& reference);

// One operation of the connected profile on the group's member "item" or on
// its "system", each as given (null when left out): "operation" ({id,
// version}) when given at all, and its "arguments".
struct ConnectedOperationRequest : ConnectedGroupNaming {
  core::JsonBox item;
  std::optional<core::JsonBox> operation;
  core::JsonBox arguments;
};

// The context inputs a command sets, each when given at all (null
// included), as given: "domain", "givenValues" and "assumptions".
struct GroupContextInputs {
  std::optional<core::JsonBox> domain;
  std::optional<core::JsonBox> given_values;
  std::optional<core::JsonBox> assumptions;
};

const core::JsonRecord<GroupContextInputs>& json_record(core::JsonType<GroupContextInputs>);

// The members only some of a group's commands read.
struct ConnectedGroupCommandMembers {
  // "title", "relation", "explanation" and "batchId" when they are text.
  std::optional<std::string> title;
  std::optional<std::string> relation;
  std::optional<std::string> explanation;
  std::optional<std::string> batch_id;
  // A working step's "conclusion" and a review's "choices" (one a line)
  // when given at all, as given.
  std::optional<core::JsonBox> conclusion;
  std::optional<core::JsonBox> choices;
  // "mappingConfirmed" when it is a boolean (only true confirms).
  std::optional<bool> mapping_confirmed;
  // As given, null when left out: a review's "items", a system version's
  // "equations" and "unknowns", a branch's "conditions" and the operation it
  // adopts ("adoptResult").
  core::JsonBox items;
  core::JsonBox equations;
  core::JsonBox unknowns;
  core::JsonBox conditions;
  core::JsonBox adopt_result;
};

const core::JsonRecord<ConnectedGroupCommandMembers>& json_record(core::JsonType<ConnectedGroupCommandMembers>);

// A group's command, with its arguments as received: a review's answer
// echoes them as its proposal, and a question's facts as what was requested.
class ConnectedGroupRequest : public ConnectedOperationRequest,
                            public GroupContextInputs,
                            public ConnectedGroupCommandMembers,
                            public ReceivedArguments {
 public:
  // The item version the arguments name, as an item's request reads it.
  ItemNaming item_naming;

 private:
  friend ConnectedGroupRequest read_connected_group_request(nlohmann::json arguments);
  explicit ConnectedGroupRequest(nlohmann::json arguments);
};

// The record of `arguments`, which it keeps. Arguments that are not an
// object name nothing.
ConnectedGroupRequest read_connected_group_request(nlohmann::json arguments);

// The operation request of `arguments` alone, which it does not keep.
ConnectedOperationRequest read_connected_operation_request(const nlohmann::json& arguments);

// The request on one item of `arguments`, which it keeps, with their
// operation request read with it.
ItemRequest read_item_request_with_connected(nlohmann::json arguments);

}  // namespace kelvra::app
