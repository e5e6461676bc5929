#include "core/counting/sizes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <math.h>
#include <numbers>
#include <vector>

#include "core/counting/limits.h"
#include "core/counting/model.h"
#include "core/counting/traversal.h"

namespace kelvra::core {

namespace {

// Charges `steps` steps of `per_step` integer operations at once, leaving the
// counter and the outcome as a loop charging step by step would: when the
// allowance runs out part way, the counter stops at the first step past it.
// The work between the steps is pure, so only the last charge needs the
// shared budget check.
MathOutcome<void> sizes_charge_steps(ComputationBudget& budget, std::uint64_t steps, std::uint64_t per_step) {
  if (steps == 0) return {};
  const std::uint64_t used = std::min(budget.integer_operations, kBudgetIntegerOperationLimit);
  const std::uint64_t room = (kBudgetIntegerOperationLimit - used) / per_step;
  return count_integer_operations(budget, std::min(steps, room + 1) * per_step);
}

// The steps the allowance still pays for at `per_step` operations each.
std::uint64_t sizes_affordable_steps(const ComputationBudget& budget, std::uint64_t per_step) {
  const std::uint64_t used = std::min(budget.integer_operations, kBudgetIntegerOperationLimit);
  return (kBudgetIntegerOperationLimit - used) / per_step;
}

// An upper bound of log2 C(n, j) from C(n, j) <= n^j / j!, used only to pick
// the faster of two exact roads. lgamma_r, because lgamma writes a global
// and engines run on several threads.
double sizes_binomial_bits_bound(std::uint64_t n, std::uint64_t j) {
  int sign = 0;
  return static_cast<double>(j) * std::log2(static_cast<double>(n)) -
         ::lgamma_r(static_cast<double>(j) + 1.0, &sign) / std::numbers::ln2;
}

// min(C(n, k), cap) into `out`, charging two operations per step of the
// product C(n - j + i, i) = C(n - j + i - 1, i - 1) * (n - j + i) / i for
// i = 1 .. j, and stopping at the first step whose value reaches the cap.
MathOutcome<void> sizes_binomial_into(mpz_class& out, std::uint64_t n, std::uint64_t k, const mpz_class& cap,
                                      ComputationBudget& budget) {
  if (n < k) {
    out = 0;
    return {};
  }
  const std::uint64_t j = std::min(k, n - k);
  const std::uint64_t affordable = sizes_affordable_steps(budget, 2);
  // The steps never lower the value, so when the whole product stays below
  // the cap every step is taken and one library call gives the same number.
  const double cap_bits = static_cast<double>(mpz_sizeinbase(cap.get_mpz_t(), 2));
  if (j <= affordable && j > 0 && sizes_binomial_bits_bound(n, j) + 2.0 < cap_bits - 1.0) {
    mpz_bin_uiui(out.get_mpz_t(), n, j);
    if (out < cap) return sizes_charge_steps(budget, j, 2);
  }
  out = 1;
  std::uint64_t taken = 0;
  while (taken < j) {
    if (taken == affordable) return sizes_charge_steps(budget, taken + 1, 2);
    ++taken;
    mpz_mul_ui(out.get_mpz_t(), out.get_mpz_t(), n - j + taken);
    mpz_divexact_ui(out.get_mpz_t(), out.get_mpz_t(), taken);
    if (out >= cap) {
      out = cap;
      break;
    }
  }
  return sizes_charge_steps(budget, taken, 2);
}

// acc = min(acc * factor, cap); one operation.
MathOutcome<void> sizes_multiply_into(mpz_class& acc, const mpz_class& factor, const mpz_class& cap,
                                      ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return charged;
  acc *= factor;
  if (acc > cap) acc = cap;
  return {};
}

// min(m^r, cap) for m >= 1, charging the r multiplications of the running
// product.
MathOutcome<void> sizes_power_into(mpz_class& out, std::uint64_t m, std::uint64_t r, const mpz_class& cap,
                                   ComputationBudget& budget) {
  if (auto charged = sizes_charge_steps(budget, r, 1); !charged) return charged;
  const std::uint64_t cap_bits = mpz_sizeinbase(cap.get_mpz_t(), 2);
  const std::uint64_t base_floor_bits = static_cast<std::uint64_t>(std::bit_width(m)) - 1;
  // m^r >= 2^(r * floor(log2 m)) > cap: no need to build the power.
  if (base_floor_bits > 0 && r >= (cap_bits + base_floor_bits - 1) / base_floor_bits + 1) {
    out = cap;
    return {};
  }
  mpz_ui_pow_ui(out.get_mpz_t(), m, r);
  if (out > cap) out = cap;
  return {};
}

// min(m (m - 1) ... (m - r + 1), cap) for m >= r, charging the r
// multiplications; once the cap is reached every later factor (at least 1)
// keeps it there.
MathOutcome<void> sizes_falling_into(mpz_class& out, std::uint64_t m, std::uint64_t r, const mpz_class& cap,
                                     ComputationBudget& budget) {
  if (auto charged = sizes_charge_steps(budget, r, 1); !charged) return charged;
  // The product is kept in a machine word while it fits in 64 bits (the
  // counts of short draws and of permutations up to 20 never leave it), and
  // moves into `out` at the first step that would pass 2^64.
  const bool cap_fits_word = cap.fits_ulong_p();
  const unsigned long cap_word = cap_fits_word ? cap.get_ui() : 0;
  unsigned long word = 1;
  std::uint64_t step = 0;
  for (; step < r; ++step) {
    unsigned long next = 0;
    if (__builtin_mul_overflow(word, static_cast<unsigned long>(m - step), &next)) break;
    word = next;
    if (cap_fits_word && word >= cap_word) {
      out = cap;
      return {};
    }
  }
  out = word;
  for (; step < r; ++step) {
    mpz_mul_ui(out.get_mpz_t(), out.get_mpz_t(), m - step);
    if (out >= cap) {
      out = cap;
      break;
    }
  }
  return {};
}

// How often each type of a multiset arrangement still may be used after
// `prefix`; false when some type is used more often than its copies.
bool sizes_remaining_copies(const ResolvedArrangement& arrangement, std::span<const std::uint64_t> prefix,
                            std::vector<std::uint64_t>& remaining) {
  remaining = *arrangement.multiplicities;
  for (const std::uint64_t value : prefix) {
    if (value >= remaining.size() || remaining[value] == 0) return false;
    --remaining[value];
  }
  return true;
}

MathOutcome<void> sizes_multiset_completions_into(mpz_class& out, const std::vector<std::uint64_t>& remaining,
                                                  const mpz_class& cap, ComputationBudget& budget) {
  out = 1;
  mpz_class factor;
  std::uint64_t running = 0;
  for (const std::uint64_t copies : remaining) {
    running += copies;
    if (auto binomial = sizes_binomial_into(factor, running, copies, cap, budget); !binomial) return binomial;
    if (auto product = sizes_multiply_into(out, factor, cap, budget); !product) return product;
  }
  return {};
}

// Ordered draws without repetition: whether the values are pairwise distinct.
constexpr std::size_t kSizesPairwiseDistinctLength = 16;

bool sizes_values_distinct(std::span<const std::uint64_t> values) {
  if (values.size() < 2) return true;
  // A short prefix, the common case of every completion count in a scan, is
  // compared pair by pair; a longer one is sorted in a copy.
  if (values.size() <= kSizesPairwiseDistinctLength) {
    for (std::size_t i = 1; i < values.size(); ++i) {
      for (std::size_t j = 0; j < i; ++j) {
        if (values[i] == values[j]) return false;
      }
    }
    return true;
  }
  // Left uninitialised: only the copied part is read.
  std::array<std::uint64_t, kCountingArrangementLengthLimit> small;
  std::vector<std::uint64_t> large;
  std::span<std::uint64_t> sorted;
  if (values.size() <= small.size()) {
    sorted = std::span<std::uint64_t>(small.data(), values.size());
  } else {
    large.resize(values.size());
    sorted = large;
  }
  std::ranges::copy(values, sorted.begin());
  std::ranges::sort(sorted);
  return std::ranges::adjacent_find(sorted) == sorted.end();
}

MathOutcome<void> sizes_draw_completions_into(mpz_class& out, const ResolvedArrangement& arrangement,
                                              std::span<const std::uint64_t> prefix, const mpz_class& cap,
                                              ComputationBudget& budget) {
  const std::uint64_t n = arrangement.value_count;
  const std::uint64_t a = prefix.size();
  const std::uint64_t r = arrangement.length - a;
  std::uint64_t m = n;
  if (arrangement.ordered && !arrangement.repetition) {
    m = n > a ? n - a : 0;
  } else if (!arrangement.ordered && a > 0) {
    const std::uint64_t smallest_next = arrangement.repetition ? prefix.back() : prefix.back() + 1;
    m = n > smallest_next ? n - smallest_next : 0;
  }
  if (r == 0) {
    out = 1;
    return {};
  }
  if (m == 0 || (!arrangement.repetition && m < r)) {
    out = 0;
    return {};
  }
  if (!arrangement.ordered) {
    return sizes_binomial_into(out, arrangement.repetition ? m + r - 1 : m, r, cap, budget);
  }
  return arrangement.repetition ? sizes_power_into(out, m, r, cap, budget)
                                : sizes_falling_into(out, m, r, cap, budget);
}

}  // namespace

const mpz_class& counting_count_cap() {
  static const mpz_class cap = mpz_class(1) << kCountingCountCapBits;
  return cap;
}

const mpz_class& counting_window_cap() {
  static const mpz_class cap = mpz_class(1) << kCountingWindowCapBits;
  return cap;
}

mpz_class counting_apply_cap(const mpz_class& number, const mpz_class& cap) { return number < cap ? number : cap; }

MathOutcome<mpz_class> counting_multiply_capped(const mpz_class& a, const mpz_class& b, const mpz_class& cap,
                                                ComputationBudget& budget) {
  mpz_class product = a;
  if (auto multiplied = sizes_multiply_into(product, b, cap, budget); !multiplied) {
    return std::unexpected(std::move(multiplied.error()));
  }
  return product;
}

MathOutcome<mpz_class> counting_binomial_capped(std::uint64_t n, std::uint64_t k, const mpz_class& cap,
                                                ComputationBudget& budget) {
  mpz_class value;
  if (auto computed = sizes_binomial_into(value, n, k, cap, budget); !computed) {
    return std::unexpected(std::move(computed.error()));
  }
  return value;
}

bool counting_prefix_is_valid(const ResolvedArrangement& arrangement, std::span<const std::uint64_t> prefix) {
  if (prefix.size() > arrangement.length) return false;
  if (std::ranges::any_of(prefix, [&](std::uint64_t value) { return value >= arrangement.value_count; })) {
    return false;
  }
  if (arrangement.multiplicities) {
    std::vector<std::uint64_t> remaining;
    return sizes_remaining_copies(arrangement, prefix, remaining);
  }
  if (!arrangement.ordered) {
    for (std::size_t index = 1; index < prefix.size(); ++index) {
      if (arrangement.repetition ? prefix[index] < prefix[index - 1] : prefix[index] <= prefix[index - 1]) {
        return false;
      }
    }
    return true;
  }
  return arrangement.repetition || sizes_values_distinct(prefix);
}

MathOutcome<mpz_class> counting_count_completions(const ResolvedArrangement& arrangement,
                                                  std::span<const std::uint64_t> prefix, const mpz_class& cap,
                                                  ComputationBudget& budget) {
  if (auto charged = count_integer_operations(budget, 1); !charged) return std::unexpected(std::move(charged.error()));
  mpz_class count;
  if (!counting_prefix_is_valid(arrangement, prefix)) return count;
  MathOutcome<void> computed;
  if (arrangement.multiplicities) {
    std::vector<std::uint64_t> remaining;
    sizes_remaining_copies(arrangement, prefix, remaining);
    computed = sizes_multiset_completions_into(count, remaining, cap, budget);
  } else {
    computed = sizes_draw_completions_into(count, arrangement, prefix, cap, budget);
  }
  if (!computed) return std::unexpected(std::move(computed.error()));
  return count;
}

MathOutcome<mpz_class> counting_choice_size(const ResolvedChoice& node, const mpz_class& cap,
                                            ComputationBudget& budget) {
  if (const auto* arrangement = std::get_if<resolved_choice::Arrangement>(&node)) {
    return counting_count_completions(arrangement->arrangement, {}, cap, budget);
  }
  if (const auto* product = std::get_if<resolved_choice::Product>(&node)) {
    std::vector<mpz_class> sizes;
    sizes.reserve(product->parts.size());
    for (const ResolvedPart& part : product->parts) {
      auto size = counting_choice_size(part.choice, cap, budget);
      if (!size) return size;
      sizes.push_back(std::move(*size));
    }
    mpz_class total = 1;
    for (const mpz_class& size : sizes) {
      if (auto multiplied = sizes_multiply_into(total, size, cap, budget); !multiplied) {
        return std::unexpected(std::move(multiplied.error()));
      }
    }
    return total;
  }
  if (const auto* tagged = std::get_if<resolved_choice::TaggedUnion>(&node)) {
    mpz_class total;
    for (const ResolvedPart& alternative : tagged->alternatives) {
      auto size = counting_choice_size(alternative.choice, cap, budget);
      if (!size) return size;
      total += *size;
      if (total > cap) total = cap;
    }
    return total;
  }
  // A constrained node is counted by walking its whole base; the cap does
  // not apply to what the walk found.
  auto scan = counting_scan_filtered(node, mpz_class(0), false, 0, false, budget);
  if (!scan) return std::unexpected(std::move(scan.error()));
  if (!scan->complete) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "The filtered space has only a partial count."));
  }
  return mpz_class(scan->matched);
}

MathOutcome<mpz_class> counting_subset_window_count(std::uint64_t n, bool repetition, std::uint64_t k,
                                                    std::uint64_t from, std::uint64_t to,
                                                    ComputationBudget& budget) {
  mpz_class window;
  if (from >= to) return window;
  // The top of C(top, k) counted from the end of the pool; a top below zero
  // (only the empty multiset past the last value) gives C = 0 as a top
  // below k does.
  const std::uint64_t spread = repetition ? n + k - 1 : n;
  const mpz_class& cap = counting_window_cap();
  mpz_class below;
  if (from <= spread) {
    if (auto first = sizes_binomial_into(window, spread - from, k, cap, budget); !first) {
      return std::unexpected(std::move(first.error()));
    }
  }
  if (to <= spread) {
    if (auto second = sizes_binomial_into(below, spread - to, k, cap, budget); !second) {
      return std::unexpected(std::move(second.error()));
    }
  }
  if (window == cap || below == cap) {
    return std::unexpected(
        math_error_with_code(kCodeComputationLimit, "This subset window exceeds the ranking scratch bound."));
  }
  window -= below;
  return window;
}

}  // namespace kelvra::core
