/*
 * Converts between ranks, value indices and JSON member lists for one arrangement. Unranking
 * builds the outcome from left to right: each step picks the next value from the remaining rank,
 * lowers the rank by the outcomes that come before that value, and leaves the remainder for the
 * next position. One of three pickers does the step, depending on whether the arrangement has
 * multiplicities, is ordered, or is unordered. The other functions read member references into
 * indices, write indices back as members, and read the requested row count.
 */
#include "core/counting/unranking.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/counting/counting_arguments.h"
#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/sizes.h"
#include "core/json/member.h"

namespace kelvra::core {

namespace {

MathError unranking_invalid_counting(std::string_view message) {
  return math_error_with_code("invalid_counting", message);
}

// The completions of `prefix` followed by `value`, with the prefix restored.
MathOutcome<mpz_class> unranking_completions_after(const ResolvedArrangement& arrangement,
                                                   std::vector<std::uint64_t>& prefix, std::uint64_t value,
                                                   const mpz_class& cap, ComputationBudget& budget) {
  // The trial value goes on the caller's own vector to spare a copy. It is removed before
  // returning on success and failure alike, so callers can rely on an unchanged prefix.
  prefix.push_back(value);
  auto count = counting_count_completions(arrangement, prefix, cap, budget);
  prefix.pop_back();
  return count;
}

// Ordered draws: every value allowed next has the same number w of
// completions, so the next value is the (rank div w)-th allowed one. `used`
// holds the values taken so far in ascending order (draws without
// repetition).
MathOutcome<std::uint64_t> unranking_ordered_next(const ResolvedArrangement& arrangement,
                                                  std::vector<std::uint64_t>& prefix,
                                                  std::vector<std::uint64_t>& used, mpz_class& rank,
                                                  const mpz_class& cap, ComputationBudget& budget) {
  // Any unused value would do for the probe, since all have the same count. The scan finds the
  // smallest one and relies on `used` being ascending: {0, 1, 3} gives 2.
  std::uint64_t smallest = 0;
  if (!arrangement.repetition) {
    for (const std::uint64_t taken : used) {
      if (taken != smallest) break;
      ++smallest;
    }
  }
  auto each = unranking_completions_after(arrangement, prefix, smallest, cap, budget);
  if (!each) return std::unexpected(std::move(each.error()));
  // A zero count would make the division below divide by zero.
  if (*each == 0) return std::unexpected(counting_rank_unavailable_error());
  mpz_class quotient;
  // The rank is both dividend and remainder, so it is already reduced for the next position. For 3
  // values in 3 positions without repetition, rank 3 divides by 2 into quotient 1, remainder 1.
  // The full result is 1, 2, 0.
  mpz_fdiv_qr(quotient.get_mpz_t(), rank.get_mpz_t(), rank.get_mpz_t(), each->get_mpz_t());
  if (!quotient.fits_ulong_p()) return std::unexpected(counting_rank_unavailable_error());
  std::uint64_t value = quotient.get_ui();
  if (arrangement.repetition) return value;
  // The value-th value not used yet: step over each used value at or below
  // the running value.
  for (const std::uint64_t taken : used) {
    if (value >= taken) ++value;
  }
  // Inserting at the upper bound keeps the list ascending for the next call.
  used.insert(std::ranges::upper_bound(used, value), value);
  return value;
}

// Unordered draws: the next value is the lowest candidate when the rank
// falls among its completions; otherwise the largest v whose window of
// completions starting below v still fits in the rank, found by bisection.
MathOutcome<std::uint64_t> unranking_unordered_next(const ResolvedArrangement& arrangement,
                                                    std::vector<std::uint64_t>& prefix, mpz_class& rank,
                                                    const mpz_class& cap, ComputationBudget& budget) {
  const std::uint64_t n = arrangement.value_count;
  const std::uint64_t open = arrangement.length - prefix.size();
  std::uint64_t lowest = 0;
  // Values never descend in an unordered outcome: the last one may be taken again with repetition,
  // otherwise the next must be larger.
  if (!prefix.empty()) lowest = arrangement.repetition ? prefix.back() : prefix.back() + 1;
  auto first = unranking_completions_after(arrangement, prefix, lowest, cap, budget);
  if (!first) return std::unexpected(std::move(first.error()));
  if (rank < *first) return lowest;
  // No higher value is left to hold the rank. This also guarantees low <= high for the search.
  if (lowest + 1 >= n) return std::unexpected(counting_rank_unavailable_error());

  std::uint64_t low = lowest + 1;
  std::uint64_t high = n - 1;
  // The window below `low` always fits in the rank; at the start it holds just the completions of
  // `lowest`, already known to fit. For 3 of 5 values and rank 7, value 0 holds 6 outcomes. The
  // windows below 3 and 2 hold 10 and 9, both too many, so the search ends at 1.
  while (low < high) {
    // Rounding up is needed to finish: with high = low + 1, rounding down would pick `low` again
    // and never shrink the range.
    const std::uint64_t middle = low + (high - low + 1) / 2;
    auto window = counting_subset_window_count(n, arrangement.repetition, open, lowest, middle, budget);
    if (!window) return std::unexpected(std::move(window.error()));
    if (*window <= rank) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  // The last window probed may belong to a rejected value, so the one for `low` is counted again.
  // In the example it is 6, leaving rank 1 for the next position.
  auto window = counting_subset_window_count(n, arrangement.repetition, open, lowest, low, budget);
  if (!window) return std::unexpected(std::move(window.error()));
  rank -= *window;
  return low;
}

// Multiset arrangements: the types in order, each holding the ranks of its
// completions.
MathOutcome<std::uint64_t> unranking_multiset_next(const ResolvedArrangement& arrangement,
                                                   std::vector<std::uint64_t>& prefix, mpz_class& rank,
                                                   const mpz_class& cap, ComputationBudget& budget) {
  for (std::uint64_t type = 0; type < arrangement.value_count; ++type) {
    auto count = unranking_completions_after(arrangement, prefix, type, cap, budget);
    if (!count) return std::unexpected(std::move(count.error()));
    // A type that is used up counts 0 and can't be chosen. With two of type 0 and one of type 1,
    // rank 2 passes the 2 outcomes starting with type 0 and becomes 0, which selects type 1.
    if (rank < *count) return type;
    rank -= *count;
  }
  return std::unexpected(unranking_invalid_counting("The arrangement rank is unavailable."));
}

}  // namespace

MathOutcome<std::optional<std::vector<std::uint64_t>>> counting_unrank_arrangement(
    const ResolvedArrangement& arrangement, const mpz_class& rank, ComputationBudget& budget) {
  // Counts matter only up to one past the rank. A count that reaches the cap is larger than any
  // remaining rank, so the pickers never need its exact size.
  const mpz_class cap = rank + 1;
  auto total = counting_count_completions(arrangement, {}, cap, budget);
  if (!total) return std::unexpected(std::move(total.error()));
  // A rank past the last outcome is an empty optional, not an error, so callers can tell it from a
  // failed count.
  if (*total <= rank) return std::optional<std::vector<std::uint64_t>>();

  mpz_class remaining = rank;
  std::vector<std::uint64_t> prefix;
  prefix.reserve(arrangement.length + 1);
  std::vector<std::uint64_t> used;
  if (arrangement.ordered && !arrangement.repetition && !arrangement.multiplicities) {
    used.reserve(arrangement.length);
  }
  for (std::uint64_t position = 0; position < arrangement.length; ++position) {
    // Each position costs one operation in addition to whatever the counting calls charge to the
    // same budget.
    if (auto charged = count_integer_operations(budget, 1); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    MathOutcome<std::uint64_t> next;
    // Multiplicities are tested first, so they decide the picker whatever the ordered flag says.
    if (arrangement.multiplicities) {
      next = unranking_multiset_next(arrangement, prefix, remaining, cap, budget);
    } else if (arrangement.ordered) {
      next = unranking_ordered_next(arrangement, prefix, used, remaining, cap, budget);
    } else {
      next = unranking_unordered_next(arrangement, prefix, remaining, cap, budget);
    }
    if (!next) return std::unexpected(std::move(next.error()));
    prefix.push_back(*next);
  }
  return std::optional<std::vector<std::uint64_t>>(std::move(prefix));
}

MathOutcome<std::vector<std::uint64_t>> counting_read_outcome(const ResolvedArrangement& arrangement,
                                                              const nlohmann::json& value) {
  if (!value.is_array()) return std::unexpected(unranking_invalid_counting("Use a member sequence for this outcome."));
  // Checking the size before the reserve and the loop bounds the work a long list can cause.
  if (value.size() > kCountingOutcomeEntryLimit) {
    return std::unexpected(unranking_invalid_counting("An outcome has at most 128 positions."));
  }
  std::vector<std::uint64_t> indices;
  indices.reserve(value.size());
  for (const nlohmann::json& entry : value) {
    auto index = counting_member_index(arrangement, entry);
    if (!index) return std::unexpected(std::move(index.error()));
    indices.push_back(*index);
  }
  // Equal neighbours count as sorted, so repeated members pass here even in a draw without
  // repetition; counting_tree tests feasibility separately. Arrangements with multiplicities are
  // exempt because their order distinguishes outcomes.
  if (!arrangement.ordered && !arrangement.multiplicities && !std::ranges::is_sorted(indices)) {
    return std::unexpected(unranking_invalid_counting("Put an unordered outcome in captured pool order."));
  }
  return indices;
}

nlohmann::json collect_ordered_values(const ResolvedArrangement& arrangement, std::span<const std::uint64_t> values) {
  nlohmann::json written = nlohmann::json::array();
  // The underlying array is reached directly because the json class itself offers no reserve.
  auto& entries = written.get_ref<nlohmann::json::array_t&>();
  entries.reserve(values.size());
  for (const std::uint64_t index : values) entries.push_back(counting_member_value(arrangement, index));
  return written;
}

nlohmann::json collect_ordered_values(const ResolvedArrangement& arrangement, std::vector<std::uint64_t>&& values) {
  // Takes over the caller's vector, so the indices stay alive while the span overload reads them.
  const std::vector<std::uint64_t> owned = std::move(values);
  return collect_ordered_values(arrangement, std::span<const std::uint64_t>(owned));
}

MathOutcome<std::uint64_t> counting_read_count_argument(const CountingArguments& arguments, std::uint64_t limit) {
  const std::optional<std::uint64_t> requested = json_as_unsigned(*arguments.count);
  // A count that can't be read as unsigned falls back to the default, while one above the limit is
  // refused, not lowered to it.
  const std::uint64_t rows = requested.value_or(kCountingDefaultRowCount);
  if (rows > limit) {
    return std::unexpected(unranking_invalid_counting("Request at most " + std::to_string(limit) + " rows."));
  }
  return rows;
}

}  // namespace kelvra::core
