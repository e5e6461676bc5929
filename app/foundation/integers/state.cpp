#include "app/foundation/integers/state.h"

#include <string>
#include <utility>

#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/glue.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/request_readers.h"
#include "app/json/errors_json.h"
#include "app/json/integers_json.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/json/json_pointer.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The views the integer workspace opens on a readable item, in tab order.
nlohmann::json integer_available_views() {
  return nlohmann::json::array({"numbers", "factors", "euclid", "remainders", "working", "connections"});
}

// The value entry of one input, copied from the state's values.
Result<nlohmann::json> select_integer_input(const nlohmann::json& state, const nlohmann::json& selection) {
  const std::string* input_id = core::json_text_member(selection, "inputId");
  if (input_id == nullptr) return std::unexpected(invalid_request_error("Choose an input."));
  const nlohmann::json* entry = core::json_member(core::json_member_or_null(state, "values"), *input_id);
  if (entry == nullptr) return std::unexpected(invalid_request_error("Choose an input of this item."));
  return *entry;
}

// {operationResult, selectedResult} of an operation selection, run again on
// the request's item.
Result<nlohmann::json> select_integer_operation_value(const MathDocumentState& workspace,
                                                      const nlohmann::json& request, const nlohmann::json& selection) {
  const nlohmann::json& arguments = core::json_member_or_null(selection, "arguments");
  if (!arguments.is_object()) return std::unexpected(invalid_request_error("Supply the selected operation arguments."));
  for (const char* target : {"item", "notebookId", "profile", "contextId"}) {
    if (arguments.contains(target)) {
      return std::unexpected(invalid_request_error("A selection cannot replace its captured target."));
    }
  }
  nlohmann::json operation = arguments;
  operation["item"] = core::json_member_or_null(request, "item");
  core::ComputationBudget budget = core::start_computation_budget();
  auto answer = run_integer_operation(workspace, operation, budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  const std::string* path = core::json_text_member(selection, "resultPath");
  if (path != nullptr && path->size() > kSelectedResultPathMaxBytes) {
    return std::unexpected(invalid_request_error("The selected result path is too long."));
  }
  nlohmann::json& result = (*answer)["result"];
  const nlohmann::json* found = core::json_pointer_find(result, path != nullptr ? *path : std::string());
  if (found == nullptr) return std::unexpected(invalid_request_error("Choose a value within the selected result."));
  nlohmann::json selected = *found;
  return core::json_object_of("operationResult", std::move(result), "selectedResult", std::move(selected));
}

}  // namespace

Result<nlohmann::json> read_integer_item_state(const MathDocumentState& workspace, const nlohmann::json& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_integer_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = read_integer_item_specification(**item);
  if (!specification) {
    return write_unreadable_linked_item_state(**item, wire_write_integer_context_value(**context),
                                              specification.error());
  }

  core::ComputationBudget budget = core::start_computation_budget();
  auto values = resolve_integer_input_values(workspace, **context, budget);
  std::optional<AppError> blocking;
  if (values) {
    blocking = (*item)->interpretation_diagnostic;
  } else {
    blocking = std::move(values.error());
    values = IntegerInputValues();
  }
  auto inputs = load_integer_item_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));

  nlohmann::json state = nlohmann::json::object();
  state["capability"] = write_linked_item_capability(blocking, integer_available_views());
  state["context"] = wire_write_integer_context_value(**context);
  state["dependenciesCurrent"] = workspace.document && refs_contain(**item, workspace.document->items);
  state["inputs"] = std::move(*inputs);
  state["item"] = wire_write_item_value(**item);
  state["notation"] = integer_inputs_latex(*specification, **context);
  state["specification"] = wire_write_integer_specification_value(*specification);
  state["values"] = nlohmann::json(*values);
  return state;
}

Result<nlohmann::json> read_integer_selection_context(const MathDocumentState& workspace, const nlohmann::json& request,
                                                      const std::optional<nlohmann::json>& selection) {
  auto state = read_integer_item_state(workspace, request);
  if (!state) return state;
  nlohmann::json answer = nlohmann::json::object();
  answer["interpretationState"] = kAcceptedIntegersState;
  for (const char* key : {"inputs", "notation", "specification", "values"}) {
    answer[key] = core::json_member_or_null(*state, key);
  }
  if (!selection) return answer;

  const std::string* kind = core::json_text_member(*selection, "kind");
  if (kind != nullptr && *kind == "input") {
    auto selected = select_integer_input(*state, *selection);
    if (!selected) return std::unexpected(std::move(selected.error()));
    answer["selectedResult"] = std::move(*selected);
  } else {
    auto selected = select_integer_operation_value(workspace, request, *selection);
    if (!selected) return std::unexpected(std::move(selected.error()));
    answer["operationResult"] = std::move((*selected)["operationResult"]);
    answer["selectedResult"] = std::move((*selected)["selectedResult"]);
  }
  answer["selection"] = *selection;
  return answer;
}

}  // namespace kelvra::app
