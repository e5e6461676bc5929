#pragma once

// The two analyses that sort one column's values into bins: one bin per
// distinct value (declared categories and both truth values always
// present), and a histogram of a numeric column between given edges. Every
// bin reports its rows and its share of the contributing values exactly.

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/data/analysis.h"
#include "core/data/records.h"
#include "core/errors.h"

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
