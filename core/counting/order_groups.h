#pragma once

// The "counting_order_groups" answer: how the ordered outcomes of a draw fall
// into groups holding the same members in any order. The groups are the
// outcomes of the unordered draw, each holding the distinct orderings of its
// members; the answer pages through the groups, opens one of them and, when
// the whole ordered space is small, projects every ordered outcome onto its
// group.

#include <gmpxx.h>

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct CountingArguments;
struct ResolvedChoice;
struct ResolvedArrangement;

// Arguments: `offset` (the first group rank, decimal text), `count` (group
// rows, at most 64, 32 by default), `groupRank` (the group to open; the
// offset when the key is absent) and `memberOffset` (its first ordering).
// Only an unconstrained draw qualifies.
MathOutcome<nlohmann::json> counting_order_groups(const ResolvedChoice& node, const CountingArguments& arguments,
                                                  ComputationBudget& budget);

// The orderings of one group as an arrangement of its own: the group's
// distinct values (written as in `draw`, ascending value index), each as
// often as it occurs in `group` (sorted value indices of `draw`), ordered,
// with repetition. Its outcomes are the distinct orderings of the group.
ResolvedArrangement counting_group_arrangement(const ResolvedArrangement& draw, std::span<const std::uint64_t> group);

// A member read as a nonnegative decimal integer when it is a text, else 0.
MathOutcome<mpz_class> counting_read_decimal_argument(const std::optional<std::string>& text);

}  // namespace kelvra::core
