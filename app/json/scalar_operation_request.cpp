#include "app/json/scalar_operation_request.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/codec_value.h"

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
    static_cast<ScalarOperationMembers&>(request) = std::move(*members);
  }
  request.naming = read_item_naming(arguments);
  return request;
}

}  // namespace kelvra::app
