#pragma once

// The two analyses that sort one column's values into bins: one bin per
// distinct value (declared categories and both truth values always
// present), and a histogram of a numeric column between given edges. Every
// bin reports its rows and its share of the contributing values exactly.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/data/analysis.h"
#include "core/data/cell_keys.h"
#include "core/data/records.h"
#include "core/errors.h"
#include "core/json/codec.h"

namespace kelvra::core::data {

// Bins one frequency answer lists; its total counts them all.
inline constexpr std::size_t kFrequencyBinWindow = 64;
// Bins one answer of data_frequency_whole lists: as many as a comparison
// with a model may hold, so the bins are counted in one pass.
inline constexpr std::size_t kFrequencyWholeBinLimit = 256;
// Row ids named by one bin.
inline constexpr std::size_t kBinRowIdLimit = 256;
// Edges of one histogram: at least one bin, at most 64.
inline constexpr std::size_t kHistogramEdgeMinimum = 2;
inline constexpr std::size_t kHistogramEdgeLimit = 65;

// One distinct value of a column over a run of rows: the cell that first
// held it, its key hash (data_cell_key_hash with seed 0) and small number
// key, how many rows hold it and the ids of the first kBinRowIdLimit of them
// in order. The value and the ids are the tallied rows' own, not copies: a
// tally made once for a loaded chunk is kept beside the chunk's rows, and
// any other lives no longer than the rows it was made of. The pointers to
// the ids lie in their tally's one list of them.
struct ColumnValueBin {
  const CellValue* value = nullptr;
  std::uint64_t key_hash = 0;
  DataSmallNumberKey small_key;
  std::size_t count = 0;
  std::span<const std::string* const> row_ids;
};

// One walk over a run of rows for one column: its distinct values in the
// order first met, and the cells set aside (absent cells count as missing).
// The pointers to the ids its bins list are held in one list, each bin's
// together, so a tally allocates once for them however many bins it has;
// the bins point into it, so a tally is moved, never copied.
struct ColumnValueTally {
  ColumnValueTally() = default;
  ColumnValueTally(ColumnValueTally&&) = default;
  ColumnValueTally& operator=(ColumnValueTally&&) = default;
  ColumnValueTally(const ColumnValueTally&) = delete;
  ColumnValueTally& operator=(const ColumnValueTally&) = delete;

  std::vector<ColumnValueBin> bins;
  std::vector<const std::string*> row_ids;
  std::size_t contributing = 0;
  std::size_t missing = 0;
  std::size_t invalid = 0;
};

// The tally of the column `column_id` over the rows, in order, pointing at
// their cells: the rows must outlive it. It charges nothing: a caller charges one
// data operation per row, as a walk does.
ColumnValueTally data_tally_column_values(std::span<const Row* const> rows, std::string_view column_id);
ColumnValueTally data_tally_column_values(std::span<const Row> rows, std::string_view column_id);

// A column's frequency table over a tally of its rows: the declared
// categories or both truth values seeded first, then every bin in ascending
// value, equal values in the order first met. Each bin points at the tally's
// bin of its value, null for a seeded value no row holds; the bins point at
// the tally (and at the seeded values this holds), which must outlive it.
struct ColumnFrequencyBin {
  const CellValue* value = nullptr;
  std::string key;
  std::size_t count = 0;
  const ColumnValueBin* tallied = nullptr;
};
struct ColumnFrequency {
  std::vector<ColumnFrequencyBin> bins;
  std::size_t contributing = 0;
  std::size_t missing = 0;
  std::size_t invalid = 0;
  std::vector<CellValue> seeded;
};

// A text column is refused before its rows are walked.
MathOutcome<void> data_check_frequency_column(const Column& column);

// The table of the tally, refused as data_frequency_table refuses invalid
// and (unless `exclude_missing`) missing values.
MathOutcome<ColumnFrequency> data_column_frequency(const ColumnValueTally& tally, const Column& column,
                                                   bool exclude_missing);

// The ids of the bin's first kBinRowIdLimit rows, in row order.
nlohmann::json data_frequency_bin_row_ids(const ColumnFrequencyBin& bin);
// The same over several bins taken in order, as one list.
nlohmann::json data_frequency_bins_row_ids(std::span<const ColumnFrequencyBin* const> bins);
// That list written as its JSON text, with no list of values made first.
void data_write_frequency_bins_row_ids_text(std::span<const ColumnFrequencyBin* const> bins, JsonTextWriter& writer);

// {bins, counts, offset, totalBins} of a numeric, categorical or boolean
// column; the arguments `offset` and `count` pick the window of bins, at
// most `window_limit` of them.
MathOutcome<nlohmann::json> data_frequency_table(const std::vector<const Row*>& rows, const Column& column,
                                                 const nlohmann::json& filter_counts, bool exclude_missing,
                                                 const nlohmann::json& arguments, ComputationBudget& budget,
                                                 std::size_t window_limit = kFrequencyBinWindow);

// {bins, counts} of a numeric column between the argument `edges`.
MathOutcome<nlohmann::json> data_histogram_bins(const std::vector<const Row*>& rows, const Column& column,
                                                const nlohmann::json& filter_counts, bool exclude_missing,
                                                const nlohmann::json& arguments, ComputationBudget& budget);

// "data_frequency" and "data_histogram" of the column `columnId`.
MathOutcome<nlohmann::json> data_frequency(const DataAnalysisInput& input);
MathOutcome<nlohmann::json> data_histogram(const DataAnalysisInput& input);
// "data_frequency" with a window of up to kFrequencyWholeBinLimit bins
// (`count` absent: all of them), charged as one pass.
MathOutcome<nlohmann::json> data_frequency_whole(const DataAnalysisInput& input);

}  // namespace kelvra::core::data
