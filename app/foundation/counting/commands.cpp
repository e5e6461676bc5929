#include "app/foundation/counting/commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/foundation/connected/linked_commands.h"
#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/counting/item.h"
#include "app/foundation/counting/operations.h"
#include "app/foundation/counting/review.h"
#include "app/foundation/counting/sources.h"
#include "app/foundation/geometry/request_inputs.h"
#include "app/foundation/glue.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/store/ids.h"
#include "app/store/limits.h"
#include "core/budget.h"
#include "core/counting/specification_json.h"
#include "core/json/member.h"
#include "core/probability/names.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The title a group branch gets when the payload's `title` is no text.
constexpr std::string_view kDefaultCountingBranchTitle = "Counting branch";

// A command's change as it is built, and the working document it edits;
// the working document becomes the change's document at the end.
struct CountingDocumentEdit {
  MathDocumentChange change;
  Document document;
};

// Confirmation flags count only as the JSON value true.
bool counting_confirmed(const json& payload, std::string_view key) {
  const json& flag = core::json_member_or_null(payload, key);
  return flag.is_boolean() && flag.get<bool>();
}

Result<void> accept_counting(const MathDocumentState& state, const json& payload, CountingDocumentEdit& edit) {
  if (!counting_confirmed(payload, "mappingConfirmed")) {
    return std::unexpected(invalid_request_error("Confirm the names, counting values and bindings."));
  }
  auto review = review_counting_item(state, payload);
  if (!review) return std::unexpected(std::move(review.error()));
  if (core::counting_spec_repeats_label(review->specification) &&
      !counting_confirmed(payload, "distinctLabelsConfirmed")) {
    return std::unexpected(invalid_request_error("Confirm that equal labels represent distinct identities."));
  }
  const Item* replaced = nullptr;
  if (const json& replace = core::json_member_or_null(payload, "replaceItem"); !replace.is_null()) {
    auto found = find_document_item(state, json{{"item", replace}});
    if (!found) return std::unexpected(std::move(found.error()));
    replaced = *found;
  }
  auto sources = collect_counting_item_sources(state, payload, replaced, edit.change);
  if (!sources) return std::unexpected(std::move(sources.error()));
  // With the values role the reading vouches for the typed values, not for
  // the item.
  const std::string* role = core::json_text_member(payload, "sourceRole");
  const bool vouches_for_values = role != nullptr && *role == "values";
  if (vouches_for_values) {
    for (CountingInputBinding& bound : review->context.bindings) {
      if (std::holds_alternative<binding::Local>(bound.binding) && !bound.copied_from) bound.sources = *sources;
    }
  }
  edit.change.accepted_source_lists.push_back(*sources);

  Item item;
  item.id = new_uuid_text();
  item.notebook_id = state.notebook_id;
  item.item_id = replaced != nullptr ? replaced->item_id : new_uuid_text();
  if (replaced != nullptr) item.parent_version_id = replaced->id;
  item.authored_text = !review->authored_text.empty() ? review->authored_text : review->specification.name;
  // A copied value's origin is its binding's record; the collected sources
  // are then none unless a replaced version brought its own.
  if (!vouches_for_values) item.sources = std::move(*sources);
  item.scope_id = review->context.scope_id;
  item.meaning = core::json_object_of("family", counting_family_value(), "payload",
                                      core::wire_write_counting_specification_value(review->specification));
  item.context_version_id = review->context.id;

  std::vector<ItemRef>& listed = edit.document.items;
  if (replaced != nullptr) std::erase_if(listed, [&](const ItemRef& ref) { return ref.item_id == replaced->item_id; });
  if (listed.size() >= kDocumentItemsMax) {
    return std::unexpected(invalid_request_error("Keep at most 100 active mathematical items."));
  }
  listed.push_back(item_ref_of_version(item));
  edit.change.selected_item_id = item.item_id;
  edit.change.items.push_back(std::move(item));
  edit.change.counting_contexts.push_back(std::move(review->context));
  return {};
}

