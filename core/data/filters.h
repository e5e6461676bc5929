#pragma once

// Row filters of a data analysis: a small tree of JSON objects ("not",
// "all", "any", "rowIds", "compare", "isMissing", "isInvalid",
// "inCategories") answering one of four outcomes per row. The tree is
// checked once against the specification and compiled as it is checked, so
// the walk over thousands of rows reads no JSON; the raw walk over a JSON
// value stays for callers that hold no checked tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/data/cell_keys.h"
#include "core/data/records.h"
#include "core/errors.h"

namespace kelvra::core::data {

// The deepest a term may lie (the root at depth 0) and the most filter
// objects one tree may hold: a row's walk stays a few dozen steps.
inline constexpr std::size_t kFilterDepthLimit = 8;
inline constexpr std::size_t kFilterNodeLimit = 64;
// Terms of one "all" or "any".
inline constexpr std::size_t kFilterTermsMinimum = 2;
inline constexpr std::size_t kFilterTermsMaximum = 8;
// Entries of one "rowIds" or "inCategories" list.
inline constexpr std::size_t kFilterListLimit = 256;

enum class FilterOutcome { Included, False, Unknown, Invalid };

enum class FilterKind { Not, All, Any, RowIds, Compare, IsMissing, IsInvalid, InCategories };

enum class FilterOperator { Eq, Ne, Lt, Le, Gt, Ge };

// The six two-letter comparisons "eq", "ne", "lt", "le", "gt", "ge" by
// name; none for any other text.
std::optional<FilterOperator> data_comparison_operator(std::string_view name);

// Whether a first value stands to a second as `op` says, given the sign of
// their comparison (negative: the first is smaller).
bool data_comparison_holds(FilterOperator op, int order);

// One object of a checked filter tree. Nodes are stored in the order the
// walk visits them (the root first); `terms` index into the same list.
struct CompiledFilterNode {
  FilterKind kind = FilterKind::Not;
  std::vector<std::size_t> terms;       // not: one; all, any: 2 to 8
  std::vector<std::string> texts;       // rowIds: the ids; inCategories: the level ids
  std::size_t column_slot = 0;          // compare, isMissing, isInvalid, inCategories: into `columns`
  CellValue typed_value;                // compare
  FilterOperator op = FilterOperator::Eq;  // compare
};

// The form of a checked tree that a row's walk takes when it needs no
// charge on the way (defined in filters.cpp).
struct CompiledFilterPlan;

// A filter tree that passed data_validate_filter against one specification.
struct CompiledFilter {
  std::vector<CompiledFilterNode> nodes;
  // The ids of the columns the tree reads, each once: a row's cells are
  // looked up once per column, not once per object, all in one walk.
  std::vector<std::string> columns;
  DataRowCellGatherer column_cells;
  std::shared_ptr<const CompiledFilterPlan> plan;
};

// Checks the whole tree against the specification, the root at depth 0,
// and compiles it. The first fault fails: "filter_limit" past depth 8 or 64
// objects, "invalid_analysis" "Choose kind." (or columnId, op) for a
// missing text member, "missing_column", or "invalid_filter" with the
// sentence of the form at fault.
MathOutcome<CompiledFilter> data_validate_filter(const DataSpecification& specification,
                                                 const nlohmann::json& filter);

// The outcome of a checked tree for one row: one data operation per object
// visited (every term of "all" and "any" is visited). After the check only
// the budget can fail, for a row of a checked dataset; a row without a cell
// for a column reads it as missing.
MathOutcome<FilterOutcome> data_evaluate_compiled_filter(const CompiledFilter& filter, const Row& row,
                                                         ComputationBudget& budget);

// The outcomes of a checked tree for rows in order, one each, as
// data_evaluate_compiled_filter answers them; the first failure ends the
// walk and is the answer. Each row's cells are asked of memory a few rows
// before its walk.
MathOutcome<std::vector<FilterOutcome>> data_evaluate_compiled_filter_rows(const CompiledFilter& filter,
                                                                           std::span<const Row* const> rows,
                                                                           ComputationBudget& budget);

// The outcome of an unchecked filter value at `depth` for one row, with
// `node_counter` counting the objects visited (0 for the root of each row).
// It refuses malformed forms with its own sentences ("Choose up to 256 row
// identities.", "Unknown comparison operator.", ...) as it meets them.
MathOutcome<FilterOutcome> data_evaluate_filter(const DataSpecification& specification, const Row& row,
                                                const nlohmann::json& filter, std::size_t depth,
                                                std::size_t& node_counter, ComputationBudget& budget);

}  // namespace kelvra::core::data
