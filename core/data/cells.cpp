/*
 * Turns field texts into typed cells and rows, and decides whether rows form an acceptable
 * dataset. A text passes a byte limit and the column's optional trimming before the column's kind
 * reads it; what cannot be read becomes a missing or invalid value, not an error. Table reading
 * and the checks of existing rows go through the same row checker, which remembers the ids it has
 * met, so one checker serves one list of rows from start to end. Reading a table makes, checks and
 * measures each row in one pass, then tests the counts and the total size.
 */
#include "core/data/cells.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/text/trim.h"

namespace kelvra::core::data {
namespace {

// Reading a text here yields just the first two reasons; the other two reach the check in rows
// that callers supply.
constexpr std::array<std::string_view, 4> kDatasetMissingReasons{"blank", "notRecorded", "notApplicable",
                                                                 "sourceRemoved"};

// Rows read from a table are "<source id>:row:<record>".
constexpr std::string_view kRowIdInfix = ":row:";

MathError invalid_rows(std::string_view message) { return math_error_with_code("invalid_rows", message); }

MathError dataset_limit(std::string_view message) { return math_error_with_code("data_limit", message); }

// Reads `working` into `out`, a number in place (a rational's move costs an
// allocation for what it leaves behind).
void read_cell_value(const Column& column, std::string_view working, CellValue& out) {
  const ColumnInterpretation& reading = column.interpretation;
  // Blank comes before the missing tokens, so an empty token in the list never turns a blank into
  // "notRecorded". The text is already trimmed if the column asks for it; without trimming, "   "
  // is not blank and goes on to the column's kind.
  if (working.empty()) {
    out = cell_value::Missing{"blank"};
    return;
  }
  // The match is exact and case-sensitive, and it precedes the kind, so with the token "NA" even a
  // text column reads "NA" as missing.
  if (std::find(reading.missing_tokens.begin(), reading.missing_tokens.end(), working) !=
      reading.missing_tokens.end()) {
    out = cell_value::Missing{"notRecorded"};
    return;
  }
  switch (column.kind) {
    case ColumnKind::Categorical: {
      std::string_view id = working;
      // A mapped token still has to name a level: with F to f and G to g but levels f and m, "F"
      // reads as f and "G" is an unknown category. A text with no mapping is tried as a level id
      // itself. The view `id` may point into the map, which outlives this call.
      if (const auto mapped = reading.category_token_map.find(std::string(working));
          mapped != reading.category_token_map.end()) {
        id = mapped->second;
      }
      if (column_has_level(column, id)) {
        out = cell_value::Categorical{std::string(id)};
      } else {
        out = cell_value::Invalid{"unknown_category"};
      }
      return;
    }
    case ColumnKind::Boolean: {
      // No words are built in here: with a map of yes and no, the text "true" is an unknown
      // boolean.
      const auto mapped = reading.boolean_token_map.find(std::string(working));
      if (mapped == reading.boolean_token_map.end()) {
        out = cell_value::Invalid{"unknown_boolean"};
      } else {
        out = cell_value::Boolean{mapped->second};
      }
      return;
    }
    case ColumnKind::Text:
      out = cell_value::Text{std::string(working)};
      return;
    case ColumnKind::Numeric:
      break;
  }
  // The number is built inside `out`, so a failed reading leaves a half-made value that the next
  // step must replace. That replacement destroys what `number` refers to, while the error code it
  // needs lives in `read` and is unaffected.
  auto& number = out.emplace<cell_value::Numeric>();
  if (auto read = data_read_exact_number(working, reading.decimal_mark, number.value); !read) {
    out = cell_value::Invalid{std::move(read.error().code)};
  }
}

bool agrees_with_column(const CellValue& value, const Column& column) {
  using namespace cell_value;
  if (const auto* number = std::get_if<Numeric>(&value)) {
    // The right kind is not enough: a number whose exact form exceeds the bit limit is refused
    // too.
    return column.kind == ColumnKind::Numeric && data_rational_fits(number->value.value, kDataInputBitLimit);
  }
  if (const auto* category = std::get_if<Categorical>(&value)) {
    // Levels are looked up afresh, so a row that once passed fails after its level is removed from
    // the specification.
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

// A row's origin {"record", "sourceId"}, built member by member at the end
// of the members' (sorted) order.
nlohmann::json table_row_origin(std::size_t record, std::string_view source_id) {
  nlohmann::json origin(nlohmann::json::value_t::object);
  auto& members = origin.get_ref<nlohmann::json::object_t&>();
  members.emplace_hint(members.end(), "record", record);
  members.emplace_hint(members.end(), "sourceId", source_id);
  return origin;
}

MathOutcome<void> check_cell_text(std::string_view text) {
  // Bytes count, not characters, and the limit is inclusive: 4,096 pass and 4,097 fail.
  if (text.size() > kCellTextByteLimit) {
    return std::unexpected(math_error_with_code("cell_limit", "A cell contains more than 4096 bytes."));
  }
  return {};
}

void read_cell_text(const Column& column, std::string_view text, CellValue& out) {
  if (column.interpretation.trim_whitespace) {
    read_cell_value(column, trimmed_utf8(text), out);
  } else {
    read_cell_value(column, text, out);
  }
}

// The first part of the dataset check: the specification, then the counts
// of rows and cells.
MathOutcome<void> check_dataset_bounds(const DataSpecification& specification, std::size_t row_count) {
  if (auto valid = validate_data_schema(specification); !valid) return valid;
  // The row limit is tested first, so the product is taken only for a bounded row count. Both
  // limits are inclusive: 3,125 rows of 32 columns make 100,000 cells and pass, 3,126 make 100,032
  // and fail.
  if (row_count > kDatasetRowLimit || row_count * specification.columns.size() > kDatasetCellLimit) {
    return std::unexpected(dataset_limit("Use at most 10,000 rows and 100,000 cells."));
  }
  return {};
}

// The dataset check of rows one at a time, in order: each row's cells are
// found in one walk, and the ids of the rows before it are kept.
class DatasetRowCheck {
 public:
  // Keeps a reference to the columns and views of their ids and of the row ids, so the columns and
  // the rows already checked must stay in place while the checker is in use.
  DatasetRowCheck(const std::vector<Column>& columns, std::size_t row_count)
      : columns_(columns), gatherer_(column_ids(columns)), cells_(columns.size()) {
    seen_ids_.reserve(row_count);
  }

  MathOutcome<void> check(const Row& row) {
    // The insertion doubles as the duplicate test. With distinct column ids, an equal count here
    // and every column found below together rule out a surplus cell.
    if (row.id.empty() || !seen_ids_.insert(row.id).second || row.cells.size() != columns_.size()) {
      return std::unexpected(invalid_rows("Each observation needs a distinct identity and one cell per column."));
    }
    // `cells_` is scratch space with one slot per column in specification order, refilled for each
    // row; a null slot marks a column the row lacks.
    gatherer_.gather(row, cells_.data());
    for (std::size_t place = 0; place < columns_.size(); ++place) {
      const Cell* cell = cells_[place];
      if (cell == nullptr) return std::unexpected(invalid_rows("Missing column in row."));
      // Agreement comes before the raw text's length, which settles the error reported for a cell
      // that breaks both rules.
      if (!agrees_with_column(cell->value, columns_[place])) {
        return std::unexpected(invalid_rows("A cell differs from its reviewed meaning."));
      }
      if (cell->raw_text.size() > kCellTextByteLimit) {
        return std::unexpected(dataset_limit("Keep each cell within 4096 bytes."));
      }
    }
    return {};
  }

 private:
  static std::vector<std::string_view> column_ids(const std::vector<Column>& columns) {
    std::vector<std::string_view> ids;
    ids.reserve(columns.size());
    for (const Column& column : columns) ids.push_back(column.id);
    return ids;
  }

  const std::vector<Column>& columns_;
  DataRowCellGatherer gatherer_;
  std::vector<const Cell*> cells_;
  std::unordered_set<std::string_view> seen_ids_;
};

// The last part: the length of the rows' JSON text, as json_text_size
// answers it (a failure when the rows nest too deep to be written).
MathOutcome<void> check_snapshot_size(const JsonResult<std::size_t>& snapshot_size) {
  return data_check_snapshot_size(snapshot_size ? std::optional<std::size_t>(*snapshot_size) : std::nullopt);
}

}  // namespace

MathOutcome<Cell> data_parse_cell(const Column& column, std::string_view text, CellOrigin origin,
                                  std::vector<nlohmann::json> required_sources) {
  // The length is tested before the text is copied, and on the raw text, so spaces that trimming
  // would drop still count.
  if (auto fits = check_cell_text(text); !fits) return std::unexpected(std::move(fits.error()));
  // The missing value is a placeholder; every path of the reading below overwrites it.
  MathOutcome<Cell> cell(std::in_place, std::string(text), cell_value::Missing{}, std::move(origin),
                         std::move(required_sources));
  read_cell_text(column, text, cell->value);
  return cell;
}

MathOutcome<std::vector<Row>> data_parse_table(const DataSpecification& specification,
                                               const std::vector<std::vector<std::string>>& records,
                                               std::string_view source_id) {
  // The columns steer all the reading below, so the specification is validated first and its error
  // wins over one in the records.
  if (auto valid = validate_data_schema(specification); !valid) return std::unexpected(std::move(valid.error()));
  const auto& columns = specification.columns;
  std::vector<Row> rows;
  // Needed for more than speed: the row checker holds views of the ids in these rows, and a
  // reallocation would move short ids stored inside their strings and leave the views dangling.
  rows.reserve(records.size());
  // The dataset check of each row, and the measure of the rows' JSON text,
  // are taken as the row is made, while its cells are still in the cache;
  // the measure walks the list as json_text_size does. Neither can fail on
  // a row made here, so nothing is answered earlier than after the whole
  // check.
  DatasetRowCheck row_check(columns, records.size());
  JsonTextWriter measure(JsonTextWriter::Output::SizeOnly);
  measure.open('[');
  // One string is shared by the origins of all cells rather than copied into each.
  const auto shared_source_id = std::make_shared<const std::string>(source_id);
  for (std::size_t record = 0; record < records.size(); ++record) {
    const auto& fields = records[record];
    // A wrong field count ends the whole table, unlike a text its column cannot read.
    if (fields.size() != columns.size()) {
      return std::unexpected(invalid_rows("Map every source field to a reviewed column."));
    }
    Row& row = rows.emplace_back();
    // digits10 + 1 is the most decimal digits the record number can take, 20 for a 64-bit size, so
    // the appends never reallocate.
    row.id.reserve(source_id.size() + kRowIdInfix.size() + std::numeric_limits<std::size_t>::digits10 + 1);
    row.id.append(source_id).append(kRowIdInfix).append(std::to_string(record));
    row.origin = table_row_origin(record, source_id);
    for (std::size_t field = 0; field < columns.size(); ++field) {
      // Each cell as data_parse_cell makes it, in its place in the row.
      const std::string& text = fields[field];
      if (auto fits = check_cell_text(text); !fits) return std::unexpected(std::move(fits.error()));
      // The end is only a hint: columns follow specification order, so "kind" after "mass" belongs
      // earlier and is still put in its sorted place.
      Cell& cell =
          row.cells
              .emplace_hint(row.cells.end(), std::piecewise_construct, std::forward_as_tuple(columns[field].id),
                            std::forward_as_tuple(text, cell_value::Missing{},
                                                  CellOrigin(CellOrigin::TableField{field, record, shared_source_id}),
                                                  std::vector<nlohmann::json>{}))
              ->second;
      read_cell_text(columns[field], text, cell.value);
    }
    if (auto checked = row_check.check(row); !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    measure.comma_if_needed();
    JsonCodec<Row>::write_text(row, measure);
  }
  measure.close(']');
  // The counts come last, so a table with too many rows and an overlong field reports the field.
  if (auto within = check_dataset_bounds(specification, rows.size()); !within) {
    return std::unexpected(std::move(within.error()));
  }
  JsonResult<std::size_t> measured(measure.size());
  // The size of a measure that went too deep is not usable, so it is replaced by a failure.
  if (measure.too_deep()) measured = std::unexpected(json_too_deep_error());
  if (auto fits = check_snapshot_size(measured); !fits) return std::unexpected(std::move(fits.error()));
  return rows;
}

MathOutcome<void> data_check_dataset(const DataSpecification& specification, const std::vector<Row>& rows) {
  if (auto within = check_dataset_bounds(specification, rows.size()); !within) return within;
  DatasetRowCheck row_check(specification.columns, rows.size());
  for (const Row& row : rows) {
    if (auto checked = row_check.check(row); !checked) return checked;
  }
  return check_snapshot_size(json_text_size(rows));
}

MathOutcome<void> data_check_dataset_rows(const DataSpecification& specification, std::span<const Row* const> rows) {
  // Ids must be distinct across the whole span, wherever the rows lie, and each pointer must be
  // non-null because it is dereferenced below.
  if (auto within = check_dataset_bounds(specification, rows.size()); !within) return within;
  DatasetRowCheck row_check(specification.columns, rows.size());
  for (const Row* row : rows) {
    if (auto checked = row_check.check(*row); !checked) return checked;
  }
  return {};
}

MathOutcome<void> data_check_snapshot_size(std::optional<std::size_t> text_size) {
  if (!text_size) return std::unexpected(invalid_rows("Unable to encode rows."));
  // Inclusive: 33,554,432 bytes pass.
  if (*text_size > kDatasetSnapshotByteLimit) {
    return std::unexpected(dataset_limit("Keep the interpreted snapshot within 32 MiB."));
  }
  return {};
}

}  // namespace kelvra::core::data
