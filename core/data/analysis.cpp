/*
 * Takes a dataset's rows through the shared steps before and after an analysis. The entries by
 * name look up a function pointer and end in data_evaluate_analysis, which has data_recipe_rows
 * prepare the rows before it calls the analysis. One budget runs through all steps, and the first
 * error ends the request and is returned as it is. Rows are passed on as pointers, so the caller's
 * rows must outlive the call and any DataRecipeRows made from them.
 */
#include "core/data/analysis.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <utility>

#include "core/data/claims.h"
#include "core/data/filters.h"
#include "core/data/frequency.h"
#include "core/data/groups.h"
#include "core/data/profile.h"
#include "core/data/recipe_json.h"
#include "core/data/rows_quality.h"
#include "core/data/specification.h"
#include "core/data/summary.h"
#include "core/json/member.h"

namespace kelvra::core::data {
namespace {

struct NamedDataAnalysis {
  std::string_view name;
  DataAnalysis run;
};

// Every analysis the entry serves, by its operation name.
constexpr NamedDataAnalysis kDataAnalyses[] = {
    {"data_rows", data_rows},
    {"data_quality", data_quality},
    {"data_summary", data_summary},
    {"data_frequency", data_frequency},
    {"data_histogram", data_histogram},
    {"data_group_summary", data_group_summary},
    {"data_pairs", data_pairs},
    {"check_data_claim", data_check_claim},
};

// Compares names exactly. Null is no error here: data_evaluate_analysis reports it, once the rows
// and the recipe have passed.
DataAnalysis data_analysis_named(std::string_view operation) {
  for (const auto& [name, run] : kDataAnalyses) {
    if (name == operation) return run;
  }
  return nullptr;
}

// The rows a recipe's filter keeps, with its counts.
struct FilterPass {
  std::vector<const Row*> included;
  std::size_t rejected = 0;
  std::size_t unknown = 0;
};

// Keeps the included rows in their given order. A single row with an invalid operand fails the
// whole pass, so no counts are given for a partly judged dataset.
MathOutcome<FilterPass> run_filter_pass(const DataSpecification& specification, std::span<const Row* const> rows,
                                        const std::optional<JsonBox>& filter, ComputationBudget& budget) {
  FilterPass pass;
  // An absent filter and a JSON null mean the same: every row is kept and both counts stay 0.
  if (!filter || (*filter)->is_null()) {
    pass.included.assign(rows.begin(), rows.end());
    return pass;
  }
  pass.included.reserve(rows.size());
  // Checked before any row is evaluated, so a malformed filter fails even when there are no rows.
  auto compiled = data_validate_filter(specification, **filter);
  if (!compiled) return std::unexpected(std::move(compiled.error()));
  auto outcomes = data_evaluate_compiled_filter_rows(*compiled, rows, budget);
  if (!outcomes) return std::unexpected(std::move(outcomes.error()));
  std::string invalid_ids;
  std::size_t invalid_named = 0;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    const Row& row = *rows[index];
    switch ((*outcomes)[index]) {
      case FilterOutcome::Included:
        pass.included.push_back(&row);
        break;
      case FilterOutcome::False:
        ++pass.rejected;
        break;
      case FilterOutcome::Unknown:
        ++pass.unknown;
        break;
      case FilterOutcome::Invalid:
        // Ids are collected up to the limit while the count goes on: with 40 invalid rows the
        // message names the first 32.
        if (invalid_named < kInvalidFilterRowIdLimit) {
          if (invalid_named > 0) invalid_ids += ", ";
          invalid_ids += row.id;
        }
        ++invalid_named;
        break;
    }
  }
  if (invalid_named > 0) {
    return std::unexpected(math_error_with_code(
        "invalid_filter_value", "Correct or explicitly exclude invalid filter operands in rows " + invalid_ids + "."));
  }
  // Each row was counted once, so included, rejected and unknown add up to the number of rows.
  return pass;
}

}  // namespace

std::uint64_t data_sort_operations(std::size_t n) {
  // ⌊log2 m⌋ + 1 is the bit width of m; n entries in memory times at most
  // 64 levels never wrap.
  const std::uint64_t entries = n;
  // For 1,000 entries the bit width is 10, which charges 10,000; for 8 entries it is 4, which
  // charges 32; no entries charge nothing.
  return entries * static_cast<std::uint64_t>(std::bit_width(std::max<std::uint64_t>(entries, 1)));
}

