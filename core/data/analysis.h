#pragma once

// The one entry of every descriptive analysis of a dataset: it checks the
// specification, charges the rows, reads the recipe, filters the rows and
// hands them to the analysis named by the request, whose answer gains the
// profile and the recipe.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/data/cell_keys.h"
#include "core/data/recipe.h"
#include "core/data/records.h"
#include "core/errors.h"
#include "core/json/json_box.h"

namespace kelvra::core::data {

// Row ids named by the refusal of rows whose filter operands are invalid.
inline constexpr std::size_t kInvalidFilterRowIdLimit = 32;

// What every analysis receives from the entry. `rows` are the dataset's rows
// in order and the included rows a part of them; the filter counts are
// {totalRows, filterIncluded, filterFalse, filterUnknown}.
struct DataAnalysisInput {
  const DataSpecification& specification;
  std::span<const Row* const> rows;
  const std::vector<const Row*>& included_rows;
  const nlohmann::json& filter_counts;
  const Recipe& recipe;
  const nlohmann::json& arguments;
  ComputationBudget& budget;
};

using DataAnalysis = MathOutcome<nlohmann::json> (*)(const DataAnalysisInput& input);

// The answer of the analysis `operation` ("data_rows", "data_quality", ...)
// over the rows the recipe keeps, with `profile` and `recipe` added. An
// operation outside the table fails with unavailable_operation only after
// the rows, the recipe and the filter have passed.
MathOutcome<nlohmann::json> data_evaluate_operation(const DataSpecification& specification,
                                                    const std::vector<Row>& rows, std::string_view operation,
                                                    const nlohmann::json& arguments, ComputationBudget& budget);
// The same over rows the caller holds elsewhere (a captured dataset's rows
// stay in their loaded chunks), in dataset order.
MathOutcome<nlohmann::json> data_evaluate_operation(const DataSpecification& specification,
                                                    std::span<const Row* const> rows, std::string_view operation,
                                                    const nlohmann::json& arguments, ComputationBudget& budget);
// The same with the analysis itself in place of its name (null: as an
// operation outside the table).
MathOutcome<nlohmann::json> data_evaluate_analysis(const DataSpecification& specification,
                                                   std::span<const Row* const> rows, DataAnalysis analysis,
                                                   const nlohmann::json& arguments, ComputationBudget& budget);

// What the entry hands an analysis, made before it runs: the rows given
// checked and charged, the recipe read and the rows its filter keeps, with
// the filter counts. `filtered` says whether the recipe had a filter (without
// one every row is kept, in order).
struct DataRecipeRows {
  Recipe recipe;
  std::vector<const Row*> included;
  JsonBox filter_counts;
  bool filtered = false;
};
MathOutcome<DataRecipeRows> data_recipe_rows(const DataSpecification& specification,
                                             std::span<const Row* const> rows, const nlohmann::json& arguments,
                                             ComputationBudget& budget);

// The work charged for sorting n entries: n × (⌊log2 max(n, 1)⌋ + 1).
std::uint64_t data_sort_operations(std::size_t n);

// Whether the recipe lets analyses leave missing values out and count them.
bool data_excludes_missing(const Recipe& recipe);

// A count or position argument: a non-negative JSON integer (clamped to
// the size type), else `fallback`.
std::size_t data_size_argument(const nlohmann::json& arguments, std::string_view key, std::size_t fallback);

// The column named by the required text argument `key`: "Choose <key>."
// when it is absent or no text, "missing_column" when no column has it.
MathOutcome<const Column*> data_argument_column(const DataAnalysisInput& input, std::string_view key);

// What a walk over one column's cells set aside.
struct ColumnCellTally {
  std::size_t missing = 0;  // absent cells too
  std::size_t invalid = 0;
};

// One data operation per row, then the row's cell, `cell_at(i)` for the
// i-th row (null where it has none): missing and invalid cells are tallied,
// and every other value goes to `take(row, value)`, which answers whether
// it uses it; a value it refuses counts as invalid.
template <typename CellAt, typename Take>
MathOutcome<ColumnCellTally> data_tally_cells(const std::vector<const Row*>& rows, CellAt&& cell_at,
                                              ComputationBudget& budget, Take&& take) {
  ColumnCellTally tally;
  std::uint64_t tick = 0;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (auto charged = count_data_operations_at_tick(budget, 1, ++tick); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    const CellValue* cell = cell_at(index);
    if (cell == nullptr || std::holds_alternative<cell_value::Missing>(*cell)) {
      ++tally.missing;
    } else if (std::holds_alternative<cell_value::Invalid>(*cell) || !take(*rows[index], *cell)) {
      ++tally.invalid;
    }
  }
  return tally;
}

// The cell of `column_id` of the i-th row, for a loop that takes the rows
// in order (the `cell_at` of data_tally_cells): each row's cells are asked
// of memory a few rows ahead.
inline auto data_column_cells_in_order(const std::vector<const Row*>& rows, std::string_view column_id) {
  return [&rows, column_id](std::size_t index) {
    data_prefetch_row_cells_ahead(rows, index);
    return data_row_cell_value(*rows[index], column_id);
  };
}

}  // namespace kelvra::core::data
