/*
 * Builds the record of a scalar operation, either from received arguments or from an item, an
 * operation id and arguments already in hand. Both ways fill the raw members, then derive the item
 * naming and the typed arguments from them.
 */
#include "app/json/scalar_operation_request.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

const core::JsonRecord<ScalarOperationMembers>& json_record(core::JsonType<ScalarOperationMembers>) {
  using core::json_field;
  static const core::JsonRecord<ScalarOperationMembers> record(
      "ScalarOperationRequest", core::JsonUnknownKeys::Skip,
      {json_field<&ScalarOperationMembers::item>("item", core::kJsonDefaulted),
       json_field<&ScalarOperationMembers::context_version_id>("contextVersionId", core::kJsonDefaulted),
       json_field<&ScalarOperationMembers::operation>("operation", core::kJsonDefaulted),
       json_field<&ScalarOperationMembers::arguments>("arguments", core::kJsonDefaulted)});
  return record;
}

ScalarOperationRequest read_scalar_operation_request(const nlohmann::json& arguments) {
  ScalarOperationRequest request;
  // An array would be read by position as the record's fields; it names none.
  if (!arguments.is_object()) return request;
  // The members' codecs never fail, so neither does the reading.
  if (auto members = core::read_json_value<ScalarOperationMembers>(arguments)) {
    // Assigns only the base part, so the naming and typed arguments are filled separately below.
    static_cast<ScalarOperationMembers&>(request) = std::move(*members);
  }
  request.naming = read_item_naming(arguments);
  // Needs the members moved in above. Without a text id the typed arguments keep their default.
  if (const std::string* id = core::json_text_member(request.operation, "id")) {
    request.typed_arguments = read_operation_arguments(*id, request.arguments);
  }
  return request;
}

ScalarOperationRequest scalar_operation_request_of(nlohmann::json item, std::string_view operation_id,
                                                   nlohmann::json arguments) {
  ScalarOperationRequest request;
  // Must precede the move of the item, which would leave nothing to name.
  request.naming = item_naming_of(item);
  request.item = std::move(item);
  // The version is always 1 here: id "add" gives {"id":"add","version":1}.
  request.operation = core::json_object_of("id", operation_id, "version", 1);
  request.arguments = std::move(arguments);
  // Reads the stored copy, since the parameter has been moved from.
  request.typed_arguments = read_operation_arguments(operation_id, request.arguments);
  return request;
}

}  // namespace kelvra::app
