/*
 * Applies one patch to a view of row pointers without writing to the rows those pointers first
 * named. The limits and the removal ids are checked first; corrections then run while row
 * positions are still fixed, removals erase pointers, and insertions append new ones. A corrected
 * row is copied through EditedRows and its pointer redirected to the copy, so later corrections
 * see earlier ones. The first failure returns its error and drops the partly edited view.
 */
#include "app/foundation/data/row_edits.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/json/command_arguments.h"
#include "app/store/domains/data.h"
#include "core/data/cells.h"
#include "core/data/specification.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;
namespace data = core::data;

bool row_edit_missing_reason_known(std::string_view reason) {
  return reason == "notApplicable" || reason == "notRecorded";
}

// One corrected cell written into its row.
// The rows a patch changes, each copied into the view's own rows the first
// time it is touched.
class EditedRows {
 public:
  explicit EditedRows(CapturedRowView& view) : view_(view) {}

  // Gives the writable copy of the row at position `at`. The first call for position 1 copies that
  // row and redirects rows[1]; a second call finds the entry and returns the same copy. Pointers
  // into view_.copies are held here and in view_.rows, so that container must keep its elements in
  // place as it grows.
  data::Row& row(std::size_t at) {
    auto [copy, added] = copies_.try_emplace(at, nullptr);
    if (added) {
      copy->second = &view_.copies.emplace_back(*view_.rows[at]);
      view_.rows[at] = copy->second;
    }
    return *copy->second;
  }

 private:
  CapturedRowView& view_;
  std::unordered_map<std::size_t, data::Row*> copies_;
};

Result<void> correct_captured_cell(const DataCellCorrection& entry, const DataContext& context,
                                   const data::DataSpecification& specification,
                                   const std::unordered_map<std::string_view, std::size_t>& row_at,
                                   EditedRows& rows) {
  if (!entry.column_id) return std::unexpected(missing_argument_error("columnId"));
  const std::string& column_id = *entry.column_id;
  auto column = data::find_schema_column(specification, column_id);
  if (!column) return std::unexpected(math_error_to_app_error(column.error()));
  // A correction without a row id ends in the same refusal as one naming an unknown row.
  const auto at = entry.row_id ? row_at.find(*entry.row_id) : row_at.end();
  if (at == row_at.end()) return std::unexpected(invalid_request_error("Edit a row in this captured dataset."));
  // The row is copied before the remaining checks; a refusal below discards the copy together with
  // the view.
  data::Row& row = rows.row(at->second);
  const auto old = row.cells.find(column_id);
  // Every captured row holds one cell per column; one without is damaged.
  if (old == row.cells.end()) return std::unexpected(invalid_data_error());
  std::vector<json> required_sources;
  if (!entry.independent) required_sources = old->second.required_sources;
  if (!entry.raw_text) return std::unexpected(missing_argument_error("rawText"));
  json origin = core::json_object_of("kind", "correction", "parentVersionId", context.dataset_version_id,
                                     "previousOrigin", old->second.origin.value());
  // The text is parsed even when a missing reason follows, so a text the parser refuses fails
  // before the reason is looked at.
  auto cell = data::data_parse_cell(**column, *entry.raw_text, std::move(origin), std::move(required_sources));
  if (!cell) return std::unexpected(math_error_to_app_error(cell.error()));
  if (const std::optional<std::string>& reason = entry.missing_reason) {
    if (!row_edit_missing_reason_known(*reason)) {
      return std::unexpected(invalid_request_error("Choose a supported missing reason."));
    }
    // Replaces the parsed value alone; the raw text, origin and sources of the new cell stay.
    cell->value = data::cell_value::Missing{*reason};
  }
  old->second = std::move(*cell);
  return {};
}

// One inserted row, typed as a table of one record under a fresh source.
Result<data::Row> insert_captured_row(const json& entry, const data::DataSpecification& specification) {
  auto record = inserted_row_cells(specification.columns, entry);
  if (!record) return std::unexpected(std::move(record.error()));
  // Each inserted row is the first row of its own table, so the fresh source id is what keeps two
  // inserted rows' ids apart.
  auto rows = data::data_parse_table(specification, {std::move(*record)}, new_uuid_text());
  if (!rows) return std::unexpected(math_error_to_app_error(rows.error()));
  return std::move(rows->front());
}

}  // namespace

Result<CapturedRowView> edit_captured_rows(const DataRowPatch& patch, const DataContext& context,
                                           const data::DataSpecification& specification, CapturedRowView rows) {
  if (patch.text_size > kDataRowEditByteLimit) {
    return std::unexpected(invalid_request_error("Keep one edit within 128 KiB."));
  }
  const std::vector<DataCellCorrection>& corrections = patch.cells;
  const std::vector<std::optional<std::string>>& removals = patch.remove_row_ids;
  const std::vector<core::JsonBox>& insertions = patch.insert_rows;
  // Every list fits in 128 KiB of text, so the count cannot overflow.
  const std::size_t touched =
      corrections.size() + (removals.size() + insertions.size()) * specification.columns.size();
  // With ten columns, 950 corrections, two removals and three insertions touch 950 + 5 * 10 =
  // 1,000 cells and pass; one more correction is refused. Repeated corrections of a cell and
  // repeated removals of a row count each time.
  if (touched > kDataRowEditCellLimit) return std::unexpected(invalid_request_error("Keep one edit within 1,000 cells."));

  // The first row of each id, as a correction finds it.
  std::unordered_map<std::string_view, std::size_t> row_at;
  row_at.reserve(rows.rows.size());
  for (std::size_t at = 0; at < rows.rows.size(); ++at) row_at.emplace(rows.rows[at]->id, at);
  std::unordered_set<std::string> removed;
  // Removals are checked before any correction runs, so a bad removal id is reported ahead of a
  // bad cell.
  for (const std::optional<std::string>& removal : removals) {
    if (!removal || !row_at.contains(*removal)) {
      return std::unexpected(invalid_request_error("Remove rows in this dataset."));
    }
    removed.insert(*removal);
  }
  EditedRows edited(rows);
  for (const DataCellCorrection& entry : corrections) {
    if (auto corrected = correct_captured_cell(entry, context, specification, row_at, edited); !corrected) {
      return std::unexpected(std::move(corrected.error()));
    }
  }
  row_at.clear();  // its views name ids of rows about to be removed
  // Drops the pointers of every row with a removed id; a copy made by a correction stays in
  // rows.copies, no longer pointed to.
  if (!removed.empty()) std::erase_if(rows.rows, [&](const data::Row* row) { return removed.contains(row->id); });
  for (const json& entry : insertions) {
    auto inserted = insert_captured_row(entry, specification);
    if (!inserted) return std::unexpected(std::move(inserted.error()));
    rows.rows.push_back(&rows.copies.emplace_back(std::move(*inserted)));
  }
  return rows;
}

}  // namespace kelvra::app
