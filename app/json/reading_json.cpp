/*
 * Ties the reading records to JSON: one json_record overload per type lists its keys, the two wire
 * readers run those lists over a parsed body, and the one writer builds the request for a row by
 * hand. A body that does not fit comes back as the failure inside the result.
 */
#include "app/json/reading_json.h"

#include "core/json/codec_value.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

using core::json_field;
using core::JsonUnknownKeys;

const core::JsonRecord<HandRecognition>& json_record(core::JsonType<HandRecognition>) {
  static const core::JsonRecord<HandRecognition> record(
      "HandRecognition", JsonUnknownKeys::Skip,
      {json_field<&HandRecognition::latex>("latex"), json_field<&HandRecognition::confidence>("confidence")});
  return record;
}

const core::JsonRecord<PageRecognition>& json_record(core::JsonType<PageRecognition>) {
  // The order of this list is the order of the array form, so moving an entry changes what such an
  // answer means: ["a",null,0.25,"r",7] gives confidence 0.25 and duration_ms 7.
  static const core::JsonRecord<PageRecognition> record(
      "PageRecognition", JsonUnknownKeys::Skip,
      {json_field<&PageRecognition::text>("text"), json_field<&PageRecognition::lines>("lines"),
       json_field<&PageRecognition::confidence>("confidence"),
       json_field<&PageRecognition::provider_request_id>("providerRequestId"),
       json_field<&PageRecognition::duration_ms>("durationMs")});
  return record;
}

const core::JsonRecord<HandRowAnswer>& json_record(core::JsonType<HandRowAnswer>) {
  static const core::JsonRecord<HandRowAnswer> record(
      "HandRowAnswer", JsonUnknownKeys::Skip,
      {json_field<&HandRowAnswer::confidence>("confidence"), json_field<&HandRowAnswer::finished>("finished"),
       json_field<&HandRowAnswer::latex>("latex"), json_field<&HandRowAnswer::lines>("lines"),
       json_field<&HandRowAnswer::text>("text"),
       json_field<&HandRowAnswer::request>("request", core::kJsonLeftOutWhenAbsent)});
  return record;
}

core::JsonBox wire_write_row_strokes_body(const nlohmann::json& strokes) {
  // Made an array up front, so that no strokes are sent as [] and not as null.
  nlohmann::json sent = nlohmann::json::array();
  for (const nlohmann::json& stroke : strokes) {
    // Both keys are written for each stroke: {"x":[1,2]} goes out as {"x":[1,2],"y":null}, and
    // further members of the stroke are dropped.
    sent.push_back({{"x", core::json_member_or_null(stroke, "x")}, {"y", core::json_member_or_null(stroke, "y")}});
  }
  return nlohmann::json{{"strokes", std::move(sent)}};
}

core::JsonResult<HandRecognition> wire_read_hand_recognition_value(const nlohmann::json& value) {
  return core::read_json_value<HandRecognition>(value);
}

core::JsonResult<PageRecognition> wire_read_page_recognition_value(const nlohmann::json& value) {
  return core::read_json_value<PageRecognition>(value);
}

}  // namespace kelvra::app