Result<void> set_counting_parameters(const MathDocumentState& state, const json& payload,
                                     CountingDocumentEdit& edit) {
  return give_linked_local_values(
      state, payload, find_item_counting_context, &CountingInputBinding::parameter_id, read_counting_value_text,
      LocalValuesWording{"parameters", "Use the current Counting item and its captured inputs.",
                         "Supply explicit local counting values."},
      edit.document, edit.change, edit.change.counting_contexts);
}

Result<void> branch_counting(const MathDocumentState& state, const json& payload, CountingDocumentEdit& edit) {
  return branch_linked_item(state, payload, find_item_counting_context, "Branch the current Counting item.",
                            kDefaultCountingBranchTitle, edit.document, edit.change,
                            &MathDocumentChange::counting_contexts);
}

Result<void> append_counting_working_step(const MathDocumentState& state, const json& payload,
                                          CountingDocumentEdit& edit) {
  if (edit.document.working_step_ids.size() >= kDocumentWorkingStepsMax) {
    return std::unexpected(invalid_request_error("Keep at most 100 active Working steps."));
  }
  auto found = find_document_item(state, payload);
  if (!found) return std::unexpected(std::move(found.error()));
  core::ComputationBudget budget = core::start_computation_budget();
  auto answered = run_counting_operation(state, payload, budget);
  if (!answered) return std::unexpected(std::move(answered.error()));
  // The evidence is measured as the store will write it, stamped with its time.
  LinkedResultEvidence kept = linked_result_evidence(std::move(*answered), state.notebook_id);
  if (auto measured = check_response_size(std::move(kept.stamped), kCountingResultLimitMessage); !measured) {
    return std::unexpected(std::move(measured.error()));
  }
  json evidence = std::move(kept.evidence);
  auto context = find_item_counting_context(state, **found);
  if (!context) return std::unexpected(std::move(context.error()));

  Step step = linked_result_step(payload, **found, (*context)->id, evidence, "countingResult");
  step.counting = core::json_object_of("arguments", payload, "inputs", core::json_member_or_null(evidence, "inputs"));
  edit.document.working_step_ids.push_back(step.id);
  edit.change.steps.push_back(std::move(step));
  edit.change.evidence.push_back(std::move(evidence));
  return {};
}

}  // namespace

Result<MathDocumentChange> apply_counting_command(std::string_view name, const json& args,
                                                  const MathDocumentState& state) {
  const json& payload = core::json_member_or_null(args, "payload");
  const json current = state.document ? json(state.document->id) : json(nullptr);
  if (core::json_member_or_null(payload, "baseDocumentId") != current) {
    return std::unexpected(new_app_error("stale_document", "Review the current document before applying this change."));
  }
  CountingDocumentEdit edit;
  auto document = ensure_math_document(state, edit.change);
  if (!document) return std::unexpected(std::move(document.error()));
  edit.document = std::move(*document);
  edit.document.id = new_uuid_text();
  edit.document.parent_id = state.document ? std::optional<std::string>(state.document->id) : std::nullopt;

  Result<void> applied;
  if (name == "accept_counting") {
    applied = accept_counting(state, payload, edit);
  } else if (name == "set_counting_parameters") {
    applied = set_counting_parameters(state, payload, edit);
  } else if (name == "branch_counting") {
    applied = branch_counting(state, payload, edit);
  } else if (name == "append_working_step") {
    applied = append_counting_working_step(state, payload, edit);
  } else {
    return std::unexpected(invalid_request_error("Unknown counting edit."));
  }
  if (!applied) return std::unexpected(std::move(applied.error()));
  if (state.document) edit.change.base_document_id = state.document->id;
  edit.change.document = std::move(edit.document);
  return std::move(edit.change);
}

}  // namespace kelvra::app
