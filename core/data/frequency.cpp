#include "core/data/frequency.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/exact_number.h"
#include "core/data/specification.h"
#include "core/data/summary.h"
#include "core/json/member.h"

namespace kelvra::core::data {
namespace {

struct ValueBin {
  CellValue value;
  std::string key;
  std::size_t count = 0;
  // The ids of the first kBinRowIdLimit rows, copied while the row is at
  // hand: a table's rows lie far apart, and going back to each for its id
  // when the answer is written waited on memory once per row.
  std::vector<std::string> row_id_texts;

  void add(const Row& row) {
    ++count;
    if (row_id_texts.size() < kBinRowIdLimit) row_id_texts.push_back(row.id);
  }

  nlohmann::json row_ids() const {
    nlohmann::json ids = nlohmann::json::array();
    ids.get_ref<nlohmann::json::array_t&>().reserve(row_id_texts.size());
    for (const std::string& id : row_id_texts) ids.push_back(id);
    return ids;
  }
};

// count / contributing, or null when nothing contributes.
MathOutcome<std::optional<DataRational>> bin_share(std::size_t count, std::size_t contributing) {
  if (contributing == 0) return std::optional<DataRational>();
  auto share = data_divide(rational_from_i64(static_cast<std::int64_t>(count)),
                           rational_from_i64(static_cast<std::int64_t>(contributing)));
  if (!share) return std::unexpected(std::move(share.error()));
  return std::optional<DataRational>(std::move(*share));
}

nlohmann::json bin_rational_or_null(const std::optional<DataRational>& value) {
  return value ? wire_write_data_rational_value(*value) : nlohmann::json();
}

// The edges of a histogram, each an exact number.
MathOutcome<std::vector<DataRational>> read_histogram_edges(const nlohmann::json& arguments) {
  const nlohmann::json* given = json_member(arguments, "edges");
  const auto unreadable = [] { return math_error_with_code("invalid_bins", "Supply rational bin edges."); };
  if (given == nullptr || !given->is_array()) return std::unexpected(unreadable());
  std::vector<DataRational> edges;
  edges.reserve(given->size());
  for (const nlohmann::json& entry : *given) {
    auto edge = wire_read_rational(entry);
    if (!edge) return std::unexpected(unreadable());
    edges.push_back(std::move(*edge));
  }
  bool increasing = edges.size() >= kHistogramEdgeMinimum && edges.size() <= kHistogramEdgeLimit;
  for (std::size_t index = 1; increasing && index < edges.size(); ++index) {
    increasing = edges[index - 1].value < edges[index].value;
  }
  if (!increasing) {
    return std::unexpected(math_error_with_code("invalid_bins", "Choose 2–65 strictly increasing edges."));
  }
  return edges;
}

// A cell value by its key text, found without writing it.
struct CellKeyHash {
  std::size_t operator()(const CellValue* value) const { return data_cell_key_hash(value, 0); }
};
struct CellKeyEqual {
  bool operator()(const CellValue* a, const CellValue* b) const { return data_cell_keys_equal(a, b); }
};

enum class ColumnBinning { Frequency, WholeFrequency, Histogram };

MathOutcome<nlohmann::json> frequency_of_column(const DataAnalysisInput& input, ColumnBinning binning) {
  auto column = data_argument_column(input, "columnId");
  if (!column) return std::unexpected(std::move(column.error()));
  const bool exclude_missing = data_excludes_missing(input.recipe);
  switch (binning) {
    case ColumnBinning::Histogram:
      return data_histogram_bins(input.included_rows, **column, input.filter_counts, exclude_missing, input.arguments,
                                 input.budget);
    case ColumnBinning::WholeFrequency:
      return data_frequency_table(input.included_rows, **column, input.filter_counts, exclude_missing,
                                  input.arguments, input.budget, kFrequencyWholeBinLimit);
    case ColumnBinning::Frequency:
      break;
  }
  return data_frequency_table(input.included_rows, **column, input.filter_counts, exclude_missing, input.arguments,
                              input.budget);
}

}  // namespace

MathOutcome<nlohmann::json> data_frequency_table(const std::vector<const Row*>& rows, const Column& column,
                                                 const nlohmann::json& filter_counts, bool exclude_missing,
                                                 const nlohmann::json& arguments, ComputationBudget& budget,
                                                 std::size_t window_limit) {
  if (column.kind == ColumnKind::Text) {
    return std::unexpected(
        math_error_with_code("typed_column_required", "Review this column as numeric, categorical or Boolean."));
  }
  std::vector<ValueBin> bins;
  // Bins are found by the value's key hash and key equality, so a row's key
  // text is written only when it opens a bin, not once per row. The map
  // points at values that outlive it: the rows' cells and the seeded values.
  std::unordered_map<const CellValue*, std::size_t, CellKeyHash, CellKeyEqual> bin_of_value;
  const auto bin_for = [&](const CellValue& value) -> ValueBin& {
    const auto [found, fresh] = bin_of_value.try_emplace(&value, bins.size());
    if (fresh) bins.push_back(ValueBin{value, data_cell_key_text(value), 0, {}});
    return bins[found->second];
  };
  std::vector<CellValue> seeded;
  if (column.kind == ColumnKind::Categorical) {
    seeded.reserve(column.category_levels.size());
    for (const Level& level : column.category_levels) seeded.emplace_back(cell_value::Categorical{level.id});
  } else if (column.kind == ColumnKind::Boolean) {
    seeded = {cell_value::Boolean{false}, cell_value::Boolean{true}};
  }
  for (const CellValue& value : seeded) bin_for(value);

  std::size_t contributing = 0;
  auto tally = data_tally_column_cells(rows, column.id, budget, [&](const Row& row, const CellValue& value) {
    ++contributing;
    bin_for(value).add(row);
    return true;
  });
  if (!tally) return std::unexpected(std::move(tally.error()));
  const auto [missing, invalid] = *tally;
  if (invalid > 0) {
    return std::unexpected(math_error_with_code("invalid_cell", "Correct or explicitly exclude invalid values."));
  }
  if (missing > 0 && !exclude_missing) {
    return std::unexpected(math_error_with_code("missing_policy_required", "Choose a missing-value policy."));
  }

  // Bins of one column share a kind, so their values always compare.
  std::stable_sort(bins.begin(), bins.end(), [](const ValueBin& a, const ValueBin& b) {
    return data_compare_cell_values(a.value, b.value) == CellComparison::Less;
  });
  const std::size_t offset = data_size_argument(arguments, "offset", 0);
  const std::size_t count = std::min(data_size_argument(arguments, "count", window_limit), window_limit);
  nlohmann::json window = nlohmann::json::array();
  for (std::size_t index = offset; index < bins.size() && window.size() < count; ++index) {
    const ValueBin& bin = bins[index];
    auto share = bin_share(bin.count, contributing);
    if (!share) return std::unexpected(std::move(share.error()));
    window.push_back(json_object_of("key", bin.key, "value", wire_write_cell_value_value(bin.value), "count",
                                    bin.count, "memberCount", bin.count, "frequency", bin_rational_or_null(*share),
                                    "rowIds", bin.row_ids()));
  }
  nlohmann::json counts = filter_counts;
  counts["contributing"] = contributing;
  counts["missing"] = missing;
  counts["invalid"] = invalid;
  return json_object_of("counts", std::move(counts), "totalBins", bins.size(), "offset", offset, "bins",
                        std::move(window));
}

MathOutcome<nlohmann::json> data_histogram_bins(const std::vector<const Row*>& rows, const Column& column,
                                                const nlohmann::json& filter_counts, bool exclude_missing,
                                                const nlohmann::json& arguments, ComputationBudget& budget) {
  auto values = data_numeric_values(rows, column, filter_counts, exclude_missing, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  auto edges = read_histogram_edges(arguments);
  if (!edges) return std::unexpected(std::move(edges.error()));

  std::vector<ValueBin> bins(edges->size() - 1);
  // A value against an edge by their order hints, the exact comparison
  // where the hints cannot tell.
  std::vector<double> edge_hints;
  edge_hints.reserve(edges->size());
  for (const DataRational& edge : *edges) edge_hints.push_back(data_order_hint(edge.value));
  const auto compare_to_edge = [&](const mpq_class& x, double hint, std::size_t edge) {
    if (const int order = data_compare_order_hints(hint, edge_hints[edge]); order != 0) return order;
    return cmp(x, (*edges)[edge].value);
  };
  std::uint64_t tick = 0;
  for (const NumericValue& entry : values->values) {
    // One operation per edge, the cost of a linear search, though the bin is
    // found by halving.
    if (auto charged = count_data_operations_at_tick(budget, edges->size(), ++tick); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    const mpq_class& x = entry.value->value;
    const double hint = data_order_hint(x);
    if (compare_to_edge(x, hint, 0) < 0 || compare_to_edge(x, hint, edges->size() - 1) > 0) {
      return std::unexpected(
          math_error_with_code("uncovered_observation", "Histogram edges do not cover row " + entry.row->id + "."));
    }
    // The first edge above the value; the edges increase.
    const std::size_t above =
        *std::ranges::partition_point(std::views::iota(std::size_t{0}, edges->size()),
                                      [&](std::size_t edge) { return compare_to_edge(x, hint, edge) >= 0; });
    const std::size_t bin = above == edges->size() ? bins.size() - 1 : above - 1;
    bins[bin].add(*entry.row);
  }

  const std::size_t contributing = values->values.size();
  nlohmann::json written = nlohmann::json::array();
  for (std::size_t index = 0; index < bins.size(); ++index) {
    const DataRational& lower = (*edges)[index];
    const DataRational& upper = (*edges)[index + 1];
    auto share = bin_share(bins[index].count, contributing);
    if (!share) return std::unexpected(std::move(share.error()));
    std::optional<DataRational> density;
    if (*share) {
      auto width = data_subtract(upper, lower);
      if (!width) return std::unexpected(std::move(width.error()));
      auto per_width = data_divide(**share, *width);
      if (!per_width) return std::unexpected(std::move(per_width.error()));
      density = std::move(*per_width);
    }
    written.push_back(json_object_of(
        "lower", wire_write_data_rational_value(lower), "upper", wire_write_data_rational_value(upper), "upperClosed",
        index + 1 == bins.size(), "count", bins[index].count, "memberCount", bins[index].count, "frequency",
        bin_rational_or_null(*share), "density", bin_rational_or_null(density), "rowIds", bins[index].row_ids()));
  }
  return json_object_of("counts", std::move(values->counts), "bins", std::move(written));
}

MathOutcome<nlohmann::json> data_frequency(const DataAnalysisInput& input) {
  return frequency_of_column(input, ColumnBinning::Frequency);
}

MathOutcome<nlohmann::json> data_histogram(const DataAnalysisInput& input) {
  return frequency_of_column(input, ColumnBinning::Histogram);
}

MathOutcome<nlohmann::json> data_frequency_whole(const DataAnalysisInput& input) {
  return frequency_of_column(input, ColumnBinning::WholeFrequency);
}

}  // namespace kelvra::core::data
