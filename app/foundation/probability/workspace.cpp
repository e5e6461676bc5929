/*
 * Reads a probability item's workspace and builds the context for a question about it. Input and
 * operation selections go to the shared linked-selection writer; a trial selection is handled here
 * by finding the saved run, computing the model's answers to that run's measurements and adding
 * both to the context. A table of argument hints for the operations stands apart from that path.
 */
#include "app/foundation/probability/workspace.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/finite_items/finite_items.h"
#include "app/foundation/probability/operations.h"
#include "app/group_links/linked_inputs.h"
#include "core/budget.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// The saved run a trial selection names: one of this item version in this
// context, finished.
Result<const nlohmann::json*> find_selected_probability_run(const MathDocumentState& workspace,
                                                            const ItemRequest& request,
                                                            const std::string& context_id,
                                                            const nlohmann::json& selection) {
  const nlohmann::json& run_id = core::json_member_or_null(selection, "runId");
  // Compared as whole JSON with the run's itemRef, so a reference that differs in any member does
  // not match.
  const nlohmann::json& item_ref = request.item_as_sent();
  for (const nlohmann::json& run : workspace.probability_runs) {
    if (core::json_member_or_null(run, "id") != run_id || core::json_member_or_null(run, "itemRef") != item_ref ||
        core::json_member_or_null(run, "contextId") != context_id) {
      continue;
    }
    const std::string* status = core::json_text_member(run, "status");
    // Reached only once ID, item and context all agree, so a pending run gets its own message and
    // is not reported as missing.
    if (status != nullptr && *status == "pending") {
      return std::unexpected(invalid_request_error("Wait for the saved terminal run."));
    }
    // Points into the workspace's list of runs and is valid only as long as that list is left
    // unchanged.
    return &run;
  }
  return std::unexpected(invalid_request_error("Choose a run from the captured model."));
}

// The model's own answer for each measurement of a run's recipe, in order:
// an event's probability, a variable's distribution (no rows).
Result<nlohmann::json> probability_model_results(const MathDocumentState& workspace, const ItemRequest& request,
                                                 const nlohmann::json& run) {
  const nlohmann::json& recipe = core::json_member_or_null(run, "recipe");
  const nlohmann::json& measurements = core::json_member_or_null(recipe, "measurements");
  nlohmann::json results = nlohmann::json::array();
  // A recipe without a list of measurements gives an empty array, not a refusal, so the run can
  // still be shown.
  if (!measurements.is_array()) return results;
  // Started once, outside the loop: all measurements draw on the same budget, so a long recipe
  // cannot multiply the time allowed.
  core::ComputationBudget budget = core::start_computation_budget();
  for (const nlohmann::json& measurement : measurements) {
    const std::string* kind = core::json_text_member(measurement, "kind");
    // The recipe's condition goes into every operation, so the model's answers are conditioned on
    // the same event as the run.
    nlohmann::json operation = {{"given", core::json_member_or_null(recipe, "given")}};
    if (kind != nullptr && *kind == "event") {
      operation["operation"] = "probability_event";
      operation["eventId"] = core::json_member_or_null(measurement, "id");
    } else {
      // Any kind other than "event", a missing one included, is treated as a variable.
      operation["operation"] = "probability_distribution";
      operation["variableId"] = core::json_member_or_null(measurement, "id");
      operation["count"] = 0;
    }
    auto answer = run_probability_operation(workspace, same_item_request(request, std::move(operation)), budget);
    // One failing measurement refuses the whole list. A shortened list would no longer line up
    // with the measurements by position.
    if (!answer) return std::unexpected(std::move(answer.error()));
    results.push_back(write_item_operation_answer(std::move(*answer)));
  }
  return results;
}

}  // namespace

Result<ProbabilityItemState> probability_item_workspace(const MathDocumentState& workspace,
                                                        const ItemRequest& request) {
  return read_finite_item_workspace(workspace, request, probability_item_family());
}

Result<nlohmann::json> probability_selection_question_context(const MathDocumentState& workspace,
                                                              const ItemRequest& request,
                                                              const std::optional<nlohmann::json>& selection) {
  auto state = probability_item_workspace(workspace, request);
  if (!state) return std::unexpected(std::move(state.error()));
  // Tells the shared writer how to treat this family: the state name to report, the selection kind
  // and member that pick an input, and the function that runs an operation again.
  const LinkedSelectionKind kind{kAcceptedProbabilityState, "input", "inputId", run_probability_operation};
  const std::string* selected_kind = selection ? core::json_text_member(*selection, "kind") : nullptr;
  if (selected_kind == nullptr || *selected_kind != "trial") {
    return write_linked_selection_context(workspace, request, *state, selection, kind);
  }

  // The workspace has to be read first, because its context ID decides which runs belong to this
  // question.
  auto run = find_selected_probability_run(workspace, request, state->context.id, *selection);
  if (!run) return std::unexpected(std::move(run.error()));
  auto model_results = probability_model_results(workspace, request, **run);
  if (!model_results) return std::unexpected(std::move(model_results.error()));
  // The selection is withheld here: the shared writer would take "trial" for an operation to run
  // again. It writes the plain context, and the three trial members are added afterwards.
  auto question = write_linked_selection_context(workspace, request, *state, std::nullopt, kind);
  if (!question) return question;
  (*question)["modelResults"] = std::move(*model_results);
  (*question)["selectedRun"] = **run;
  (*question)["selection"] = *selection;
  return question;
}

nlohmann::json probability_operation_argument_hints(std::string_view operation) {
  if (operation == "probability_law") {
    // These ranges are words for the reader of the hints; nothing in this function enforces them.
    return {{"offset", "canonical rank"}, {"count", "0..256"}, {"given", "optional event ID or typed expression"}};
  }
  if (operation == "probability_tree") {
    return {{"path", "primitive path"}, {"prefix", "member array"}, {"given", "optional event"}};
  }
  if (operation == "probability_event") return {{"eventId", "captured event ID"}, {"given", "optional event"}};
  if (operation == "probability_relation") {
    return {{"left", "event ID"}, {"right", "event ID"}, {"given", "optional event"}};
  }
  if (operation == "probability_distribution") {
    return {{"variableId", "captured variable ID"}, {"given", "optional event"}};
  }
  if (operation == "probability_order_groups") {
    return {{"offset", "group rank"}, {"count", "0..64"}, {"given", "optional event"}};
  }
  return {{"claim", "typed probability, independence, expectation or variance claim"}};
}

}  // namespace kelvra::app
