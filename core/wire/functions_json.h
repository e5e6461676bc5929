#pragma once

// The wire forms of a declared real function (FunctionSpec), of the decided
// properties of one (FunctionProperties, each a Decision), and the remaining
// writers of the real domains whose declarations are in function_expr_json.h.
// Every key is always written: an absent member as null, an empty list as [].
// A stored or received function specification skips keys it does not know.

#include <cstddef>
#include <string>

#include "core/functions/function_expr_json.h"
#include "core/functions/function_properties.h"
#include "core/functions/function_spec.h"
#include "core/json/codec.h"

namespace kelvra::core {

const JsonRecord<FunctionSpec>& json_record(JsonType<FunctionSpec>);
const JsonRecord<Decision>& json_record(JsonType<Decision>);
const JsonRecord<FunctionProperties>& json_record(JsonType<FunctionProperties>);

nlohmann::json wire_write_function_spec_value(const FunctionSpec& spec);
nlohmann::json wire_write_decision_value(const Decision& decision);
nlohmann::json wire_write_function_properties_value(const FunctionProperties& properties);
nlohmann::json wire_write_periodic_exclusion_value(const PeriodicExclusion& exclusion);

// Stored texts of the domains inside other stored records; they fail only
// past the nesting limit.
JsonResult<std::string> wire_write_interval_json(const Interval& interval);
JsonResult<std::string> wire_write_periodic_exclusion_json(const PeriodicExclusion& exclusion);
JsonResult<std::string> wire_write_real_domain_json(const RealDomain& domain);

JsonResult<FunctionSpec> wire_read_function_spec_value(const nlohmann::json& value);

// The position of `key` in declared order; any other key answers the field
// count (one past the last position), which the reader skips.
std::size_t wire_read_function_spec_field(std::string_view key);

}  // namespace kelvra::core
