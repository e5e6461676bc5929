#pragma once

// JSON forms of the application's error record. Text form (inside stored
// records): code, message, transport, statementIndex, statementText, until;
// the value form prints the same keys sorted. Absent optional parts are left
// out.

#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "core/json/codec.h"

namespace kelvra::app {

const core::JsonEnum<TransportPhase>& json_enum(core::JsonType<TransportPhase>);
const core::JsonEnum<TransportIoKind>& json_enum(core::JsonType<TransportIoKind>);
const core::JsonRecord<TransportDetails>& json_record(core::JsonType<TransportDetails>);
const core::JsonRecord<AppError>& json_record(core::JsonType<AppError>);

// The error reply of a failed command: the value form printed with sorted keys.
nlohmann::json wire_write_app_error_value(const AppError& error);
nlohmann::json wire_write_transport_details_value(const TransportDetails& transport);

// The stage and I/O class names: a string, or an object with the name as its
// one key and null as its value.
core::JsonResult<TransportPhase> wire_read_transport_phase_value(const nlohmann::json& value);
core::JsonResult<TransportPhase> wire_read_transport_phase_json(std::string_view text);
core::JsonResult<TransportIoKind> wire_read_transport_io_kind_value(const nlohmann::json& value);
core::JsonResult<TransportIoKind> wire_read_transport_io_kind_json(std::string_view text);

// A list of texts as an array of strings, in list order.
nlohmann::json wire_write_text_list_value(const std::vector<std::string>& texts);

}  // namespace kelvra::app
