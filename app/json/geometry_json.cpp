/*
 * Declares how constructions, their parameters and measurements map to JSON, and wraps the shared
 * codec in named functions. Each table lists its members in a fixed order, which the text writers,
 * the array form and the field positions follow. A value writer returns an nlohmann object
 * instead, whose keys are sorted by byte.
 */
#include "app/json/geometry_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::json_field;
using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;

// The static table is built on the first call and lives until the program ends, so the returned
// reference stays valid. No field here may be left off the array form: ["p1","a"] fails with
// length 2 against 3.
const core::JsonRecord<ConstructionParameter>& json_record(core::JsonType<ConstructionParameter>) {
  static const core::JsonRecord<ConstructionParameter> record(
      "Parameter", JsonUnknownKeys::Skip,
      {json_field<&ConstructionParameter::id>("id"), json_field<&ConstructionParameter::name>("name"),
       json_field<&ConstructionParameter::domain>("domain")});
  return record;
}

// The order of this list is part of the stored form: moving an entry changes the written text,
// what each array element means and the answers of wire_read_construction_field. An array of ten
// elements reads with branchOf empty; one of nine fails.
const core::JsonRecord<Construction>& json_record(core::JsonType<Construction>) {
  static const core::JsonRecord<Construction> record(
      "Construction", JsonUnknownKeys::Skip,
      {json_field<&Construction::id>("id"), json_field<&Construction::construction_id>("constructionId"),
       json_field<&Construction::notebook_id>("notebookId"),
       json_field<&Construction::parent_version_id>("parentVersionId"), json_field<&Construction::title>("title"),
       json_field<&Construction::scope_ref>("scopeRef"), json_field<&Construction::members>("members"),
       json_field<&Construction::parameters>("parameters"),
       json_field<&Construction::current_values>("currentValues"),
       json_field<&Construction::created_at>("createdAt"),
       json_field<&Construction::branch_of>("branchOf", core::kJsonMayEndBefore)});
  return record;
}

// secondObjectRef stands last because the array form can be cut short only at its end: four
// elements read as a measurement of one object.
const core::JsonRecord<Measurement>& json_record(core::JsonType<Measurement>) {
  static const core::JsonRecord<Measurement> record(
      "Measurement", JsonUnknownKeys::Skip,
      {json_field<&Measurement::construction_ref>("constructionRef"),
       json_field<&Measurement::object_ref>("objectRef"), json_field<&Measurement::selector>("selector"),
       json_field<&Measurement::parameter_id>("parameterId"),
       json_field<&Measurement::second_object_ref>("secondObjectRef", core::kJsonMayEndBefore)});
  return record;
}

nlohmann::json wire_write_construction_ref_value(const ConstructionRef& ref) { return core::write_json_value(ref); }
nlohmann::json wire_write_construction_parameter_value(const ConstructionParameter& parameter) {
  return core::write_json_value(parameter);
}
nlohmann::json wire_write_construction_value(const Construction& construction) {
  return core::write_json_value(construction);
}
nlohmann::json wire_write_measurement_value(const Measurement& measurement) {
  return core::write_json_value(measurement);
}

core::JsonResult<std::string> wire_write_construction_ref_json(const ConstructionRef& ref) {
  return core::write_json_text(ref);
}
core::JsonResult<std::string> wire_write_construction_parameter_json(const ConstructionParameter& parameter) {
  return core::write_json_text(parameter);
}
core::JsonResult<std::string> wire_write_construction_json(const Construction& construction) {
  return core::write_json_text(construction);
}

core::JsonResult<Construction> wire_read_construction_json(std::string_view text) {
  return core::read_json_text<Construction>(text);
}
core::JsonResult<Construction> wire_read_construction_value(const nlohmann::json& value) {
  return core::read_json_value<Construction>(value);
}
core::JsonResult<Measurement> wire_read_measurement_value(const nlohmann::json& value) {
  return core::read_json_value<Measurement>(value);
}

// Both records skip unknown keys, so matching never fails.
std::size_t wire_read_construction_field(std::string_view key) {
  // Matching is by exact case: "branchOf" gives 10, while "kind" gives 11, the number of fields.
  // The dereference holds only while the record is declared with JsonUnknownKeys::Skip.
  return *core::match_json_record_field<Construction>(key);
}
std::size_t wire_read_measurement_field(std::string_view key) {
  return *core::match_json_record_field<Measurement>(key);
}

}  // namespace kelvra::app
