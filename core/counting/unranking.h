#pragma once

// Outcomes of an arrangement by rank, and outcomes as member sequences. Rank
// 0 is the first canonical outcome in the lexicographic order of value
// indices; the outcome at a rank is found without listing those before it.

#include <gmpxx.h>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct CountingArguments;
struct ResolvedArrangement;

// The value indices of the outcome at `rank`, or none when the rank is not
// below the arrangement's size. One integer operation per position besides
// the completion and window counts.
MathOutcome<std::optional<std::vector<std::uint64_t>>> counting_unrank_arrangement(
    const ResolvedArrangement& arrangement, const mpz_class& rank, ComputationBudget& budget);

// A JSON array of member references as value indices. An unordered outcome
// must not descend; its length, strictness and multiplicities are left to
// counting_prefix_is_valid.
MathOutcome<std::vector<std::uint64_t>> counting_read_outcome(const ResolvedArrangement& arrangement,
                                                              const nlohmann::json& value);

// The written forms of the value indices, in the same order.
nlohmann::json collect_ordered_values(const ResolvedArrangement& arrangement, std::span<const std::uint64_t> values);
// The same, releasing the index list once written.
nlohmann::json collect_ordered_values(const ResolvedArrangement& arrangement, std::vector<std::uint64_t>&& values);

// The `count` of a request: a nonnegative JSON integer, else 32; above
// `limit` it fails.
MathOutcome<std::uint64_t> counting_read_count_argument(const CountingArguments& arguments, std::uint64_t limit);

}  // namespace kelvra::core
