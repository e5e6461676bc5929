/*
 * Turns a stored sequence item into input for the sequences engine and wraps the result with a
 * record of what it was computed from. run_sequence_operation drives the other functions: item,
 * definition, context, parameter values, engine, snapshot. Each step hands back a Result and the
 * first refusal ends the run, so the order of the steps decides which error the caller sees. The
 * workspace is read and not changed, while one mutable budget passes through the group evaluation
 * and the engine and is consulted again before the snapshot.
 */
#include "app/foundation/sequences/sequence_items.h"

#include <optional>
#include <utility>
#include <variant>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_inputs.h"
#include "app/group_links/scalar_bindings.h"
#include "app/identity/sequences.h"
#include "app/json/command_arguments.h"
#include "core/json/member.h"
#include "core/sequences/sequence_claims.h"
#include "core/sequences/sequence_operations.h"
#include "core/sequences/sequence_validation.h"
#include "core/wire/sequences_json.h"

namespace kelvra::app {

nlohmann::json sequence_family_value() { return {{"id", kSequenceFamilyId}, {"version", 1}}; }

// Both the test for a context's stored profile and the stamp on the inputs snapshot, so a change
// here also changes which stored contexts still compute.
nlohmann::json sequence_profile_value() { return {{"id", kRationalSequencesProfileId}, {"version", 1}}; }

Result<core::SequenceSpecification> read_sequence_item_specification(const Item& item) {
  if (!item.meaning) return std::unexpected(invalid_request_error("Review the sequence's meaning."));
  // A missing family reads as null and fails here like a wrong one. Strictness matters for
  // numbers: a stored version of 1.0 is not the integer 1.
  if (!core::json_strictly_equal(core::json_member_or_null(*item.meaning, "family"), sequence_family_value())) {
    return std::unexpected(new_app_error("family_unavailable", "This sequence needs a compatible family reader."));
  }
  auto specification = core::wire_read_sequence_specification_value(core::json_member_or_null(*item.meaning, "payload"));
  if (!specification) return std::unexpected(invalid_data_error());
  if (auto valid = core::sequences_validate_definition(*specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  return std::move(*specification);
}

// The pointer leads into workspace.sequence_contexts, so it must not be used after that vector
// changes or the workspace is gone.
Result<const SequenceContext*> find_sequence_item_context(const MathDocumentState& workspace, const Item& item) {
  if (item.context_version_id) {
    for (const SequenceContext& context : workspace.sequence_contexts) {
      if (context.id == *item.context_version_id && context.notebook_id == item.notebook_id &&
          context.scope_id == item.scope_id) {
        return &context;
      }
    }
  }
  return std::unexpected(invalid_request_error("This sequence's recorded context is unavailable."));
}

Result<core::ParameterValues> resolve_sequence_parameter_values(const MathDocumentState& workspace,
                                                                const SequenceContext& context,
                                                                core::ComputationBudget& budget) {
  if (!core::json_strictly_equal(context.profile, sequence_profile_value())) {
    return std::unexpected(new_app_error("profile_unavailable", "This sequence needs a compatible execution profile."));
  }
  std::optional<core::FunctionBindings> group;
  // The group is evaluated whenever the context links one, even if every parameter is typed, so a
  // group that cannot be resolved refuses the whole call.
  if (context.scalar_scope) {
    auto resolved = resolve_scalar_binding(workspace, *context.scalar_scope, budget);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    group = std::move(*resolved);
  }
  core::ParameterValues values;
  for (const SequenceParameter& parameter : context.parameters) {
    if (!parameter.binding) continue;
    if (const auto* local = std::get_if<binding::ExactLocal>(&*parameter.binding)) {
      // A typed parameter is always stored with its value; one without is
      // left for the engine to report where the definition needs it.
      if (local->value) values.insert_or_assign(parameter.symbol_id, *local->value);
      continue;
    }
    // std::get throws on any other alternative, so a new kind of binding must be handled above
    // this line.
    const auto& scalar = std::get<binding::Scalar>(*parameter.binding);
    if (!group) continue;
    const auto entry = group->find(scalar.symbol_id);
    if (entry == group->end()) continue;
    // A letter missing from the group was skipped above, but one that is present without being
    // rational stops the call. The message names the sequence's parameter, not the letter it is
    // bound to.
    const auto* rational = std::get_if<core::function_expr::Rational>(&entry->second.variant());
    if (rational == nullptr) {
      return std::unexpected(new_app_error_with_message(
          "exact_value_required", parameter.name + " needs an exact rational value for sequence calculation."));
    }
    // Stored under the parameter's own id: k bound to a letter worth -7 gives k = -7. A later
    // duplicate that gets no value leaves the earlier one standing.
    values.insert_or_assign(parameter.symbol_id, rational->value);
  }
  return values;
}

// Needs neither the definition nor the parameter values, so a snapshot can be taken of an item
// whose values were refused.
Result<nlohmann::json> load_sequence_item_context(const MathDocumentState& workspace, const ItemRequest& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_sequence_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  return write_linked_inputs_snapshot(workspace, **item, wire_write_sequence_context_value(**context),
                                      (*context)->scalar_scope, sequence_profile_value());
}

Result<ItemOperationAnswer> run_sequence_operation(const MathDocumentState& workspace, const ItemRequest& request,
                                                   core::ComputationBudget& budget) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  if ((*item)->interpretation_diagnostic) return std::unexpected(*(*item)->interpretation_diagnostic);
  auto specification = read_sequence_item_specification(**item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto context = find_sequence_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto values = resolve_sequence_parameter_values(workspace, **context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // Read after the values, so a request without an operation on an item with a measured letter
  // reports exact_value_required first.
  auto operation = require_item_operation(request);
  if (!operation) return std::unexpected(std::move(operation.error()));
  auto result =
      *operation == kCheckSequenceFormulaOperation
          ? core::sequences_check_formula(*specification, *values, request.sequence_arguments, budget)
          : core::sequences_evaluate_operation(*specification, *values, *operation, request.sequence_arguments,
                                               budget);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  // A finished result is still dropped if the budget refuses here, for instance after a
  // cancellation.
  if (auto checked = core::check_computation_budget(budget, 0); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  auto inputs = load_sequence_item_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  // The limit covers the whole answer, so the request and the snapshot of a linked group take up
  // room beside the result.
  return check_operation_answer_size(ItemOperationAnswer{.request = request,
                                                         .inputs = {.value = std::move(*inputs), .text = {}},
                                                         .operation = std::move(*operation),
                                                         .profile_id = kRationalSequencesProfileId,
                                                         .result = std::move(*result)},
                                     kSequenceResultLimitMessage);
}

}  // namespace kelvra::app
