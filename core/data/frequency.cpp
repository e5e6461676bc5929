#include "core/data/frequency.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/data/cell_keys.h"
#include "core/data/data_json.h"
#include "core/data/exact_number.h"
#include "core/data/specification.h"
#include "core/data/summary.h"
#include "core/json/format.h"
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

// Places in a list of values, found by the values' hashes in a table probed
// in turn that is kept at most half full: one allocation for the whole
// table where a hash map allocates a node for each value.
class HashedPlaces {
 public:
  // Room from the start for `expected` places, as many as a walk can tell
  // it will meet, up to kPresizedPlacesLimit: a table that is not grown
  // step by step is allocated once and never rehashed. Which place a value
  // gets does not depend on the table's length.
  explicit HashedPlaces(std::size_t expected) {
    std::size_t slots = kSlotsAtStart;
    while (slots < 2 * std::min(expected, kPresizedPlacesLimit)) slots *= 2;
    slots_.resize(slots);
  }

  // The place recorded for `hash` that `same(place)` accepts; when there is
  // none, `next` is recorded for it and answered.
  template <typename Same>
  std::size_t find_or_add(std::uint64_t hash, std::size_t next, Same&& same) {
    if ((held_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
      Slot& found = slots_[slot];
      if (found.place == kFree) {
        found = Slot{hash, next};
        ++held_;
        return next;
      }
      if (found.hash == hash && same(found.place)) return found.place;
    }
  }

 private:
  static constexpr std::size_t kFree = std::numeric_limits<std::size_t>::max();
  // The table's length at first, a power of two; it doubles as it fills.
  static constexpr std::size_t kSlotsAtStart = 64;
  // The most places a table is made ready for before it is filled.
  static constexpr std::size_t kPresizedPlacesLimit = 256;
  struct Slot {
    std::uint64_t hash = 0;
    std::size_t place = kFree;
  };

  void grow() {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max(kSlotsAtStart, slots_.size() * 2)));
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& kept : old) {
      if (kept.place == kFree) continue;
      std::size_t slot = static_cast<std::size_t>(kept.hash) & mask;
      while (slots_[slot].place != kFree) slot = (slot + 1) & mask;
      slots_[slot] = kept;
    }
  }

  std::vector<Slot> slots_;
  std::size_t held_ = 0;
};

// The walk behind both tallies: `row_at(i)` is the i-th row, `cell_at(i)`
// its cell of the column (null where it has none).
template <typename RowAt, typename CellAt>
ColumnValueTally tally_column_values(std::size_t row_count, RowAt&& row_at, CellAt&& cell_at) {
  ColumnValueTally tally;
  // The walk finds each row's bin and counts the bins, noting the rows its
  // bin will list; the bins are made once their number and sizes are known,
  // so the one list of row ids is allocated once, and each listed id is
  // then pointed at once, straight from its place.
  struct OpenBin {
    const CellValue* cell = nullptr;
    DataCellKey key;
    std::size_t count = 0;
  };
  struct ListedRow {
    std::size_t bin = 0;
    std::size_t row = 0;
  };
  std::vector<OpenBin> open;
  // A column's distinct values are seldom more than a few hundred: room for
  // them from the start, so the list is not grown step by step.
  constexpr std::size_t kOpenBinsAtStart = 256;
  open.reserve(std::min(row_count, kOpenBinsAtStart));
  std::vector<ListedRow> listed;
  listed.reserve(row_count);
  // Bins are found by the value's key hash and key equality, so a row's key
  // text is never written; the hash and small number key are worked out once
  // per row and kept with the bin, and two numbers held by their small keys
  // are told apart without their cells. The bins point at the rows' cells.
  HashedPlaces bin_places(row_count);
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
    const DataCellKey key = data_cell_key(cell);
    const std::size_t bin = bin_places.find_or_add(key.hash, open.size(), [&](std::size_t place) {
      return data_cell_keys_equal(open[place].cell, open[place].key.small, cell, key.small);
    });
    if (bin == open.size()) open.push_back(OpenBin{cell, key, 0});
    if (++open[bin].count <= kBinRowIdLimit) listed.push_back(ListedRow{bin, index});
  }
  // Each bin's ids follow the ids of the bins made before it in the one
  // list, which is allocated once; `next` is where a bin's next id goes.
  tally.row_ids.resize(listed.size());
  tally.bins.reserve(open.size());
  std::vector<std::size_t> next;
  next.reserve(open.size());
  std::size_t start = 0;
  for (const OpenBin& bin : open) {
    const std::size_t ids = std::min(bin.count, kBinRowIdLimit);
    tally.bins.emplace_back(bin.cell, bin.key.hash, bin.key.small, bin.count,
                            std::span<const std::string* const>(tally.row_ids).subspan(start, ids));
    next.push_back(start);
    start += ids;
  }
  for (const ListedRow& row : listed) tally.row_ids[next[row.bin]++] = &row_at(row.row).id;
  return tally;
}

