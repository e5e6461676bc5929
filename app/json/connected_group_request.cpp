/*
 * Turns a command's JSON arguments into the requests for connected groups. The same object is read
 * several times, once for each record, and each record takes its own keys and skips the rest. The
 * naming and operation reader is the shared base: the item request attaches its result, and the
 * group request adds context inputs, command members and item naming to it. Both keep the received
 * arguments and read from the kept value.
 */
#include "app/json/connected_group_request.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"

namespace kelvra::app {

namespace {

using core::json_field;
using Given = core::JsonIfReadsCodec<core::JsonBox>;
using Text = core::JsonIfReadsCodec<std::string>;

// A record of `arguments` when they are an object; an array would be read by
// position as the record's fields, and names nothing.

// The members of an operation beside the group's naming.
struct OperationMembers {
  core::JsonBox item;
  // Optional, so a left-out operation can be told from a given one; the boxes beside it carry no
  // such mark.
  std::optional<core::JsonBox> operation;
  core::JsonBox arguments;
};

// Skipping unknown keys is what lets this record read the same object as the group naming: `scope`
// and `system` are passed over here. With every key defaulted, a missing one is no error either.
const core::JsonRecord<OperationMembers>& json_record(core::JsonType<OperationMembers>) {
  static const core::JsonRecord<OperationMembers> record(
      "AlgebraOperation", core::JsonUnknownKeys::Skip,
      {json_field<&OperationMembers::item>("item", core::kJsonDefaulted),
       json_field<&OperationMembers::operation, Given>("operation", core::kJsonDefaulted),
       json_field<&OperationMembers::arguments>("arguments", core::kJsonDefaulted)});
  return record;
}

}  // namespace

const core::JsonRecord<ConnectedGroupNaming>& json_record(core::JsonType<ConnectedGroupNaming>) {
  static const core::JsonRecord<ConnectedGroupNaming> record(
      "AlgebraGroupNaming", core::JsonUnknownKeys::Skip,
      {json_field<&ConnectedGroupNaming::scope>("scope", core::kJsonDefaulted),
       json_field<&ConnectedGroupNaming::system>("system", core::kJsonDefaulted)});
  return record;
}

// Names a group by its scope alone and leaves the system null. The reference is turned into a
// generic value, the form in which the naming holds a scope read from arguments.
ConnectedGroupNaming connected_group_naming_of(const ScopeRef& reference) {
  return ConnectedGroupNaming{core::write_json_value(reference), nullptr};
}

const core::JsonRecord<GroupContextInputs>& json_record(core::JsonType<GroupContextInputs>) {
  static const core::JsonRecord<GroupContextInputs> record(
      "GroupContextInputs", core::JsonUnknownKeys::Skip,
      {json_field<&GroupContextInputs::domain, Given>("domain", core::kJsonDefaulted),
       json_field<&GroupContextInputs::given_values, Given>("givenValues", core::kJsonDefaulted),
       json_field<&GroupContextInputs::assumptions, Given>("assumptions", core::kJsonDefaulted)});
  return record;
}

// One record serves all the group commands' members, and each is defaulted, so arguments with only
// `title` and `items` still read. Whether a member is required is not decided here, and code that
// needs one must check for it.
const core::JsonRecord<ConnectedGroupCommandMembers>& json_record(core::JsonType<ConnectedGroupCommandMembers>) {
  using Members = ConnectedGroupCommandMembers;
  static const core::JsonRecord<Members> record(
      "AlgebraGroupCommand", core::JsonUnknownKeys::Skip,
      {json_field<&Members::title, Text>("title", core::kJsonDefaulted),
       json_field<&Members::relation, Text>("relation", core::kJsonDefaulted),
       json_field<&Members::explanation, Text>("explanation", core::kJsonDefaulted),
       json_field<&Members::batch_id, Text>("batchId", core::kJsonDefaulted),
       json_field<&Members::conclusion, Given>("conclusion", core::kJsonDefaulted),
       json_field<&Members::choices, Given>("choices", core::kJsonDefaulted),
       json_field<&Members::mapping_confirmed, core::JsonIfReadsCodec<bool>>("mappingConfirmed", core::kJsonDefaulted),
       json_field<&Members::items>("items", core::kJsonDefaulted),
       json_field<&Members::equations>("equations", core::kJsonDefaulted),
       json_field<&Members::unknowns>("unknowns", core::kJsonDefaulted),
       json_field<&Members::conditions>("conditions", core::kJsonDefaulted),
       json_field<&Members::adopt_result>("adoptResult", core::kJsonDefaulted)});
  return record;
}

ConnectedOperationRequest read_connected_operation_request(const nlohmann::json& arguments) {
  ConnectedOperationRequest request;
  // The cast selects the naming part of the request, so this assignment fills `scope` and `system`
  // and leaves the other members alone.
  static_cast<ConnectedGroupNaming&>(request) = core::read_json_record_or_empty<ConnectedGroupNaming>(arguments);
  // Read into a local record first, because these members belong to the request itself and not to
  // a base that could be assigned whole; they are then moved over one by one.
  OperationMembers members = core::read_json_record_or_empty<OperationMembers>(arguments);
  request.item = std::move(members.item);
  request.operation = std::move(members.operation);
  request.arguments = std::move(members.arguments);
  return request;
}

ItemRequest read_item_request_with_connected(nlohmann::json arguments) {
  // The arguments are moved into shared, constant storage before anything is read, so the item
  // request and the connected part work from one value. `arguments` is moved from after this line
  // and must not be read again.
  const auto kept = std::make_shared<const nlohmann::json>(std::move(arguments));
  ItemRequest request = read_item_request(kept);
  // The connected part is read for every item request, whether or not the arguments name a group;
  // keys that are missing leave their defaults.
  request.algebra = std::make_shared<const ConnectedOperationRequest>(read_connected_operation_request(*kept));
  return request;
}

ConnectedGroupRequest::ConnectedGroupRequest(nlohmann::json arguments) : ReceivedArguments(std::move(arguments)) {}

// The request takes the arguments first and the parts are read from what it kept, since the
// parameter has been moved from. Each cast then assigns one base part, so a new group of members
// needs its own assignment here or it stays at its defaults.
ConnectedGroupRequest read_connected_group_request(nlohmann::json arguments) {
  ConnectedGroupRequest request(std::move(arguments));
  const nlohmann::json& kept = request.as_received();
  static_cast<ConnectedOperationRequest&>(request) = read_connected_operation_request(kept);
  static_cast<GroupContextInputs&>(request) = core::read_json_record_or_empty<GroupContextInputs>(kept);
  static_cast<ConnectedGroupCommandMembers&>(request) =
      core::read_json_record_or_empty<ConnectedGroupCommandMembers>(kept);
  // The item naming is a plain member and not a base, so it is set by name, from the same kept
  // arguments.
  request.item_naming = read_item_naming(kept);
  return request;
}

}  // namespace kelvra::app
