#pragma once

// The keys of a review row or a proposal, in sorted order: what a test
// compares when only the row's shape is in question.

#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::app::testing {

std::set<std::string> review_row_keys(const nlohmann::json& row);

}  // namespace kelvra::app::testing
