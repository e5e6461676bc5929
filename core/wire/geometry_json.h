#pragma once

// The wire forms of geometric constructions: the constructor of each member
// (tagged by `kind`, 17 variants), the construction member that carries it,
// and the computed objects with their per-member state. All go to the front
// end as generic values, so keys arrive sorted; expressions are the
// functions engine's trees and object references are ids as strings.
//
// GeometryObjectState: id, label, status, value (null when none), diagnostic
// (null when none), dependencies (always a list, perhaps empty).

#include "core/functions/function_expr_json.h"
#include "core/geometry/construction.h"
#include "core/json/codec.h"
#include "core/value_json/math_error_json.h"

namespace kelvra::core {

const JsonTaggedFamily<Constructor>& json_tagged(JsonType<Constructor>);
const JsonRecord<ConstructionMember>& json_record(JsonType<ConstructionMember>);
const JsonRecord<GeometryPoint>& json_record(JsonType<GeometryPoint>);
const JsonTaggedFamily<GeometryObject>& json_tagged(JsonType<GeometryObject>);
const JsonRecord<GeometryObjectState>& json_record(JsonType<GeometryObjectState>);

nlohmann::json wire_write_geometry_constructor_value(const Constructor& constructor);
nlohmann::json wire_write_construction_member_value(const ConstructionMember& member);
nlohmann::json wire_write_geometry_point_value(const GeometryPoint& point);
nlohmann::json wire_write_geometry_object_value(const GeometryObject& object);
nlohmann::json wire_write_geometry_object_state_value(const GeometryObjectState& state);

// Reads a proposed or stored constructor from a parsed value: an object with
// `kind` anywhere, or an array whose first element is the tag.
JsonResult<Constructor> wire_read_geometry_constructor_value(const nlohmann::json& value);

}  // namespace kelvra::core
