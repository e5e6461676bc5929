/*
 * Answers two analyses from the rows in `input.included_rows`, reading cells through pointers
 * instead of copying rows. Each one checks its arguments, walks the rows once while charging the
 * budget, sorts each row into a bucket or refuses, then writes a limited window of results
 * starting at `offset`. The totals cover the whole walk, so a caller can page through the windows
 * by them. The group summary does its statistics after the walk and just for the groups in the
 * window. An error at any step ends the call with no partial answer.
 */
#include "core/data/groups.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/specification.h"
#include "core/data/summary.h"
#include "core/json/member.h"

namespace kelvra::core::data {
namespace {

// `rows` and `cells` run in parallel: entry i of both belongs to the same row. Both borrow from
// the request's rows, so a group must not outlive the call.
struct RowGroup {
  CellValue value;
  std::vector<const Row*> rows;
  std::vector<const CellValue*> cells;  // each row's cell of the measured column, null where it has none
};

}  // namespace

// The order of the checks decides which error a request with several faults gets: grouping column,
// measured column, grouping kind, missing-key policy, then invalid keys during the walk. The
// measured column's kind is not checked here; that is left to `data_numeric_values`, which runs
// once per group in the window.
MathOutcome<nlohmann::json> data_group_summary(const DataAnalysisInput& input) {
  auto group_column = data_argument_column(input, "groupColumnId");
  if (!group_column) return std::unexpected(std::move(group_column.error()));
  auto measured = data_argument_column(input, "columnId");
  if (!measured) return std::unexpected(std::move(measured.error()));
  const Column& grouping = **group_column;
  const Column& measured_column = **measured;
  if (grouping.kind != ColumnKind::Categorical && grouping.kind != ColumnKind::Boolean) {
    return std::unexpected(
        math_error_with_code("categorical_column_required", "Choose a categorical or Boolean grouping column."));
  }
  // There is no default: an absent, null or non-boolean value such as "yes" is refused alike.
  const nlohmann::json* include_missing = json_member(input.arguments, "includeMissingGroup");
  if (include_missing == nullptr || !include_missing->is_boolean()) {
    return std::unexpected(
        math_error_with_code("group_policy_required", "Choose whether to include a missing-key group."));
  }
  const bool missing_group = include_missing->get<bool>();

  // Keyed by key text, so the groups come out in byte order of their keys.
  std::map<std::string, RowGroup> groups;
  // An existing group is kept as it is, and map nodes do not move on later insertions, so the
  // returned pointer can be held through the whole walk.
  const auto group_of = [&](const CellValue& value) {
    return &groups.try_emplace(data_cell_key_text(value), RowGroup{value, {}, {}}).first->second;
  };
  // The seeded groups by level id, and by truth value, so a row's group is
  // found without writing its key text; any other key takes the map.
  std::vector<std::pair<std::string_view, RowGroup*>> level_groups;
  RowGroup* truth_groups[2] = {nullptr, nullptr};
  if (grouping.kind == ColumnKind::Categorical) {
    // Seeding the declared levels before the walk makes a level without rows still appear, as a
    // group of zero rows. The views stored beside the groups point into the column's own level
    // ids.
    for (const Level& level : grouping.category_levels) {
      level_groups.emplace_back(level.id, group_of(cell_value::Categorical{level.id}));
    }
    // The binary search in `seeded_group` needs this order. Levels declared dog, cat become cat,
    // dog here.
    std::sort(level_groups.begin(), level_groups.end());
  } else {
    truth_groups[0] = group_of(cell_value::Boolean{false});
    truth_groups[1] = group_of(cell_value::Boolean{true});
  }
  // Returns null for a missing cell and for a level that was not declared; the walk then falls
  // back to `group_of`.
  const auto seeded_group = [&](const CellValue& value) -> RowGroup* {
    if (const auto* category = std::get_if<cell_value::Categorical>(&value)) {
      // The search gives the first id not below the wanted one, which may be a different id. With
      // cat and dog seeded, cow lands on dog, and the equality test turns that into null.
      const auto found = std::lower_bound(level_groups.begin(), level_groups.end(), category->value,
                                          [](const auto& entry, const std::string& id) { return entry.first < id; });
      return found != level_groups.end() && found->first == category->value ? found->second : nullptr;
    }
    if (const auto* truth = std::get_if<cell_value::Boolean>(&value)) return truth_groups[truth->value ? 1 : 0];
    return nullptr;
  };
  std::size_t excluded_missing = 0;
  // Stands in for a row that has no cell in the grouping column, so it is treated as a missing
  // key. It lives outside the loop because `cell` points at it.
  const CellValue absent = cell_value::Missing{};
  const std::vector<const Row*>& rows = input.included_rows;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    if (auto charged = count_data_operations_at_tick(input.budget, 1, index + 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    data_prefetch_row_cells_ahead(rows, index);
    const Row* row = rows[index];
    const CellValue* cell = data_row_cell_value(*row, grouping.id);
    if (cell == nullptr) cell = &absent;
    // One invalid key refuses the whole analysis, whatever the missing-key policy says.
    if (std::holds_alternative<cell_value::Invalid>(*cell)) {
      return std::unexpected(math_error_with_code("invalid_group", "Correct or exclude invalid group keys."));
    }
    // Skipping before the group lookup keeps a missing-key group from being created when the
    // caller declined one; the rows are still reported as `excludedMissingKeys`.
    if (std::holds_alternative<cell_value::Missing>(*cell) && !missing_group) {
      ++excluded_missing;
      continue;
    }
    RowGroup* group = seeded_group(*cell);
    if (group == nullptr) group = group_of(*cell);
    // Push to both vectors for each row, even when the measured cell is null, or the two would
    // fall out of step.
    group->rows.push_back(row);
    // The measured cell while the row is at hand: the summaries below take
    // the rows group by group, far apart in memory.
    group->cells.push_back(data_row_cell_value(*row, measured_column.id));
  }

  const std::size_t offset = data_size_argument(input.arguments, "offset", 0);
  const bool excludes_missing = data_excludes_missing(input.recipe);
  nlohmann::json window = nlohmann::json::array();
  auto group = groups.begin();
  // The clamp keeps the iterator from passing the end. With 3 groups and offset 5 the window is
  // empty, while `totalGroups` still says 3.
  std::advance(group, std::min(offset, groups.size()));
  for (; group != groups.end() && window.size() < kGroupWindow; ++group) {
    const auto& [key, members] = *group;
    const std::size_t size = members.rows.size();
    // The rows in a group have already passed the filter, so its size serves as both the total and
    // the included count. The request's own filter counts go in the outer answer.
    const nlohmann::json base =
        json_object_of("totalRows", size, "filterIncluded", size, "filterFalse", 0, "filterUnknown", 0);
    // A refusal here, such as missing measured values without a policy to exclude them, fails the
    // whole answer. Groups outside the window are not examined, so another offset can succeed.
    auto values =
        data_numeric_values(members.rows, members.cells, measured_column, base, excludes_missing, input.budget);
    if (!values) return std::unexpected(std::move(values.error()));
    auto summary = data_summary_statistics(std::move(values->values), values->counts, (*measured)->unit_label,
                                           input.budget);
    if (!summary) return std::unexpected(std::move(summary.error()));
    nlohmann::json row_ids = nlohmann::json::array();
    // The id list stops at the limit, while `rows` still gives the full size.
    for (std::size_t index = 0; index < size && index < kGroupRowIdLimit; ++index) {
      row_ids.push_back(members.rows[index]->id);
    }
    window.push_back(json_object_of("key", key, "value", wire_write_cell_value_value(members.value), "rows", size,
                                    "rowIds", std::move(row_ids), "summary", std::move(*summary)));
  }
  return json_object_of("counts", input.filter_counts, "excludedMissingKeys", excluded_missing, "totalGroups",
                        groups.size(), "groups", std::move(window));
}

MathOutcome<nlohmann::json> data_pairs(const DataAnalysisInput& input) {
  auto x_column = data_argument_column(input, "xColumnId");
  if (!x_column) return std::unexpected(std::move(x_column.error()));
  auto y_column = data_argument_column(input, "yColumnId");
  if (!y_column) return std::unexpected(std::move(y_column.error()));
  if ((*x_column)->kind != ColumnKind::Numeric || (*y_column)->kind != ColumnKind::Numeric) {
    return std::unexpected(math_error_with_code("numeric_column_required", "Select two numeric columns."));
  }
  // Points borrow the row and both numbers; a number is written to JSON just for the points in the
  // window.
  struct Point {
    const Row* row;
    const DataRational* x;
    const DataRational* y;
  };
  std::vector<Point> points;
  points.reserve(input.included_rows.size());
  std::size_t missing_x_only = 0;
  std::size_t missing_y_only = 0;
  std::size_t both_missing = 0;
  const auto is_missing = [](const CellValue* cell) {
    return cell == nullptr || std::holds_alternative<cell_value::Missing>(*cell);
  };
  // Null means either missing or not a number; `is_missing` tells the two apart in the branches
  // below.
  const auto number_of = [](const CellValue* cell) -> const DataRational* {
    const auto* number = cell != nullptr ? std::get_if<cell_value::Numeric>(cell) : nullptr;
    return number != nullptr ? &number->value : nullptr;
  };
  std::uint64_t tick = 0;
  for (const Row* row : input.included_rows) {
    // Two operations per row, matching the two cells read.
    if (auto charged = count_data_operations_at_tick(input.budget, 2, ++tick); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    const CellValue* x_cell = data_row_cell_value(*row, (*x_column)->id);
    const CellValue* y_cell = data_row_cell_value(*row, (*y_column)->id);
    const DataRational* x = number_of(x_cell);
    const DataRational* y = number_of(y_cell);
    // The first four branches cover each mix of number and missing. What is left has at least one
    // cell that is neither, so a blank x beside an invalid y is refused and not counted as
    // missing.
    if (x != nullptr && y != nullptr) {
      points.push_back(Point{row, x, y});
    } else if (is_missing(x_cell) && y != nullptr) {
      ++missing_x_only;
    } else if (x != nullptr && is_missing(y_cell)) {
      ++missing_y_only;
    } else if (is_missing(x_cell) && is_missing(y_cell)) {
      ++both_missing;
    } else {
      return std::unexpected(math_error_with_code("invalid_cell", "Correct or exclude invalid pair values."));
    }
  }
  // Tested after the walk, so an invalid cell anywhere is reported ahead of an unset missing-value
  // policy.
  if (missing_x_only + missing_y_only + both_missing > 0 && !data_excludes_missing(input.recipe)) {
    return std::unexpected(
        math_error_with_code("missing_policy_required", "Choose whether to exclude incomplete pairs."));
  }
  const std::size_t offset = data_size_argument(input.arguments, "offset", 0);
  nlohmann::json window = nlohmann::json::array();
  // With 300 points and offset 290 this lists 10; an offset past the end lists none. The answer
  // repeats the offset as given, without clamping.
  for (std::size_t index = offset; index < points.size() && window.size() < kPairWindow; ++index) {
    window.push_back(json_object_of("rowId", points[index].row->id, "x", wire_write_data_rational_value(*points[index].x),
                                    "y", wire_write_data_rational_value(*points[index].y)));
  }
  // The four counts added to this copy sum to the number of included rows, since each row either
  // becomes a point, raises one counter or ends the call.
  nlohmann::json counts = input.filter_counts;
  counts["contributing"] = points.size();
  counts["missingXOnly"] = missing_x_only;
  counts["missingYOnly"] = missing_y_only;
  counts["bothMissing"] = both_missing;
  return json_object_of("counts", std::move(counts), "xColumnId", (*x_column)->id, "yColumnId", (*y_column)->id,
                        "points", std::move(window), "offset", offset);
}

}  // namespace kelvra::core::data
