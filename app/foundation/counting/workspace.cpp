#include "app/foundation/counting/workspace.h"

#include <utility>

#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/counting/item.h"
#include "app/foundation/counting/operations.h"
#include "app/foundation/counting/parameters.h"
#include "app/foundation/glue.h"
#include "app/foundation/request_readers.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/counting/specification_json.h"
#include "core/probability/names.h"

namespace kelvra::app {

namespace {

// The views the counting workspace opens on a readable item, in tab order.
nlohmann::json counting_available_views() {
  return nlohmann::json::array({"model", "outcomes", "reasoning", "working", "connections"});
}

}  // namespace

Result<nlohmann::json> counting_item_workspace(const MathDocumentState& workspace, const nlohmann::json& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_item_counting_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = read_counting_item_specification(**item);
  if (!specification) {
    return write_unreadable_linked_item_state(**item, wire_write_counting_context_value(**context),
                                              specification.error());
  }

  core::ComputationBudget budget = core::start_computation_budget();
  auto values = evaluate_counting_inputs(workspace, **context, budget);
  std::optional<AppError> blocking;
  if (values) {
    blocking = (*item)->interpretation_diagnostic;
  } else {
    blocking = std::move(values.error());
    values = nlohmann::json::object();
  }
  auto inputs = load_counting_item_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));

  nlohmann::json state = nlohmann::json::object();
  state["capability"] = write_linked_item_capability(blocking, counting_available_views());
  state["context"] = wire_write_counting_context_value(**context);
  state["dependenciesCurrent"] = workspace.document && refs_contain(**item, workspace.document->items);
  state["inputs"] = std::move(*inputs);
  state["item"] = wire_write_item_value(**item);
  state["notation"] = core::latex_text_of_name(specification->name);
  state["specification"] = core::wire_write_counting_specification_value(*specification);
  state["values"] = std::move(*values);
  return state;
}

Result<nlohmann::json> counting_selection_question_context(const MathDocumentState& workspace,
                                                           const nlohmann::json& request,
                                                           const std::optional<nlohmann::json>& selection) {
  auto state = counting_item_workspace(workspace, request);
  if (!state) return state;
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
  return {{"claim", "count, membership or outcomeList claim with captured IDs"}};
}

}  // namespace kelvra::app
