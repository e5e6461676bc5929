#include "core/data/frequency.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <ranges>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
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
// A cell with its key hash (data_cell_key_hash with seed 0), found again
// without hashing it again.
struct HashedCell {
  std::uint64_t hash = 0;
  const CellValue* cell = nullptr;
  friend bool operator==(const HashedCell& a, const HashedCell& b) {
    return a.hash == b.hash && data_cell_keys_equal(a.cell, b.cell);
  }
};
struct HashedCellHash {
  std::size_t operator()(const HashedCell& key) const { return static_cast<std::size_t>(key.hash); }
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

namespace {

// The walk behind both tallies: `row_at(i)` is the i-th row, `cell_at(i)`
// its cell of the column (null where it has none).
template <typename RowAt, typename CellAt>
ColumnValueTally tally_column_values(std::size_t row_count, RowAt&& row_at, CellAt&& cell_at) {
  ColumnValueTally tally;
  // A bin while the walk runs points at the cell that opened it; the bins
  // are made once the walk is done and their number known. A bin's value may
  // hold an exact number, whose move is not declared noexcept, so a growing
  // vector of made bins copied every bin and its row ids each time it grew.
  struct OpenBin {
    const CellValue* cell = nullptr;
    std::uint64_t key_hash = 0;
    std::size_t count = 0;
    std::vector<std::string> row_ids;
  };
  std::vector<OpenBin> open;
  // Bins are found by the value's key hash and key equality, so a row's key
  // text is written only when it opens a bin, not once per row; the hash is
  // worked out once per row and kept with the bin. The map points at the
  // rows' cells, which outlive it.
  std::unordered_map<HashedCell, std::size_t, HashedCellHash> bin_of_value;
  for (std::size_t index = 0; index < row_count; ++index) {
    const CellValue* cell = cell_at(index);
    if (cell == nullptr || std::holds_alternative<cell_value::Missing>(*cell)) {
      ++tally.missing;
      continue;
    }
    if (std::holds_alternative<cell_value::Invalid>(*cell)) {
      ++tally.invalid;
      continue;
    }
    ++tally.contributing;
    const HashedCell key{data_cell_key_hash(cell, 0), cell};
    const auto [found, fresh] = bin_of_value.try_emplace(key, open.size());
    if (fresh) open.push_back(OpenBin{cell, key.hash, 0, {}});
    OpenBin& bin = open[found->second];
    ++bin.count;
    if (bin.row_ids.size() < kBinRowIdLimit) bin.row_ids.push_back(row_at(index).id);
  }
  tally.bins.reserve(open.size());
  for (OpenBin& bin : open) {
    tally.bins.push_back(
        ColumnValueBin{*bin.cell, data_cell_key_text(*bin.cell), bin.key_hash, bin.count, std::move(bin.row_ids)});
  }
  return tally;
}

// A bin's key text with its hash, found again without hashing the text.
struct HashedKey {
  std::uint64_t hash = 0;
  std::string_view text;
  friend bool operator==(const HashedKey& a, const HashedKey& b) { return a.hash == b.hash && a.text == b.text; }
};
struct HashedKeyHash {
  std::size_t operator()(const HashedKey& key) const { return static_cast<std::size_t>(key.hash); }
};

void append_bin_row_ids(const ColumnFrequencyBin& bin, nlohmann::json::array_t& ids) {
  for (const ColumnValueBin* part : bin.parts) {
    for (const std::string& id : part->row_ids) {
      if (ids.size() >= kBinRowIdLimit) return;
      ids.emplace_back(id);
    }
  }
}

}  // namespace

ColumnValueTally data_tally_column_values(std::span<const Row* const> rows, std::string_view column_id) {
  return tally_column_values(
      rows.size(), [&](std::size_t index) -> const Row& { return *rows[index]; },
      [&](std::size_t index) {
        data_prefetch_row_cells_ahead(rows, index);
        return data_row_cell_value(*rows[index], column_id);
      });
}

ColumnValueTally data_tally_column_values(std::span<const Row> rows, std::string_view column_id) {
  return tally_column_values(
      rows.size(), [&](std::size_t index) -> const Row& { return rows[index]; },
      [&](std::size_t index) { return data_row_cell_value(rows[index], column_id); });
}

MathOutcome<void> data_check_frequency_column(const Column& column) {
  if (column.kind == ColumnKind::Text) {
    return std::unexpected(
        math_error_with_code("typed_column_required", "Review this column as numeric, categorical or Boolean."));
  }
  return {};
}

MathOutcome<ColumnFrequency> data_column_frequency(std::span<const ColumnValueTally* const> tallies,
                                                   const Column& column, bool exclude_missing) {
  ColumnFrequency table;
  for (const ColumnValueTally* tally : tallies) {
    table.contributing += tally->contributing;
    table.missing += tally->missing;
    table.invalid += tally->invalid;
  }
  if (table.invalid > 0) {
    return std::unexpected(math_error_with_code("invalid_cell", "Correct or explicitly exclude invalid values."));
  }
  if (table.missing > 0 && !exclude_missing) {
    return std::unexpected(math_error_with_code("missing_policy_required", "Choose a missing-value policy."));
  }

  if (column.kind == ColumnKind::Categorical) {
    table.seeded.reserve(column.category_levels.size());
    for (const Level& level : column.category_levels) table.seeded.emplace_back(cell_value::Categorical{level.id});
  } else if (column.kind == ColumnKind::Boolean) {
    table.seeded = {cell_value::Boolean{false}, cell_value::Boolean{true}};
  }
  // The seeded values and their keys stay where they are put: the bins and
  // the map below point at them.
  table.seeded_keys.reserve(table.seeded.size());
  for (const CellValue& value : table.seeded) table.seeded_keys.push_back(data_cell_key_text(value));
  std::unordered_map<HashedKey, std::size_t, HashedKeyHash> bin_of_key;
  const auto bin_for = [&](std::uint64_t hash, const std::string& key, const CellValue& value) -> ColumnFrequencyBin& {
    const auto [found, fresh] = bin_of_key.try_emplace(HashedKey{hash, key}, table.bins.size());
    if (fresh) table.bins.push_back(ColumnFrequencyBin{&value, &key, 0, {}});
    return table.bins[found->second];
  };
  for (std::size_t index = 0; index < table.seeded.size(); ++index) {
    bin_for(data_cell_key_hash(&table.seeded[index], 0), table.seeded_keys[index], table.seeded[index]);
  }
  for (const ColumnValueTally* tally : tallies) {
    for (const ColumnValueBin& part : tally->bins) {
      ColumnFrequencyBin& bin = bin_for(part.key_hash, part.key, part.value);
      bin.count += part.count;
      bin.parts.push_back(&part);
    }
  }

  // Bins of one column share a kind, so their values always compare.
  std::stable_sort(table.bins.begin(), table.bins.end(), [](const ColumnFrequencyBin& a, const ColumnFrequencyBin& b) {
    return data_compare_cell_values(*a.value, *b.value) == CellComparison::Less;
  });
  return table;
}

nlohmann::json data_frequency_bin_row_ids(const ColumnFrequencyBin& bin) {
  const ColumnFrequencyBin* bins[] = {&bin};
  return data_frequency_bins_row_ids(bins);
}

nlohmann::json data_frequency_bins_row_ids(std::span<const ColumnFrequencyBin* const> bins) {
  nlohmann::json ids = nlohmann::json::array();
  auto& list = ids.get_ref<nlohmann::json::array_t&>();
  std::size_t held = 0;
  for (const ColumnFrequencyBin* bin : bins) held += bin->count;
  list.reserve(std::min(held, kBinRowIdLimit));
  for (const ColumnFrequencyBin* bin : bins) append_bin_row_ids(*bin, list);
  return ids;
}

MathOutcome<nlohmann::json> data_frequency_table(const std::vector<const Row*>& rows, const Column& column,
                                                 const nlohmann::json& filter_counts, bool exclude_missing,
                                                 const nlohmann::json& arguments, ComputationBudget& budget,
                                                 std::size_t window_limit) {
  if (auto binnable = data_check_frequency_column(column); !binnable) return std::unexpected(binnable.error());
  // One data operation per row, as every walk over a column's cells.
  if (auto charged = count_data_operations(budget, rows.size()); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  const ColumnValueTally tally = data_tally_column_values(rows, column.id);
  const ColumnValueTally* tallies[] = {&tally};
  auto table = data_column_frequency(tallies, column, exclude_missing);
  if (!table) return std::unexpected(std::move(table.error()));

  const std::size_t offset = data_size_argument(arguments, "offset", 0);
  const std::size_t count = std::min(data_size_argument(arguments, "count", window_limit), window_limit);
  nlohmann::json window = nlohmann::json::array();
  for (std::size_t index = offset; index < table->bins.size() && window.size() < count; ++index) {
    const ColumnFrequencyBin& bin = table->bins[index];
    auto share = bin_share(bin.count, table->contributing);
    if (!share) return std::unexpected(std::move(share.error()));
    window.push_back(json_object_of("key", *bin.key, "value", wire_write_cell_value_value(*bin.value), "count",
                                    bin.count, "memberCount", bin.count, "frequency", bin_rational_or_null(*share),
                                    "rowIds", data_frequency_bin_row_ids(bin)));
  }
  nlohmann::json counts = filter_counts;
  counts["contributing"] = table->contributing;
  counts["missing"] = table->missing;
  counts["invalid"] = table->invalid;
  return json_object_of("counts", std::move(counts), "totalBins", table->bins.size(), "offset", offset, "bins",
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
