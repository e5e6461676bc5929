/*
 * Turns a command's arguments into a request that holds both the received JSON and the members
 * read out of it. The overload taking plain JSON moves it behind a shared pointer and calls the
 * other, which wraps the command first and then fills the naming and the members from the JSON the
 * request keeps.
 */
#include "app/json/logic_operation_request.h"

#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/argument_codecs.h"

namespace kelvra::app {

const core::JsonRecord<LogicOperationMembers>& json_record(core::JsonType<LogicOperationMembers>) {
  using core::json_field;
  using Given = core::JsonIfReadsCodec<core::JsonBox>;
  using M = LogicOperationMembers;
  // Every field may be missing and other keys are skipped, so keys meant for the item naming do no
  // harm here.
  static const core::JsonRecord<M> record(
      "LogicOperation", core::JsonUnknownKeys::Skip,
      {json_field<&M::context_version_id>("contextVersionId", core::kJsonDefaulted),
       json_field<&M::proof_ref, Given>("proofRef", core::kJsonDefaulted),
       json_field<&M::model_ref, Given>("modelRef", core::kJsonDefaulted),
       json_field<&M::interpretation, Given>("interpretation", core::kJsonDefaulted),
       json_field<&M::item, Given>("item", core::kJsonDefaulted),
       json_field<&M::operation, Given>("operation", core::kJsonDefaulted)});
  return record;
}

LogicOperationRequest::LogicOperationRequest()
    : LogicOperationRequest(read_received_command(nlohmann::json::object())) {}

LogicOperationRequest read_logic_operation_request(nlohmann::json arguments) {
  return read_logic_operation_request(std::make_shared<const nlohmann::json>(std::move(arguments)));
}

LogicOperationRequest read_logic_operation_request(std::shared_ptr<const nlohmann::json> arguments) {
  LogicOperationRequest request(read_received_command(arguments));
  const nlohmann::json& kept = request.as_received();
  // An array would be read by position as the record's fields; it names none.
  if (!kept.is_object()) return request;
  request.naming = read_item_naming(kept);
  // The cast assigns the members' base alone; the received command and the naming set just above
  // stay as they are.
  static_cast<LogicOperationMembers&>(request) = core::read_json_record_or_empty<LogicOperationMembers>(kept);
  return request;
}

}  // namespace kelvra::app
