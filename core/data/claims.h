#pragma once

// A student's claim about one number an analysis gives: the claimed
// analysis runs through the entry on the same rows and budget, a JSON
// pointer picks the number out of its answer, and the number is compared
// exactly with the proposed one.

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "core/data/analysis.h"
#include "core/errors.h"

namespace kelvra::core::data {

// Longest pointer a claim may give, in bytes.
inline constexpr std::size_t kClaimPathByteLimit = 512;

// "check_data_claim": the argument `claim` {operation, arguments, path,
// value, relation}; answers {actual, evidence, proposed, relation, status}
// with status "checked" or "refuted".
MathOutcome<nlohmann::json> data_check_claim(const DataAnalysisInput& input);

}  // namespace kelvra::core::data
