#pragma once

// The one entry of every descriptive analysis of a dataset: it checks the
// specification, charges the rows, reads the recipe, filters the rows and
// hands them to the analysis named by the request, whose answer gains the
// profile and the recipe.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/data/recipe.h"
#include "core/data/records.h"
#include "core/errors.h"

namespace kelvra::core::data {

// Row ids named by the refusal of rows whose filter operands are invalid.
inline constexpr std::size_t kInvalidFilterRowIdLimit = 32;

// What every analysis receives from the entry. The included rows refer to
// `rows`, in dataset order; the filter counts are {totalRows,
// filterIncluded, filterFalse, filterUnknown}.
struct DataAnalysisInput {
  const DataSpecification& specification;
  const std::vector<Row>& rows;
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

// The work charged for sorting n entries: n × (⌊log2 max(n, 1)⌋ + 1).
std::uint64_t data_sort_operations(std::size_t n);

// Whether the recipe lets analyses leave missing values out and count them.
bool data_excludes_missing(const Recipe& recipe);

}  // namespace kelvra::core::data
