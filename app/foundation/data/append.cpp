/*
 * Adds the rows of a further import to an existing dataset. Every destination column is matched to
 * one field of the import, the fields are put in destination order, and the table is sealed and
 * parsed under the destination's specification. The matched positions are kept to the end, because
 * each cell's origin must name the field it had in the source. The caller's rows and sources
 * change only after the last check.
 */
#include "app/foundation/data/append.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "app/document/ids.h"
#include "app/foundation/data/sources.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;
namespace data = core::data;

// Shared by two refusals: a field mapped twice and a column whose meaning differs.
AppError append_mismatch_error() {
  return invalid_request_error(
      "Match each column's reviewed type, unit, token rules and category meanings before appending.");
}

// A captured column and the import's reviewed column describe their values
// alike: the kind, the levels entry by entry, the reading rules and the
// unit. Ids and names may differ.
bool append_columns_agree(const data::Column& destination, const data::Column& imported) {
  // The interpretations are compared in their written JSON form and strictly. The levels must also
  // agree in order, so the same categories listed differently do not match.
  return destination.kind == imported.kind && destination.category_levels == imported.category_levels &&
         core::json_strictly_equal(core::wire_write_column_interpretation_value(destination.interpretation),
                                   core::wire_write_column_interpretation_value(imported.interpretation)) &&
         destination.unit_label == imported.unit_label;
}

// The position the mapping gives a destination column, when it gives one.
std::optional<std::size_t> append_mapped_position(const std::map<std::string, std::optional<std::uint64_t>>& mapping,
                                                  const std::string& column_id) {
  const auto position = mapping.find(column_id);
  // A column missing from the mapping and one listed without a position are treated alike.
  if (position == mapping.end() || !position->second) return std::nullopt;
  return static_cast<std::size_t>(*position->second);
}

}  // namespace

Result<void> append_data_import(const ItemReviewInput& input, const DataRequest& request,
                                const data::DataSpecification& specification, std::vector<data::Row>& rows,
                                std::vector<core::JsonBox>& sources, DataRecordWrites& writes) {
  if (!request.mapping_confirmed) {
    return std::unexpected(invalid_request_error("Confirm the append column mapping."));
  }
  auto source = read_data_table_source(input, request, core::OutsideCancelHook{});
  if (!source) return std::unexpected(std::move(source.error()));
  if (!request.column_mapping) {
    return std::unexpected(invalid_request_error("Map each destination column to a source field."));
  }
  const auto& mapping = *request.column_mapping;
  auto imported = require_data_specification(request);
  if (!imported) return std::unexpected(std::move(imported.error()));
  // The import's own schema is checked before its columns are compared with the destination's.
  if (auto valid = data::validate_data_schema(*imported); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }

  // Entry i is the source field for destination column i: a first column mapped to field 2 and a
  // second mapped to field 0 give {2, 0}.
  std::vector<std::size_t> positions;
  positions.reserve(specification.columns.size());
  for (const data::Column& column : specification.columns) {
    const std::optional<std::size_t> position = append_mapped_position(mapping, column.id);
    if (!position) return std::unexpected(invalid_request_error("Map every destination column."));
    if (*position >= imported->columns.size()) {
      return std::unexpected(invalid_request_error("Map an existing source field."));
    }
    // A field may serve one column only. The move further down relies on this, since a second use
    // of a field would find its text already taken.
    if (std::ranges::find(positions, *position) != positions.end() ||
        !append_columns_agree(column, imported->columns[*position])) {
      return std::unexpected(append_mismatch_error());
    }
    positions.push_back(*position);
  }
  // The positions are distinct, so their number shows whether a field was left over: two columns
  // against three header fields are refused.
  if (positions.size() != source->table.header.size()) {
    return std::unexpected(invalid_request_error("Map every incoming field; extra columns require structural Review."));
  }

  std::vector<std::vector<std::string>> records;
  records.reserve(source->table.records.size());
  for (std::vector<std::string>& fields : source->table.records) {
    std::vector<std::string> record;
    record.reserve(positions.size());
    for (const std::size_t position : positions) {
      // One record too short for the mapping refuses the whole import; no row is skipped.
      if (position >= fields.size()) return std::unexpected(invalid_request_error("The mapping references an absent field."));
      record.push_back(std::move(fields[position]));
    }
    records.push_back(std::move(record));
  }
  // Sealing writes to the caller's records, so it waits until the mapping has passed. The parse
  // needs the asset's id and follows it; a parse refusal therefore leaves the sealed table in
  // `writes`.
  auto asset_id = seal_data_source_origin(input, request, writes);
  if (!asset_id) return std::unexpected(std::move(asset_id.error()));
  auto appended = data::data_parse_table(specification, records, *asset_id);
  if (!appended) return std::unexpected(math_error_to_app_error(appended.error()));

  for (data::Row& row : *appended) {
    row.id = new_uuid_text();
    (*row.origin)["assetId"] = *asset_id;
    for (std::size_t at = 0; at < specification.columns.size(); ++at) {
      json& origin = row.cells.at(specification.columns[at].id).origin.edit();
      origin["assetId"] = *asset_id;
      // The parser saw the fields in destination order, so the source position is put back: with
      // {2, 0} the first column's cells get field 2.
      origin["field"] = positions[at];
    }
  }
  // Nothing below can refuse, so the new source and its rows are added together.
  sources.push_back(core::json_object_of("assetId", *asset_id, "kind", "asset"));
  rows.insert(rows.end(), std::make_move_iterator(appended->begin()), std::make_move_iterator(appended->end()));
  return {};
}

}  // namespace kelvra::app
