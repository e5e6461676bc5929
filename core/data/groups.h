#pragma once

// The two analyses that relate two columns: the numeric summary of one
// column within each group of a categorical or boolean column, and the
// pairs of two numeric columns row by row.

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "core/data/analysis.h"
#include "core/errors.h"

namespace kelvra::core::data {

// Groups summarised by one answer (its total counts them all), and row ids
// each names.
inline constexpr std::size_t kGroupWindow = 64;
inline constexpr std::size_t kGroupRowIdLimit = 256;
// Points one pairs answer lists.
inline constexpr std::size_t kPairWindow = 256;

// "data_group_summary": arguments `groupColumnId`, `columnId`,
// `includeMissingGroup` (required boolean), `offset`; answers {counts,
// excludedMissingKeys, groups, totalGroups}, groups ordered by key text.
MathOutcome<nlohmann::json> data_group_summary(const DataAnalysisInput& input);

// "data_pairs": arguments `xColumnId`, `yColumnId`, `offset`; answers
// {counts, offset, points, xColumnId, yColumnId}.
MathOutcome<nlohmann::json> data_pairs(const DataAnalysisInput& input);

}  // namespace kelvra::core::data
