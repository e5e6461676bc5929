#pragma once

// The wire forms of geometric constructions: the constructor of each object
// (tagged by `kind`, 17 variants), the object that carries it, the computed
// values and the report of each checked object. All go to the front
// end as generic values, so keys arrive sorted; expressions are the
// functions engine's trees and object references are ids as strings.
//
// GeometryObjectReport: id, label, status, value (null when none), diagnostic
// (null when none), dependencies (always a list, perhaps empty).

#include "core/functions/function_expr_json.h"
#include "core/geometry/construction.h"
#include "core/json/codec.h"
#include "core/value_json/math_error_json.h"

namespace kelvra::core {

const JsonTaggedFamily<Constructor>& json_tagged(JsonType<Constructor>);
const JsonRecord<GeometryObject>& json_record(JsonType<GeometryObject>);
const JsonRecord<GeometryPoint>& json_record(JsonType<GeometryPoint>);
const JsonTaggedFamily<GeometryValue>& json_tagged(JsonType<GeometryValue>);
const JsonRecord<GeometryObjectReport>& json_record(JsonType<GeometryObjectReport>);

nlohmann::json wire_write_geometry_constructor_value(const Constructor& constructor);
nlohmann::json wire_write_geometry_object_value(const GeometryObject& object);
nlohmann::json wire_write_geometry_value_value(const GeometryValue& value);
nlohmann::json wire_write_geometry_object_report_value(const GeometryObjectReport& report);

// Reads a proposed or stored constructor from a parsed value: an object with
// `kind` anywhere, or an array whose first element is the tag.
JsonResult<Constructor> wire_read_geometry_constructor_value(const nlohmann::json& value);

}  // namespace kelvra::core