std::size_t data_size_argument(const nlohmann::json& arguments, std::string_view key, std::size_t fallback) {
  const std::optional<std::uint64_t> given = json_as_unsigned(json_member_or_null(arguments, key));
  if (!given) return fallback;
  // Clamped before the cast because a plain cast wraps where the size type has 32 bits: 2^32 + 1
  // would become 1.
  return static_cast<std::size_t>(std::min<std::uint64_t>(*given, std::numeric_limits<std::size_t>::max()));
}

MathOutcome<const Column*> data_argument_column(const DataAnalysisInput& input, std::string_view key) {
  auto column_id = data_read_required_text(input.arguments, key);
  if (!column_id) return std::unexpected(std::move(column_id.error()));
  return find_schema_column(input.specification, *column_id);
}

// Any other text in `missing` counts as not excluding.
bool data_excludes_missing(const Recipe& recipe) { return recipe.missing == "excludeWithCounts"; }

MathOutcome<nlohmann::json> data_evaluate_operation(const DataSpecification& specification,
                                                    const std::vector<Row>& rows, std::string_view operation,
                                                    const nlohmann::json& arguments, ComputationBudget& budget) {
  // The pointers refer to the caller's rows, and this list lives until the call below returns. Its
  // element type selects the span overload, so the call does not come back here.
  std::vector<const Row*> held;
  held.reserve(rows.size());
  for (const Row& row : rows) held.push_back(&row);
  return data_evaluate_operation(specification, held, operation, arguments, budget);
}

MathOutcome<nlohmann::json> data_evaluate_operation(const DataSpecification& specification,
                                                    std::span<const Row* const> rows, std::string_view operation,
                                                    const nlohmann::json& arguments, ComputationBudget& budget) {
  return data_evaluate_analysis(specification, rows, data_analysis_named(operation), arguments, budget);
}

// The order of the steps decides which error a request with several problems gets: the schema
// first, then the charge for the rows, the budget, the recipe and last the filter.
MathOutcome<DataRecipeRows> data_recipe_rows(const DataSpecification& specification,
                                             std::span<const Row* const> rows, const nlohmann::json& arguments,
                                             ComputationBudget& budget) {
  if (auto valid = validate_data_schema(specification); !valid) return std::unexpected(std::move(valid.error()));
  if (auto charged = count_data_operations(budget, rows.size()); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  if (auto checked = check_computation_budget(budget, 0); !checked) return std::unexpected(std::move(checked.error()));
  auto recipe = data_read_recipe(arguments);
  if (!recipe) return std::unexpected(std::move(recipe.error()));
  auto pass = run_filter_pass(specification, rows, recipe->filter, budget);
  if (!pass) return std::unexpected(std::move(pass.error()));
  DataRecipeRows kept;
  // This flag and the counts are read before the recipe and the included rows are moved out below;
  // afterwards their sources could no longer be relied on.
  kept.filtered = recipe->filter && !(*recipe->filter)->is_null();
  kept.filter_counts = json_object_of("totalRows", rows.size(), "filterIncluded", pass->included.size(), "filterFalse",
                                      pass->rejected, "filterUnknown", pass->unknown);
  kept.recipe = std::move(*recipe);
  kept.included = std::move(pass->included);
  return kept;
}

MathOutcome<nlohmann::json> data_evaluate_analysis(const DataSpecification& specification,
                                                   std::span<const Row* const> rows, DataAnalysis analysis,
                                                   const nlohmann::json& arguments, ComputationBudget& budget) {
  // Stays in this frame until the return, because the input built below only refers to its rows,
  // counts and recipe. An analysis must not keep its input beyond the call.
  auto kept = data_recipe_rows(specification, rows, arguments, budget);
  if (!kept) return std::unexpected(std::move(kept.error()));
  if (analysis == nullptr) {
    return std::unexpected(math_error_with_code("unavailable_operation", "Choose a supported data analysis."));
  }
  auto answer = analysis(DataAnalysisInput{specification, rows, kept->included, kept->filter_counts, kept->recipe,
                                           arguments, budget});
  // A failed analysis is returned without profile or recipe. A successful one must be a JSON
  // object or null, since setting a key on any other JSON value throws.
  if (!answer) return answer;
  (*answer)["profile"] = json_object_of("id", kFiniteDataProfileId, "version", 1);
  (*answer)["recipe"] = wire_write_recipe_value(kept->recipe);
  // Adds no work, but lets the budget refuse once more after the analysis; the finished answer is
  // then dropped for the error.
  if (auto charged = count_data_operations(budget, 0); !charged) return std::unexpected(std::move(charged.error()));
  return answer;
}

}  // namespace kelvra::core::data
