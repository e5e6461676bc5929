/*
 * Turns the included rows of an analysis into two JSON answers, a page of rows and a quality
 * summary. Both functions reach the rows through pointers, charge sorting or cell visits to the
 * input's budget, and return the error at once when a charge is refused. The page path copies the
 * pointer list, sorts and reverses it if asked, then writes rows one by one until the count or
 * byte bound stops it. The quality path gathers the cells into one grid, counts them by column,
 * then hashes the same grid to find repeated rows.
 */
#include "core/data/rows_quality.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/json/member.h"
#include "core/text/utf8.h"

namespace kelvra::core::data {
namespace {

// Shortens the text at `key` of `holder` to its first characters; whether
// it was shortened.
bool shorten_preview_text(nlohmann::json& holder, std::string_view key) {
  if (!holder.is_object()) return false;
  const auto found = holder.find(key);
  if (found == holder.end() || !found->is_string()) return false;
  std::string& text = found->get_ref<std::string&>();
  // The limit is in characters, not bytes, and a text of exactly 128 characters stays whole and
  // reports false.
  if (count_scalars(text) <= kRowPreviewCharacterLimit) return false;
  // The shortened copy is complete before it replaces the text it was cut from.
  text = std::string(first_scalars(text, kRowPreviewCharacterLimit));
  return true;
}

// A row of a preview table: long texts cut, and every origin replaced by a
// placeholder the window resolves one cell at a time.
void make_row_preview(nlohmann::json& row) {
  const nlohmann::json placeholder = json_object_of("kind", "inspectCellForFullOrigin");
  const auto cells = row.find("cells");
  if (cells != row.end() && cells->is_object()) {
    for (auto& cell : cells->items()) {
      nlohmann::json& written = cell.value();
      bool truncated = shorten_preview_text(written, "rawText");
      const auto value = written.find("value");
      // The call stands before the || so that the value is cut even when the raw text already was;
      // the other way round, short-circuiting would leave a long value in the preview. A "value"
      // that is not a text, as in a numeric cell, stays whole.
      if (value != written.end()) truncated = shorten_preview_text(*value, "value") || truncated;
      written["previewTruncated"] = truncated;
      written["origin"] = placeholder;
    }
  }
  row["origin"] = placeholder;
}

// dump() throws when a text is not valid UTF-8; that becomes an empty optional here, so the caller
// can answer with an error instead of letting the exception escape.
std::optional<std::string> compact_row_text(const nlohmann::json& row) {
  try {
    return row.dump();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

MathOutcome<nlohmann::json> data_rows(const DataAnalysisInput& input) {
  const nlohmann::json& arguments = input.arguments;
  // A copy of the pointers: sorting reorders this list and leaves the input's own order alone.
  std::vector<const Row*> listing = input.included_rows;
  if (const nlohmann::json* sort = json_member(arguments, "sort"); sort != nullptr && !sort->is_null()) {
    auto column_id = data_read_required_text(*sort, "columnId");
    if (!column_id) return std::unexpected(std::move(column_id.error()));
    auto column = find_schema_column(input.specification, *column_id);
    if (!column) return std::unexpected(std::move(column.error()));
    // Charged before the sort starts, so a spent budget refuses the work instead of paying for it
    // afterwards.
    if (auto charged = count_data_operations(input.budget, data_sort_operations(listing.size())); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    data_sort_rows(listing, (*column)->id);
    const nlohmann::json* descending = json_member(*sort, "descending");
    // Reversing the whole ascending list also reverses tied rows: heights 10, 9, missing, 9 in
    // rows 0 to 3 list as 2, 1, 3, 0 ascending and as 0, 3, 1, 2 descending. A "descending" that
    // is not a boolean is ignored.
    if (descending != nullptr && descending->is_boolean() && descending->get<bool>()) {
      std::reverse(listing.begin(), listing.end());
    }
  }

  const std::size_t offset = data_size_argument(arguments, "offset", 0);
  // A count of 1,000 becomes 200, while 0 is kept and gives an empty page.
  const std::size_t count = std::min(data_size_argument(arguments, "count", kRowPageDefaultCount), kRowPageCountLimit);
  const std::size_t max_row_bytes =
      std::clamp(data_size_argument(arguments, "maxRowBytes", kRowPageBytesLimit), kRowPageBytesMinimum,
                 kRowPageBytesLimit);
  const nlohmann::json* preview_argument = json_member(arguments, "preview");
  const bool preview = preview_argument != nullptr && preview_argument->is_boolean() && preview_argument->get<bool>();

  nlohmann::json rows = nlohmann::json::array();
  std::size_t bytes = 0;
  // The offset is compared and never added to, so even the largest size_t cannot wrap; at or past
  // the end it gives an empty page.
  for (std::size_t position = offset; position < listing.size() && rows.size() < count; ++position) {
    nlohmann::json row = wire_write_data_row_value(*listing[position]);
    if (preview) make_row_preview(row);
    const std::optional<std::string> text = compact_row_text(row);
    if (!text) return std::unexpected(math_error_with_code("invalid_rows", "Row encoding failed."));
    // Measured after the preview cut, so shortened rows let more fit on a page. The sum covers the
    // row texts alone, not the commas or the fields around them.
    bytes += text->size();
    if (bytes > max_row_bytes && !rows.empty()) break;
    rows.push_back(std::move(row));
  }
  return json_object_of("counts", input.filter_counts, "offset", offset, "preview", preview, "rows", std::move(rows),
                        "total", listing.size());
}

MathOutcome<nlohmann::json> data_quality(const DataAnalysisInput& input) {
  const std::vector<const Row*>& rows = input.included_rows;
  const std::vector<Column>& columns = input.specification.columns;
  const std::size_t column_count = columns.size();
  // Each row's cells are found once, in column order, for both passes.
  std::vector<std::string_view> column_ids;
  column_ids.reserve(column_count);
  for (const Column& column : columns) column_ids.push_back(column.id);
  const DataRowCellGatherer gatherer(column_ids);
  // One flat grid, row after row: with 4 columns, column 1 of row 2 is at 2 * 4 + 1 = 9.
  std::vector<const CellValue*> cells(rows.size() * column_count);

  struct ColumnQuality {
    std::size_t valid = 0;
    std::size_t missing = 0;
    std::size_t invalid = 0;
    nlohmann::json diagnostics = nlohmann::json::array();
  };
  std::vector<ColumnQuality> qualities(column_count);
  // One operation per cell; row by row, each column's diagnostics still
  // come in row order.
  std::uint64_t tick = 0;
  for (std::size_t at = 0; at < rows.size(); ++at) {
    const Row& row = *rows[at];
    const CellValue** row_cells = cells.data() + at * column_count;
    gatherer.gather(row, row_cells);
    for (std::size_t place = 0; place < column_count; ++place) {
      // The tick runs on into the second pass and is not restarted: 45 rows of 4 columns end this
      // loop at 180, and the first row below is 181.
      if (auto charged = count_data_operations_at_tick(input.budget, 1, ++tick); !charged) {
        return std::unexpected(std::move(charged.error()));
      }
      ColumnQuality& quality = qualities[place];
      const CellValue* cell = row_cells[place];
      // A null slot in the grid counts as missing, just like a cell read as Missing.
      if (cell == nullptr || std::holds_alternative<cell_value::Missing>(*cell)) {
        ++quality.missing;
      } else if (const auto* bad = std::get_if<cell_value::Invalid>(cell)) {
        // Counted before the limit is tested, so 41 invalid cells report 41 with 32 diagnostics.
        ++quality.invalid;
        if (quality.diagnostics.size() < kQualityDiagnosticLimit) {
          quality.diagnostics.push_back(json_object_of("rowId", row.id, "columnId", columns[place].id, "code", bad->code));
        }
      } else {
        ++quality.valid;
      }
    }
  }
  nlohmann::json column_answers = nlohmann::json::array();
  for (std::size_t place = 0; place < column_count; ++place) {
    ColumnQuality& quality = qualities[place];
    column_answers.push_back(json_object_of("columnId", columns[place].id, "valid", quality.valid, "missing",
                                            quality.missing, "invalid", quality.invalid, "diagnostics",
                                            std::move(quality.diagnostics)));
  }

  // A row repeats an earlier one when every column's key text agrees. The
  // distinct rows so far are kept by the hash of their keys, and compared
  // key by key only where two hashes agree, so no key text is written.
  std::vector<std::uint64_t> row_hashes(rows.size());
  // The set stores row positions and looks their hashes up here, so a row's hash must be in place
  // before the row is inserted and must not change afterwards.
  const auto row_hash = [&](std::size_t at) { return static_cast<std::size_t>(row_hashes[at]); };
  const auto same_keys = [&](std::size_t a, std::size_t b) {
    for (std::size_t place = 0; place < column_count; ++place) {
      if (!data_cell_keys_equal(cells[a * column_count + place], cells[b * column_count + place])) return false;
    }
    return true;
  };
  std::unordered_set<std::size_t, decltype(row_hash), decltype(same_keys)> distinct(rows.size(), row_hash, same_keys);
  std::size_t duplicates = 0;
  for (std::size_t at = 0; at < rows.size(); ++at) {
    if (auto charged = count_data_operations_at_tick(input.budget, column_count, ++tick); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    std::uint64_t hash = 0;
    for (std::size_t place = 0; place < column_count; ++place) {
      // Each column's hash starts from the one before it, so a single number stands for the whole
      // row.
      hash = data_cell_key_hash(cells[at * column_count + place], hash);
    }
    row_hashes[at] = hash;
    // A repeat is not added to the set, so three equal rows count as 2 duplicates.
    if (!distinct.insert(at).second) ++duplicates;
  }
  return json_object_of("counts", input.filter_counts, "columns", std::move(column_answers), "duplicateValueRows",
                        duplicates);
}

}  // namespace kelvra::core::data
