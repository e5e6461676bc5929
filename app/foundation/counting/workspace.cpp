/*
 * Binds the shared finite-item readers to the counting family. The question context is built on
 * the same workspace read that shows the item, so both start from one reading of its values. The
 * argument hints stand apart and read no document.
 */
#include "app/foundation/counting/workspace.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/finite_items/finite_items.h"
#include "app/foundation/counting/operations.h"
#include "app/group_links/linked_inputs.h"

namespace kelvra::app {

Result<CountingItemState> counting_item_workspace(const MathDocumentState& workspace, const ItemRequest& request) {
  return read_finite_item_workspace(workspace, request, counting_item_family());
}

Result<nlohmann::json> counting_selection_question_context(const MathDocumentState& workspace,
                                                           const ItemRequest& request,
                                                           const std::optional<nlohmann::json>& selection) {
  auto state = counting_item_workspace(workspace, request);
  if (!state) return std::unexpected(std::move(state.error()));
  // The braces hold what is particular to counting: the state name, the selection kind and id key
  // that pick a parameter value, and the function that re-runs a selected operation.
  return write_linked_selection_context(workspace, request, *state, selection,
                                        {kAcceptedCountingState, "parameter", "parameterId", run_counting_operation});
}

nlohmann::json counting_operation_argument_hints(std::string_view operation) {
  if (operation == "counting_tree") {
    return {{"nodeId", "primitive ID"},
            {"prefix", "canonical member array"},
            {"offset", "child index"},
            {"count", "0..64"}};
  }
  if (operation == "counting_count") return {{"nodeId", "optional captured constructor ID"}};
  if (operation == "counting_outcomes") {
    return {{"nodeId", "constructor ID"}, {"offset", "canonical decimal rank"}, {"count", "0..256"}};
  }
  if (operation == "counting_order_groups") {
    return {{"nodeId", "unconstrained draw ID"},
            {"offset", "group rank"},
            {"count", "0..64"},
            {"groupRank", "selected group"},
            {"memberOffset", "assignment rank"}};
  }
  // Reached by whatever name was not matched above, the empty one included, so a misspelt
  // operation gets the claim hint and no error.
  return {{"claim", "count, membership or outcomeList claim with captured IDs"}};
}

}  // namespace kelvra::app
