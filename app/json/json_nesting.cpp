/*
 * Walks a JSON value's containers from a work list and refuses the value at the first one nested
 * too deep.
 */
#include "app/json/json_nesting.h"

#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/parse.h"

namespace kelvra::app {

Result<void> require_json_nesting_limit(const nlohmann::json& value, std::size_t outer_depth) {
  // Iterative, so the check itself never recurses into what it refuses.
  std::vector<std::pair<const nlohmann::json*, std::size_t>> pending{{&value, outer_depth}};
  while (!pending.empty()) {
    // A copy, since pop_back destroys the element.
    auto [node, depth] = pending.back();
    pending.pop_back();
    if (!node->is_structured()) continue;
    // The root container is level outer_depth + 1, so from 0 exactly kJsonMaxDepth nested arrays
    // pass; scalars add no level.
    if (depth + 1 > core::kJsonMaxDepth) return std::unexpected(invalid_data_error());
    for (const nlohmann::json& child : *node) pending.emplace_back(&child, depth + 1);
  }
  return {};
}

}  // namespace kelvra::app
