#include "app/json/math_records_request.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "core/json/argument_codecs.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The members beside the ids.
struct MathRecordsMembers {
  std::optional<std::string> step_id;
  std::optional<std::string> document_id;
  nlohmann::json cursor;
};

const core::JsonRecord<MathRecordsMembers>& json_record(core::JsonType<MathRecordsMembers>) {
  using core::json_field;
  using M = MathRecordsMembers;
  using Text = core::JsonIfReadsCodec<std::string>;
  static const core::JsonRecord<M> record("MathRecordsRequest", core::JsonUnknownKeys::Skip,
                                          {json_field<&M::step_id, Text>("stepId", core::kJsonDefaulted),
                                           json_field<&M::document_id, Text>("documentId", core::kJsonDefaulted),
                                           json_field<&M::cursor>("cursor", core::kJsonDefaulted)});
  return record;
}

}  // namespace

MathRecordsRequest read_math_records_request(const nlohmann::json& arguments) {
  MathRecordsRequest request;
  request.ids = read_item_version_arguments(arguments);
  // An array would be read by position as the record's fields; it names none.
  if (!arguments.is_object()) return request;
  // The members' codecs never fail, so neither does the reading.
  if (auto members = core::read_json_value<MathRecordsMembers>(arguments)) {
    request.step_id = std::move(members->step_id);
    request.document_id = std::move(members->document_id);
    request.cursor = core::json_as_unsigned(members->cursor).value_or(0);
  }
  return request;
}

}  // namespace kelvra::app
