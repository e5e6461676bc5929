/*
 * Maps the JSON members of a request onto IntegerOperationArguments through one table of fields,
 * which both readers share, so a request gives the same members from either JSON form.
 */
#include "core/integers/integer_arguments.h"

#include "core/json/argument_codecs.h"
#include "core/json/codec.h"

namespace kelvra::core {

// The codec decides what a badly typed member becomes. With GivenText, {"a":null} still counts as
// given but has no text; with Text, {"b":null} looks the same as no "b" at all.
const JsonRecord<IntegerOperationArguments>& json_record(JsonType<IntegerOperationArguments>) {
  using Text = JsonIfReadsCodec<std::string>;
  using GivenText = JsonGivenCodec<std::string>;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const JsonRecord<IntegerOperationArguments> record(
      "IntegerOperationArguments", JsonUnknownKeys::Skip,
      {json_field<&IntegerOperationArguments::a, GivenText>("a", kJsonDefaulted),
       json_field<&IntegerOperationArguments::b, Text>("b", kJsonDefaulted),
       json_field<&IntegerOperationArguments::m, Text>("m", kJsonDefaulted),
       json_field<&IntegerOperationArguments::n, Text>("n", kJsonDefaulted),
       json_field<&IntegerOperationArguments::start, Text>("start", kJsonDefaulted),
       json_field<&IntegerOperationArguments::mode, Text>("mode", kJsonDefaulted),
       json_field<&IntegerOperationArguments::exponent>("exponent", kJsonDefaulted),
       json_field<&IntegerOperationArguments::offset, GivenText>("offset", kJsonDefaulted),
       json_field<&IntegerOperationArguments::count, JsonIfReadsCodec<JsonBox>>("count", kJsonDefaulted),
       json_field<&IntegerOperationArguments::claim>("claim", kJsonDefaulted)});
  return record;
}

IntegerOperationArguments read_integer_operation_arguments(const nlohmann::json& request) {
  return read_json_record_or_empty<IntegerOperationArguments>(request);
}

IntegerOperationArguments read_integer_operation_arguments(const JsonNode& request) {
  return read_json_record_or_empty<IntegerOperationArguments>(request);
}

}  // namespace kelvra::core
