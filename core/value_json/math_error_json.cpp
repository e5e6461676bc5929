#include "core/value_json/math_error_json.h"

#include "core/json/codec_value.h"

namespace kelvra::core {

// Stored diagnostics may gain members; a reader of an older build skips them.
const JsonRecord<MathError>& json_record(JsonType<MathError>) {
  static const JsonRecord<MathError> record(
      "MathError", JsonUnknownKeys::Skip,
      {json_field<&MathError::code>("code"), json_field<&MathError::message>("message")});
  return record;
}

nlohmann::json wire_write_math_error_value(const MathError& error) { return write_json_value(error); }

}  // namespace kelvra::core
