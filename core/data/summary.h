#pragma once

// One numeric column of the included rows as exact values under the
// missing-value policy, and the descriptive summary of such values: count,
// sum, mean, extremes, quartiles with the evidence of their interpolation,
// variances with their roots and a box plot.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/data/analysis.h"
#include "core/data/records.h"
#include "core/errors.h"
#include "core/json/json_box.h"

namespace kelvra::core::data {

// Outliers a box plot names; its count covers them all.
inline constexpr std::size_t kBoxPlotOutlierLimit = 256;

// The interpolation every quantile follows: at position (n − 1)·p.
inline constexpr std::string_view kQuantileConvention = "linear-interpolation-(n-1)p";

// One value of a numeric column; both refer into the rows.
struct NumericValue {
  const Row* row = nullptr;
  const DataRational* value = nullptr;
};

// The values in the order of the included rows, with the counts object:
// the base counts and `contributing`, `missing`, `invalid`.
struct NumericValues {
  std::vector<NumericValue> values;
  JsonBox counts;
};

// The numeric cells of `column` over `rows`, one data operation per row. A
// column of another kind fails with numeric_column_required; any value
// that is neither a number nor missing with invalid_cell; missing values,
// unless `exclude_missing`, with missing_policy_required.
MathOutcome<NumericValues> data_numeric_values(const std::vector<const Row*>& rows, const Column& column,
                                               const nlohmann::json& base_counts, bool exclude_missing,
                                               ComputationBudget& budget);
// The same for a caller that looked the cells up already: `cells[i]` is the
// cell of rows[i] (null where it has none).
MathOutcome<NumericValues> data_numeric_values(const std::vector<const Row*>& rows,
                                               std::span<const CellValue* const> cells, const Column& column,
                                               const nlohmann::json& base_counts, bool exclude_missing,
                                               ComputationBudget& budget);

// A quantile and its evidence {convention, positions, rowIds, weights}.
struct Quantile {
  std::optional<DataRational> value;  // none for no values
  JsonBox evidence;                   // null for no values
};

// The quantile at numerator/denominator of values sorted ascending (ties
// by row id). The denominator is positive and the fraction within [0, 1].
MathOutcome<Quantile> data_quantile(const std::vector<NumericValue>& sorted, std::uint64_t numerator,
                                    std::uint64_t denominator);

// The summary object of the values (sorted here); arithmetic past the data
// bound fails with arithmetic_limit.
MathOutcome<nlohmann::json> data_summary_statistics(std::vector<NumericValue> values, const nlohmann::json& counts,
                                                    std::string_view unit_label, ComputationBudget& budget);

// "data_summary": the summary of the numeric column `columnId`.
MathOutcome<nlohmann::json> data_summary(const DataAnalysisInput& input);

}  // namespace kelvra::core::data
