#pragma once

// The records of the geometry workspace: one version of a construction (the
// `data` of a geometry_constructions row), its declared parameters, and a
// measurement of one or two of its objects. Every key is always written, an
// absent member as null; `currentValues` is written in byte-wise key order,
// a parameter without a current value as null. All three skip keys they do
// not know. In the array form a construction may end before `branchOf` and a
// measurement before `secondObjectRef`.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/question_context_json.h"
#include "core/functions/function_expr.h"
#include "core/functions/function_expr_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

// A driving parameter of a construction and the real values it admits.
// Failures call it "Parameter".
struct ConstructionParameter {
  std::string id;
  std::string name;
  core::RealDomain domain;

  friend bool operator==(const ConstructionParameter&, const ConstructionParameter&) = default;
};

// One version of a construction.
struct Construction {
  std::string id;
  std::string construction_id;
  std::string notebook_id;
  std::optional<std::string> parent_version_id;
  std::string title;
  ScopeRef scope_ref;
  std::vector<ItemRef> members;
  std::vector<ConstructionParameter> parameters;
  // By parameter id; none for a parameter that has no current value.
  std::map<std::string, std::optional<core::FunctionExpr>> current_values;
  std::string created_at;
  std::optional<ConstructionRef> branch_of;

  friend bool operator==(const Construction&, const Construction&) = default;
};

// A measured quantity (`selector`) of one object, or of two.
struct Measurement {
  ConstructionRef construction_ref;
  ItemRef object_ref;
  std::string selector;
  std::string parameter_id;
  std::optional<ItemRef> second_object_ref;

  friend bool operator==(const Measurement&, const Measurement&) = default;
};

const core::JsonRecord<ConstructionParameter>& json_record(core::JsonType<ConstructionParameter>);
const core::JsonRecord<Construction>& json_record(core::JsonType<Construction>);
const core::JsonRecord<Measurement>& json_record(core::JsonType<Measurement>);

nlohmann::json wire_write_construction_ref_value(const ConstructionRef& ref);
nlohmann::json wire_write_construction_parameter_value(const ConstructionParameter& parameter);
nlohmann::json wire_write_construction_value(const Construction& construction);
nlohmann::json wire_write_measurement_value(const Measurement& measurement);

// Stored texts; they fail only past the nesting limit.
core::JsonResult<std::string> wire_write_construction_ref_json(const ConstructionRef& ref);
core::JsonResult<std::string> wire_write_construction_parameter_json(const ConstructionParameter& parameter);
core::JsonResult<std::string> wire_write_construction_json(const Construction& construction);

core::JsonResult<Construction> wire_read_construction_json(std::string_view text);
core::JsonResult<Construction> wire_read_construction_value(const nlohmann::json& value);
core::JsonResult<Measurement> wire_read_measurement_value(const nlohmann::json& value);

// The position of `key` in declared order; any other key answers the field
// count (one past the last position), which the readers skip.
std::size_t wire_read_construction_field(std::string_view key);
std::size_t wire_read_measurement_field(std::string_view key);

}  // namespace kelvra::app