void append_bin_row_ids(const ColumnFrequencyBin& bin, nlohmann::json::array_t& ids) {
  if (bin.tallied == nullptr) return;
  for (const std::string* id : bin.tallied->row_ids) {
    if (ids.size() >= kBinRowIdLimit) return;
    ids.emplace_back(*id);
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

MathOutcome<ColumnFrequency> data_column_frequency(const ColumnValueTally& tally, const Column& column,
                                                   bool exclude_missing) {
  ColumnFrequency table;
  table.contributing = tally.contributing;
  table.missing = tally.missing;
  table.invalid = tally.invalid;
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
  // The seeded values stay where they are put: the bins point at them. The
  // tally's values are distinct, so a tallied value shares a bin only with a
  // seeded one.
  HashedPlaces bin_places(table.seeded.size() + tally.bins.size());
  std::vector<DataSmallNumberKey> small_keys;
  table.bins.reserve(table.seeded.size() + tally.bins.size());
  small_keys.reserve(table.seeded.size() + tally.bins.size());
  const auto bin_for = [&](std::uint64_t hash, const DataSmallNumberKey& small_key,
                           const CellValue& value) -> ColumnFrequencyBin& {
    const std::size_t place = bin_places.find_or_add(hash, table.bins.size(), [&](std::size_t found) {
      return data_cell_keys_equal(table.bins[found].value, small_keys[found], &value, small_key);
    });
    if (place == table.bins.size()) {
      table.bins.push_back(ColumnFrequencyBin{&value, {}, 0, nullptr});
      small_keys.push_back(small_key);
    }
    return table.bins[place];
  };
  for (const CellValue& value : table.seeded) bin_for(data_cell_key_hash(&value, 0), {}, value);
  for (const ColumnValueBin& part : tally.bins) {
    ColumnFrequencyBin& bin = bin_for(part.key_hash, part.small_key, *part.value);
    bin.count = part.count;
    bin.tallied = &part;
  }
  for (ColumnFrequencyBin& bin : table.bins) bin.key = data_cell_key_text(*bin.value);

  // Bins of one column share a kind, so their values always compare; two
  // numbers held by their small keys compare without their cells. The bins
  // are put in order by their places, which their small keys are kept by.
  std::vector<std::size_t> order(table.bins.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (small_keys[a].denominator != 0 && small_keys[b].denominator != 0) {
      return data_small_number_less(small_keys[a], small_keys[b]);
    }
    return data_compare_cell_values(*table.bins[a].value, *table.bins[b].value) == CellComparison::Less;
  });
  std::vector<ColumnFrequencyBin> sorted;
  sorted.reserve(order.size());
  for (const std::size_t place : order) sorted.push_back(std::move(table.bins[place]));
  table.bins = std::move(sorted);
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

namespace {

// How many ids ahead of the one written a bin's row ids are fetched.
constexpr std::size_t kRowIdFetchDistance = 8;

}  // namespace

void data_write_frequency_bins_row_ids_text(std::span<const ColumnFrequencyBin* const> bins, JsonTextWriter& writer) {
  // The ids as append_bin_row_ids takes them: in order, up to the limit.
  std::size_t listed = 0;
  writer.open('[');
  for (const ColumnFrequencyBin* bin : bins) {
    if (bin->tallied == nullptr) continue;
    // The ids lie in their rows, far apart in the order of a bin: each is
    // fetched a few ids ahead of its writing, so the waits overlap.
    const std::span<const std::string* const> ids = bin->tallied->row_ids;
    for (std::size_t index = 0; index < ids.size(); ++index) {
      if (listed == kBinRowIdLimit) break;
      if (index + kRowIdFetchDistance < ids.size()) __builtin_prefetch(ids[index + kRowIdFetchDistance]);
      writer.comma_if_needed();
      writer.string(*ids[index]);
      ++listed;
    }
  }
  writer.close(']');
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
  auto table = data_column_frequency(tally, column, exclude_missing);
  if (!table) return std::unexpected(std::move(table.error()));

  const std::size_t offset = data_size_argument(arguments, "offset", 0);
  const std::size_t count = std::min(data_size_argument(arguments, "count", window_limit), window_limit);
  nlohmann::json window = nlohmann::json::array();
  for (std::size_t index = offset; index < table->bins.size() && window.size() < count; ++index) {
    const ColumnFrequencyBin& bin = table->bins[index];
    auto share = bin_share(bin.count, table->contributing);
    if (!share) return std::unexpected(std::move(share.error()));
    window.push_back(json_object_of("key", bin.key, "value", wire_write_cell_value_value(*bin.value), "count",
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
  return json_object_of("counts", std::move(*values->counts), "bins", std::move(written));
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
