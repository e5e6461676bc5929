/*
 * Supplies default read options, the two forms of a cell's origin, and a level lookup. An origin
 * holds either compact table parts or a JSON value; reading builds JSON on demand, and editing
 * converts the origin for good. Comparisons work across both forms.
 */
#include "core/data/records.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::core::data {

ColumnInterpretation data_default_read_options() {
  ColumnInterpretation options;
  options.boolean_token_map = {{"false", false}, {"true", true}};
  return options;
}

// Returns a fresh value either way, so changing the result does not change the origin.
nlohmann::json CellOrigin::value() const {
  const TableField* parts = table_field();
  if (parts == nullptr) return *std::get<JsonBox>(held_);
  nlohmann::json origin(nlohmann::json::value_t::object);
  auto& members = origin.get_ref<nlohmann::json::object_t&>();
  // Appended in the members' (sorted) order.
  members.emplace_hint(members.end(), "field", parts->field);
  members.emplace_hint(members.end(), "record", parts->record);
  members.emplace_hint(members.end(), "sourceId", *parts->source_id);
  return origin;
}

// The JSON is built in full before it replaces the parts it was read from. The reference points
// into this origin, so it ends with the origin or the next assignment to it.
nlohmann::json& CellOrigin::edit() {
  if (table_field() != nullptr) held_ = value();
  return *std::get<JsonBox>(held_);
}

bool operator==(const CellOrigin& a, const CellOrigin& b) {
  const CellOrigin::TableField* a_parts = a.table_field();
  const CellOrigin::TableField* b_parts = b.table_field();
  if (a_parts != nullptr && b_parts != nullptr) {
    return a_parts->field == b_parts->field && a_parts->record == b_parts->record &&
           *a_parts->source_id == *b_parts->source_id;
  }
  if (a_parts == nullptr && b_parts == nullptr) return *a.held_json() == *b.held_json();
  // In the mixed case the parts are expanded to JSON, so an origin still equals a copy that
  // `edit()` converted but nobody changed.
  return a.value() == b.value();
}

bool data_origins_strictly_equal(const CellOrigin& a, const CellOrigin& b) {
  const CellOrigin::TableField* a_parts = a.table_field();
  const CellOrigin::TableField* b_parts = b.table_field();
  // Both parts' numbers are of one kind, so equal parts are strictly equal.
  if (a_parts != nullptr && b_parts != nullptr) return a == b;
  if (a_parts == nullptr && b_parts == nullptr) return json_strictly_equal(*a.held_json(), *b.held_json());
  return json_strictly_equal(a.value(), b.value());
}

// Compares ids, not labels, in a linear scan; a column without levels gives false.
bool column_has_level(const Column& column, std::string_view id) {
  return std::any_of(column.category_levels.begin(), column.category_levels.end(),
                     [&](const Level& level) { return level.id == id; });
}

}  // namespace kelvra::core::data
