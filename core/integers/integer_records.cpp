/*
 * Turns integer outcomes into status records and reads operation arguments back into integers. The
 * two directions meet in the inputs map: a record written from an outcome can be stored there
 * under an id, and the input readers later resolve that id to its value or to its diagnostic.
 * Literal and input arguments both end in require_integer_value, so the decimal form and the
 * 256-bit limit are enforced on stored values too.
 */
#include "core/integers/integer_records.h"

#include <string>
#include <utility>

#include "core/integers/integer_text.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/value_json/math_error_json.h"

namespace kelvra::core {

std::string_view integer_status_for_code(std::string_view code) {
  if (code == "missing_input") return "missingInput";
  if (code == "integer_required") return "incompatibleInput";
  if (code == kCodeComputationLimit) return "limitExceeded";
  if (code == "undefined_operation") return "undefined";
  return "unavailable";
}

const JsonRecord<IntegerValueRecord>& json_record(JsonType<IntegerValueRecord>) {
  using V = IntegerValueRecord;
  // The field table is built on the first call and lives until the program ends, so the returned
  // reference stays valid.
  static const JsonRecord<V> record("IntegerValueRecord", JsonUnknownKeys::Skip,
                                    {json_field<&V::status>("status"),
                                     json_field<&V::diagnostic>("diagnostic", kJsonLeftOutWhenAbsent),
                                     json_field<&V::latex>("latex", kJsonLeftOutWhenAbsent),
                                     json_field<&V::value>("value", kJsonLeftOutWhenAbsent)});
  return record;
}

IntegerValueRecord integer_value_record(const MathOutcome<mpz_class>& result) {
  if (!result) {
    // The error goes in whole as the diagnostic, so its original code survives even where the
    // status folds it into "unavailable".
    return IntegerValueRecord{std::string(integer_status_for_code(result.error().code)), result.error(), {}, {}};
  }
  std::string text = result->get_str();
  // Braced initialisers run left to right, so latex copies the text before value moves it away.
  // Swapping the two would read a moved-from string.
  return IntegerValueRecord{"exact", std::nullopt, text, std::move(text)};
}

nlohmann::json wire_write_integer_value_record(const MathOutcome<mpz_class>& result) {
  return write_json_value(integer_value_record(result));
}

MathOutcome<mpz_class> read_integer_argument(const nlohmann::json& arguments, std::string_view key) {
  return read_integer_text(json_text_member(arguments, key), key);
}

MathOutcome<mpz_class> read_integer_text(const std::string* text, std::string_view key) {
  if (text == nullptr) {
    return std::unexpected(math_error_with_code("integer_required", "Supply exact " + std::string(key) + "."));
  }
  return require_integer_value(*text);
}

MathOutcome<mpz_class> read_integer_input_argument(const IntegerInputs& inputs, const nlohmann::json& arguments,
                                                   std::string_view key) {
  return read_integer_input_text(inputs, json_text_member(arguments, key), key);
}

MathOutcome<mpz_class> read_integer_input_text(const IntegerInputs& inputs, const std::string* input_id,
                                               std::string_view key) {
  if (input_id == nullptr) {
    return std::unexpected(math_error_with_code("input_required", "Choose input " + std::string(key) + "."));
  }
  const auto input = inputs.find(*input_id);
  if (input == inputs.end()) {
    return std::unexpected(math_error_with_code("input_required", "Choose an input from this Numbers item."));
  }
  const nlohmann::json& record = input->second;
  const std::string* status = json_text_member(record, "status");
  // A status that is absent or not a text falls through to the error path, just like a status
  // other than "exact".
  if (status != nullptr && *status == "exact") {
    const std::string* value = json_text_member(record, "value");
    if (value == nullptr) return std::unexpected(math_error_with_code("integer_required", "Supply exact value."));
    // The status alone does not vouch for the value: an "exact" record holding "1.5" is still
    // refused here.
    return require_integer_value(*value);
  }
  const std::string* message = json_text_member(json_member_or_null(record, "diagnostic"), "message");
  const bool missing = status != nullptr && *status == "missingInput";
  // An empty message is passed on as it stands; the default sentence appears only when there is no
  // message text at all.
  return std::unexpected(math_error_with_code(missing ? "missing_input" : "integer_required",
                                              message != nullptr ? *message : "This input needs an exact integer."));
}

}  // namespace kelvra::core
