#pragma once

// The walk of a sequence check over negated indices: the step is evaluated
// at −hi, −hi + 1, …, −lo, and the first failure ends the walk.

#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace kelvra::core {

// The largest hi whose negation is still a signed 64-bit index: −2^63.
inline constexpr std::uint64_t kNegatedIndexWalkLimit =
    static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;

// The values of `step` (signed index → MathOutcome<T>) for k = hi down to lo,
// each at −k, in that order; lo > hi gives none. A hi whose negation leaves
// signed 64 bits fails before any step with outside_domain.
template <class Step>
auto sequence_values_at_negated_indices(std::uint64_t lo, std::uint64_t hi, Step&& step)
    -> MathOutcome<std::vector<typename std::invoke_result_t<Step&, std::int64_t>::value_type>> {
  using Value = typename std::invoke_result_t<Step&, std::int64_t>::value_type;
  std::vector<Value> values;
  if (lo > hi) return values;
  if (hi > kNegatedIndexWalkLimit) {
    return std::unexpected(math_error_with_code("outside_domain", "The index range is too large."));
  }
  for (std::uint64_t k = hi;; --k) {
    // Modular in C++20: 0 − 2^63 is −2^63 exactly.
    auto value = step(static_cast<std::int64_t>(std::uint64_t{0} - k));
    if (!value) return std::unexpected(std::move(value.error()));
    values.push_back(std::move(*value));
    if (k == lo) return values;
  }
}

}  // namespace kelvra::core
