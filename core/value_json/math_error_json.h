#pragma once

// The engines' error value on the wire: {"code":"…","message":"…"}, the same
// order declared and sorted.

#include "core/errors.h"
#include "core/json/codec.h"

namespace kelvra::core {

const JsonRecord<MathError>& json_record(JsonType<MathError>);

nlohmann::json wire_write_math_error_value(const MathError& error);

}  // namespace kelvra::core
