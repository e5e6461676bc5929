#pragma once

// What the filters, the row order and the analyses share about cell values:
// the key text that names a value, the comparison of two values, the order
// of rows by one column, and the reading of a required text argument.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/data/records.h"
#include "core/errors.h"

namespace kelvra::core::data {

// "n:-3/4" and "n:12" (no denominator of 1), "c:<level id>", "b:true",
// "t:<text>", "missing", "unsupported" (an invalid value). Frequency bins,
// groups and duplicate rows are keyed by it.
std::string data_cell_key_text(const CellValue& value);
// The same text appended to `out`, for a caller that joins many keys.
void data_append_cell_key_text(std::string& out, const CellValue& value);
// The key text of a numeric cell holding the reduced `number`, without a
// cell made for it.
std::string data_number_key_text(const mpq_class& number);
// Whether two values have the same key text, and a hash of the key text
// mixed into `seed` (so the keys of a row chain into one hash) that agrees
// with it; both found without writing the texts. Null stands for a row
// without the cell, whose key is "missing".
bool data_cell_keys_equal(const CellValue* a, const CellValue* b);
std::uint64_t data_cell_key_hash(const CellValue* value, std::uint64_t seed);

// A number of one limb over one limb, a table's usual number, held whole so
// that two of them compare without going back to their cells, which lie far
// apart; any other value holds nothing (a denominator of 0).
struct DataSmallNumberKey {
  mp_limb_t numerator = 0;
  mp_limb_t denominator = 0;
  int sign = 0;

  friend bool operator==(const DataSmallNumberKey&, const DataSmallNumberKey&) = default;
};
DataSmallNumberKey data_small_number_key(const CellValue* value);
// A value's key hash (data_cell_key_hash with seed 0) and small number key,
// found together for a walk that files many values: a held number's hash is
// worked out from the limbs its key holds, without going back to them.
struct DataCellKey {
  std::uint64_t hash = 0;
  DataSmallNumberKey small;
};
DataCellKey data_cell_key(const CellValue* value);
// data_cell_keys_equal(a, b) for values whose small number keys are given:
// a held number equals only the same held number (values are reduced), and
// only values holding nothing are looked at.
bool data_cell_keys_equal(const CellValue* a, const DataSmallNumberKey& a_small, const CellValue* b,
                          const DataSmallNumberKey& b_small);
// Whether the number `a` holds is less than the one `b` holds (both held).
bool data_small_number_less(const DataSmallNumberKey& a, const DataSmallNumberKey& b);

// The value of the row's cell for the column, or null when the row has no
// such cell (a row of a checked dataset always has one).
const CellValue* data_row_cell_value(const Row& row, std::string_view column_id);

// How many rows ahead a loop over rows asks memory for a row's cells, and
// how far either side of its first cell: a few rows' work covers the wait
// for memory, and 1 KiB either side holds the cells of a row of a dozen
// columns.
inline constexpr std::size_t kRowPrefetchDistance = 4;
inline constexpr std::size_t kRowPrefetchBytes = 1024;

// For a loop over rows at `index`: asks memory, without waiting, for the
// cells of the row kRowPrefetchDistance places on, if there is one. The
// cells are a tree walked node by node, each step waiting for the one
// before, and a table's rows fill far more than the caches; but a row's
// cells are allocated together when the row is built, so they lie around
// its first one. Only a hint: it reads nothing and cannot fault, and rows
// laid out otherwise are merely not sped up.
void data_prefetch_row_cells_ahead(std::span<const Row* const> rows, std::size_t index);

// The cells of several columns in each of many rows: one in-order walk of a
// row's cells (kept sorted by column id) finds them all, where a search per
// column would descend the row's tree once for each.
class DataRowCellGatherer {
 public:
  DataRowCellGatherer() = default;  // gathers nothing
  explicit DataRowCellGatherer(const std::vector<std::string_view>& column_ids);
  // Sets out[i] to data_row_cell_value(row, column_ids[i]) for every i.
  void gather(const Row& row, const CellValue** out) const;
  // The same with the whole cells.
  void gather(const Row& row, const Cell** out) const;

 private:
  template <typename Take, typename Out>
  void gather_each(const Row& row, Take take, Out** out) const;

  // The ids in byte-wise order, each with its place among the given ones.
  std::vector<std::pair<std::string, std::size_t>> sorted_ids_;
};

enum class CellComparison { Less, Equal, Greater, NotComparable };

// Two numbers by exact value, two booleans false first, two level ids or two
// texts byte-wise (a proper prefix first); any other pair, a missing or
// invalid value on either side included, is not comparable.
CellComparison data_compare_cell_values(const CellValue& a, const CellValue& b);

// Whether row `a` comes before row `b` when sorted by the column
// `column_id`: values of one comparable kind by value, other values by
// their key texts, equal ones by row id (byte-wise). Total over rows with
// distinct ids. A row without a cell for the column sorts as a missing
// value.
bool data_row_less(std::string_view column_id, const Row& a, const Row& b);

// The rows in the order of data_row_less, each row's cell looked up once.
// Stable, and never fails.
void data_sort_rows(std::vector<const Row*>& rows, std::string_view column_id);

// The text at `key` of the arguments (an empty text included); absent, not
// a text, or arguments that are no object: invalid_analysis "Choose <key>.".
MathOutcome<std::string> data_read_required_text(const nlohmann::json& arguments, std::string_view key);

}  // namespace kelvra::core::data
