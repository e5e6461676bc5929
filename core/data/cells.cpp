#include "core/data/cells.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/text/trim.h"

namespace kelvra::core::data {
namespace {

constexpr std::array<std::string_view, 4> kDatasetMissingReasons{"blank", "notRecorded", "notApplicable",
                                                                 "sourceRemoved"};

MathError invalid_rows(std::string_view message) { return math_error_with_code("invalid_rows", message); }

MathError dataset_limit(std::string_view message) { return math_error_with_code("data_limit", message); }

CellValue read_cell_value(const Column& column, std::string_view working) {
  const ColumnInterpretation& reading = column.interpretation;
  if (working.empty()) return cell_value::Missing{"blank"};
  if (std::find(reading.missing_tokens.begin(), reading.missing_tokens.end(), working) !=
      reading.missing_tokens.end()) {
    return cell_value::Missing{"notRecorded"};
  }
  switch (column.kind) {
    case ColumnKind::Categorical: {
      std::string_view id = working;
      if (const auto mapped = reading.category_token_map.find(std::string(working));
          mapped != reading.category_token_map.end()) {
        id = mapped->second;
      }
      if (column_has_level(column, id)) return cell_value::Categorical{std::string(id)};
      return cell_value::Invalid{"unknown_category"};
    }
    case ColumnKind::Boolean: {
      const auto mapped = reading.boolean_token_map.find(std::string(working));
      if (mapped == reading.boolean_token_map.end()) return cell_value::Invalid{"unknown_boolean"};
      return cell_value::Boolean{mapped->second};
    }
    case ColumnKind::Text:
      return cell_value::Text{std::string(working)};
    case ColumnKind::Numeric:
      break;
  }
  auto number = data_parse_exact_number(working, reading.decimal_mark);
  if (!number) return cell_value::Invalid{std::move(number.error().code)};
  return cell_value::Numeric{std::move(*number)};
}

bool agrees_with_column(const CellValue& value, const Column& column) {
  using namespace cell_value;
  if (const auto* number = std::get_if<Numeric>(&value)) {
    return column.kind == ColumnKind::Numeric && data_rational_fits(number->value.value, kDataInputBitLimit);
  }
  if (const auto* category = std::get_if<Categorical>(&value)) {
    return column.kind == ColumnKind::Categorical && column_has_level(column, category->value);
  }
  if (std::holds_alternative<Boolean>(value)) return column.kind == ColumnKind::Boolean;
  if (std::holds_alternative<Text>(value)) return column.kind == ColumnKind::Text;
  if (const auto* missing = std::get_if<Missing>(&value)) {
    return std::find(kDatasetMissingReasons.begin(), kDatasetMissingReasons.end(), missing->reason) !=
           kDatasetMissingReasons.end();
  }
  return true;  // an invalid cell agrees with every column
}

// {"record", "sourceId"}, built member by member: a hundred thousand cells
// each carry one.
nlohmann::json table_row_origin(std::size_t record, std::string_view source_id) {
  nlohmann::json origin(nlohmann::json::value_t::object);
  auto& members = origin.get_ref<nlohmann::json::object_t&>();
  members.emplace("record", record);
  members.emplace("sourceId", source_id);
  return origin;
}

// The row checks over any list of rows, in order; `row_at(n)` is the n-th.
template <typename RowAt>
MathOutcome<void> check_dataset_rows(const DataSpecification& specification, std::size_t count, RowAt row_at) {
  if (auto valid = validate_data_schema(specification); !valid) return valid;
  const auto& columns = specification.columns;
  if (count > kDatasetRowLimit || count * columns.size() > kDatasetCellLimit) {
    return std::unexpected(dataset_limit("Use at most 10,000 rows and 100,000 cells."));
  }
  std::unordered_set<std::string_view> seen_ids;
  seen_ids.reserve(count);
  for (std::size_t at = 0; at < count; ++at) {
    const Row& row = row_at(at);
    if (row.id.empty() || !seen_ids.insert(row.id).second || row.cells.size() != columns.size()) {
      return std::unexpected(invalid_rows("Each observation needs a distinct identity and one cell per column."));
    }
    for (const Column& column : columns) {
      const auto cell = row.cells.find(column.id);
      if (cell == row.cells.end()) return std::unexpected(invalid_rows("Missing column in row."));
      if (!agrees_with_column(cell->second.value, column)) {
        return std::unexpected(invalid_rows("A cell differs from its reviewed meaning."));
      }
      if (cell->second.raw_text.size() > kCellTextByteLimit) {
        return std::unexpected(dataset_limit("Keep each cell within 4096 bytes."));
      }
    }
  }
  return {};
}

}  // namespace

MathOutcome<Cell> data_parse_cell(const Column& column, std::string_view text, nlohmann::json origin,
                                  std::vector<nlohmann::json> required_sources) {
  if (text.size() > kCellTextByteLimit) {
    return std::unexpected(math_error_with_code("cell_limit", "A cell contains more than 4096 bytes."));
  }
  CellValue value = column.interpretation.trim_whitespace ? read_cell_value(column, trimmed_utf8(text))
                                                          : read_cell_value(column, text);
  return Cell{std::string(text), std::move(value), std::move(origin), std::move(required_sources)};
}

MathOutcome<std::vector<Row>> data_parse_table(const DataSpecification& specification,
                                               const std::vector<std::vector<std::string>>& records,
                                               std::string_view source_id) {
  if (auto valid = validate_data_schema(specification); !valid) return std::unexpected(std::move(valid.error()));
  const auto& columns = specification.columns;
  std::vector<Row> rows;
  rows.reserve(records.size());
  for (std::size_t record = 0; record < records.size(); ++record) {
    const auto& fields = records[record];
    if (fields.size() != columns.size()) {
      return std::unexpected(invalid_rows("Map every source field to a reviewed column."));
    }
    Row row;
    row.id = std::string(source_id) + ":row:" + std::to_string(record);
    row.origin = table_row_origin(record, source_id);
    for (std::size_t field = 0; field < columns.size(); ++field) {
      nlohmann::json origin = table_row_origin(record, source_id);
      origin.get_ref<nlohmann::json::object_t&>().emplace("field", field);
      auto cell = data_parse_cell(columns[field], fields[field], std::move(origin), {});
      if (!cell) return std::unexpected(std::move(cell.error()));
      row.cells.emplace_hint(row.cells.end(), columns[field].id, std::move(*cell));
    }
    rows.push_back(std::move(row));
  }
  if (auto checked = data_check_dataset(specification, rows); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  return rows;
}

MathOutcome<void> data_check_dataset(const DataSpecification& specification, const std::vector<Row>& rows) {
  if (auto checked =
          check_dataset_rows(specification, rows.size(), [&](std::size_t at) -> const Row& { return rows[at]; });
      !checked) {
    return checked;
  }
  const auto snapshot_size = json_text_size(rows);
  return data_check_snapshot_size(snapshot_size ? std::optional<std::size_t>(*snapshot_size) : std::nullopt);
}

MathOutcome<void> data_check_dataset_rows(const DataSpecification& specification, std::span<const Row* const> rows) {
  return check_dataset_rows(specification, rows.size(), [&](std::size_t at) -> const Row& { return *rows[at]; });
}

MathOutcome<void> data_check_snapshot_size(std::optional<std::size_t> text_size) {
  if (!text_size) return std::unexpected(invalid_rows("Unable to encode rows."));
  if (*text_size > kDatasetSnapshotByteLimit) {
    return std::unexpected(dataset_limit("Keep the interpreted snapshot within 32 MiB."));
  }
  return {};
}

}  // namespace kelvra::core::data
