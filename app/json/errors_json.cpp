/*
 * Declares how the transport enums and the two error records map to JSON, then exposes that
 * mapping through thin readers and writers. The json_enum and json_record overloads are picked by
 * their JsonType tag, and the core templates work from the tables they return. A changed name or
 * field option therefore affects reading and writing together.
 */
#include "app/json/errors_json.h"

#include "core/json/codec_value.h"

namespace kelvra::app {

using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;
using core::json_field;

const core::JsonEnum<TransportPhase>& json_enum(core::JsonType<TransportPhase>) {
  // Names pair with the enumerators by position, so a new phase must go in at the same place in
  // both lists. The order also shows in the unknown variant message.
  static const core::JsonEnum<TransportPhase> names{"build", "connect", "send", "read"};
  return names;
}

const core::JsonEnum<TransportIoKind>& json_enum(core::JsonType<TransportIoKind>) {
  static const core::JsonEnum<TransportIoKind> names{
      "permission_denied", "connection_refused", "connection_reset",      "connection_aborted", "not_connected",
      "timed_out",         "unexpected_eof",     "address_in_use",        "address_not_available",
      "host_unreachable",  "network_unreachable", "broken_pipe",          "other"};
  return names;
}

const core::JsonRecord<TransportDetails>& json_record(core::JsonType<TransportDetails>) {
  // Only phase is required: {"phase":"read"} is a whole record, while {} is refused for the
  // missing field.
  static const core::JsonRecord<TransportDetails> record(
      "TransportDetails", JsonUnknownKeys::Skip,
      {json_field<&TransportDetails::phase>("phase"),
       json_field<&TransportDetails::io_kind>("ioKind", core::kJsonLeftOutWhenAbsent),
       json_field<&TransportDetails::os_code>("osCode", core::kJsonLeftOutWhenAbsent)});
  return record;
}

// The codec is spelled out to hold the index to an unsigned size, so -1 is refused, while until
// takes negative numbers such as -5.
const core::JsonRecord<AppError>& json_record(core::JsonType<AppError>) {
  using StatementIndexCodec = core::JsonOptionalCodec<core::JsonUsizeCodec>;
  // Field order is the key order of the text form and also the slot order when the record is read
  // from an array, so moving a field changes what such an array means.
  static const core::JsonRecord<AppError> record(
      "AppError", JsonUnknownKeys::Skip,
      {json_field<&AppError::code>("code"), json_field<&AppError::message>("message"),
       json_field<&AppError::transport>("transport", core::kJsonLeftOutWhenAbsent),
       json_field<&AppError::statement_index, StatementIndexCodec>("statementIndex", core::kJsonNullablePresent),
       json_field<&AppError::statement_text>("statementText", core::kJsonNullablePresent),
       json_field<&AppError::until>("until", core::kJsonLeftOutWhenAbsent)});
  return record;
}

nlohmann::json wire_write_app_error_value(const AppError& error) { return core::write_json_value(error); }

nlohmann::json wire_write_transport_details_value(const TransportDetails& transport) {
  return core::write_json_value(transport);
}

core::JsonResult<TransportPhase> wire_read_transport_phase_value(const nlohmann::json& value) {
  return core::read_json_value<TransportPhase>(value);
}

core::JsonResult<TransportPhase> wire_read_transport_phase_json(std::string_view text) {
  return core::read_json_text<TransportPhase>(text);
}

core::JsonResult<TransportIoKind> wire_read_transport_io_kind_value(const nlohmann::json& value) {
  return core::read_json_value<TransportIoKind>(value);
}

core::JsonResult<TransportIoKind> wire_read_transport_io_kind_json(std::string_view text) {
  return core::read_json_text<TransportIoKind>(text);
}

nlohmann::json wire_write_text_list_value(const std::vector<std::string>& texts) {
  return core::write_json_value(texts);
}

}  // namespace kelvra::app
