/*
 * Declares the JSON tables for function specifications, decisions and function properties, and
 * wraps the generic codec in plainly named functions for callers. The value writers return a
 * generic JSON value directly, while the text writers and the reader return a result that can
 * carry an error. The wrappers add no logic of their own, so the forms are settled by the tables.
 */
#include "core/wire/functions_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::core {

// The policy for unknown keys set here also governs `wire_read_function_spec_field`, which matches
// single keys against this table.
const JsonRecord<FunctionSpec>& json_record(JsonType<FunctionSpec>) {
  static const JsonRecord<FunctionSpec> record(
      "FunctionSpec", JsonUnknownKeys::Skip,
      {json_field<&FunctionSpec::kind>("kind"), json_field<&FunctionSpec::name>("name"),
       json_field<&FunctionSpec::argument>("argument"), json_field<&FunctionSpec::body>("body"),
       json_field<&FunctionSpec::domain>("domain"), json_field<&FunctionSpec::codomain>("codomain")});
  return record;
}

// A decision without a witness holds null, which is also what an absent
// `witness` reads as.
const JsonRecord<Decision>& json_record(JsonType<Decision>) {
  static const JsonRecord<Decision> record(
      "Decision", JsonUnknownKeys::Skip,
      {json_field<&Decision::outcome>("outcome"), json_field<&Decision::detail>("detail"),
       json_field<&Decision::witness>("witness", {JsonPresence::Defaulted})});
  return record;
}

// The keys are camel case while the members use underscores, so `range_status` travels as
// `rangeStatus`. Renaming a member leaves the JSON form alone as long as its key string is kept.
const JsonRecord<FunctionProperties>& json_record(JsonType<FunctionProperties>) {
  static const JsonRecord<FunctionProperties> record(
      "FunctionProperties", JsonUnknownKeys::Skip,
      {json_field<&FunctionProperties::expression_domain>("expressionDomain"),
       json_field<&FunctionProperties::totality>("totality"), json_field<&FunctionProperties::range>("range"),
       json_field<&FunctionProperties::range_status>("rangeStatus"),
       json_field<&FunctionProperties::codomain_inclusion>("codomainInclusion"),
       json_field<&FunctionProperties::injectivity>("injectivity")});
  return record;
}

nlohmann::json wire_write_function_spec_value(const FunctionSpec& spec) { return write_json_value(spec); }
nlohmann::json wire_write_decision_value(const Decision& decision) { return write_json_value(decision); }
nlohmann::json wire_write_function_properties_value(const FunctionProperties& properties) {
  return write_json_value(properties);
}
nlohmann::json wire_write_periodic_exclusion_value(const PeriodicExclusion& exclusion) {
  return write_json_value(exclusion);
}

// Text writing can fail, so the result is passed on as it is and the caller has to check it before
// using the string.
JsonResult<std::string> wire_write_interval_json(const Interval& interval) { return write_json_text(interval); }
JsonResult<std::string> wire_write_periodic_exclusion_json(const PeriodicExclusion& exclusion) {
  return write_json_text(exclusion);
}
JsonResult<std::string> wire_write_real_domain_json(const RealDomain& domain) { return write_json_text(domain); }

// A failed read comes back as the error in the result, with no partly filled specification.
JsonResult<FunctionSpec> wire_read_function_spec_value(const nlohmann::json& value) {
  return read_json_value<FunctionSpec>(value);
}

// FunctionSpec skips unknown keys, so matching never fails.
std::size_t wire_read_function_spec_field(std::string_view key) {
  // The star takes the value without a check, which holds only while the table for `FunctionSpec`
  // keeps `JsonUnknownKeys::Skip`.
  return *match_json_record_field<FunctionSpec>(key);
}

}  // namespace kelvra::core
