#pragma once

// The records of a captured data table: its specification with the columns
// and their reading rules, and the rows of typed cells. Plain values; their
// JSON forms are in core/data/data_json.h.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/data/exact_number.h"
#include "core/json/json_box.h"

namespace kelvra::core::data {

enum class ColumnKind { Numeric, Categorical, Boolean, Text };

// One declared level of a categorical column.
struct Level {
  std::string id;
  std::string label;

  friend bool operator==(const Level&, const Level&) = default;
};

// How the raw texts of a column are read. A value made without settings has
// empty token maps; data_default_read_options() is what a column gets when it
// says nothing about reading.
struct ColumnInterpretation {
  bool trim_whitespace = false;
  std::string decimal_mark = ".";
  std::vector<std::string> missing_tokens;
  // Ordered maps: written in byte-wise ascending key order.
  std::map<std::string, std::string> category_token_map;
  std::map<std::string, bool> boolean_token_map;

  friend bool operator==(const ColumnInterpretation&, const ColumnInterpretation&) = default;
};

// No trimming, "." as the decimal mark, no missing or category tokens, and
// the texts "true" and "false" as the two truth values.
ColumnInterpretation data_default_read_options();

struct Column {
  std::string id;
  std::string name;
  ColumnKind kind = ColumnKind::Numeric;
  std::string unit_label;
  std::vector<Level> category_levels;
  ColumnInterpretation interpretation = data_default_read_options();

  friend bool operator==(const Column&, const Column&) = default;
};

// Whether `id` is the id of one of the column's declared levels.
bool column_has_level(const Column& column, std::string_view id);

struct DataSpecification {
  std::string kind;
  std::string name;
  std::string question;
  std::string observation_unit;
  std::string collection_description;
  std::string origin_kind;
  std::vector<Column> columns;

  friend bool operator==(const DataSpecification&, const DataSpecification&) = default;
};

namespace cell_value {

struct Numeric {
  DataRational value;
  friend bool operator==(const Numeric&, const Numeric&) = default;
};

// The id of the level.
struct Categorical {
  std::string value;
  friend bool operator==(const Categorical&, const Categorical&) = default;
};

struct Boolean {
  bool value = false;
  friend bool operator==(const Boolean&, const Boolean&) = default;
};

struct Text {
  std::string value;
  friend bool operator==(const Text&, const Text&) = default;
};

struct Missing {
  std::string reason;
  friend bool operator==(const Missing&, const Missing&) = default;
};

// The code of the failure that made the text unreadable ("invalid_number").
struct Invalid {
  std::string code;
  friend bool operator==(const Invalid&, const Invalid&) = default;
};

}  // namespace cell_value

// The typed value of one cell.
struct CellValue : std::variant<cell_value::Numeric, cell_value::Categorical, cell_value::Boolean, cell_value::Text,
                                cell_value::Missing, cell_value::Invalid> {
  using variant::variant;
};

// Where one cell came from: any JSON value, kept as given and written back
// unchanged. The origin of a cell read from a table, {"field", "record",
// "sourceId"}, is held as those three parts, its source shared by every
// cell of the table (an object of three members for each of a hundred
// thousand cells took most of the reading's memory); it reads, writes and
// compares as that object.
class CellOrigin {
 public:
  struct TableField {
    std::size_t field = 0;
    std::size_t record = 0;
    std::shared_ptr<const std::string> source_id;
  };

  CellOrigin() = default;  // null
  CellOrigin(std::nullptr_t) {}
  CellOrigin(const nlohmann::json& value) : held_(JsonBox(value)) {}
  CellOrigin(nlohmann::json&& value) : held_(JsonBox(std::move(value))) {}
  explicit CellOrigin(TableField parts) : held_(std::move(parts)) {}

  // The three parts of a table cell's origin, else null.
  const TableField* table_field() const { return std::get_if<TableField>(&held_); }
  // The origin held as a JSON value, else null.
  const nlohmann::json* held_json() const {
    const JsonBox* held = std::get_if<JsonBox>(&held_);
    return held != nullptr ? &**held : nullptr;
  }
  // The origin as a JSON value.
  nlohmann::json value() const;
  // The origin as a JSON value to change in place: a table cell's origin
  // is made one first.
  nlohmann::json& edit();

  friend bool operator==(const CellOrigin& a, const CellOrigin& b);

 private:
  std::variant<JsonBox, TableField> held_;
};

// Whether two origins are the same JSON value, each number of the same
// kind in both (1 is not 1.0), as the texts they are written as compare.
bool data_origins_strictly_equal(const CellOrigin& a, const CellOrigin& b);

// One cell as read from its source: `origin` and `required_sources` are kept
// as given and written back unchanged.
struct Cell {
  std::string raw_text;
  CellValue value;
  CellOrigin origin;
  std::vector<nlohmann::json> required_sources;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// One row of a captured table; cells keyed by column id.
struct Row {
  std::string id;
  std::map<std::string, Cell> cells;
  JsonBox origin;

  friend bool operator==(const Row&, const Row&) = default;
};

}  // namespace kelvra::core::data
