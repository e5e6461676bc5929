#pragma once

// JSON forms of the application's error record. Text form (inside stored
// records): code, message, transport, statementIndex, statementText, until;
// the value form prints the same keys sorted. Absent optional parts are left
// out.

#include "app/errors.h"
#include "core/json/codec.h"

namespace kelvra::app {

const core::JsonEnum<TransportPhase>& json_enum(core::JsonType<TransportPhase>);
const core::JsonEnum<TransportIoKind>& json_enum(core::JsonType<TransportIoKind>);
const core::JsonRecord<TransportDetails>& json_record(core::JsonType<TransportDetails>);
const core::JsonRecord<AppError>& json_record(core::JsonType<AppError>);

// The error reply of a failed command: the value form printed with sorted keys.
nlohmann::json wire_write_app_error_value(const AppError& error);

}  // namespace kelvra::app
