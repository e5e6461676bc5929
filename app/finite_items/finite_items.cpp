/*
 * Carries out the two tasks shared by the finite families: reading an item's workspace and running
 * one engine operation on it. Both look up the item first and then call the family's function
 * pointers for context, specification and values. Reading keeps going where it can and reports a
 * failed specification or input as a blocking diagnostic, whereas an operation stops at the first
 * refusal. The operation also derives a fingerprint that binds page cursors to the view they came
 * from. The order of the steps decides which refusal a caller sees.
 */
#include "app/finite_items/finite_items.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_inputs.h"
#include "app/json/counting_json.h"
#include "app/json/math_document_json.h"
#include "app/json/probability_context_json.h"
#include "core/counting/specification.h"
#include "core/json/argument_codecs.h"
#include "core/probability/names.h"
#include "core/probability/specification.h"
#include "core/probability/values.h"

namespace kelvra::app {

template <typename FamilyContext, typename Specification, typename Values>
Result<LinkedItemState<FamilyContext, Specification, core::JsonBox>> read_finite_item_workspace(
    const MathDocumentState& workspace, const ItemRequest& request,
    const FiniteItemFamily<FamilyContext, Specification, Values>& family) {
  using State = LinkedItemState<FamilyContext, Specification, core::JsonBox>;
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = family.find_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = family.read_specification(workspace, **item);
  // An unreadable specification still gives a state, so the item can be shown with its authored
  // text. This returns before inputs are evaluated or the captured context is loaded, so neither
  // can fail the call on this path.
  if (!specification) {
    State unreadable;
    unreadable.capability = unreadable_item_capability(std::move(specification.error()));
    unreadable.context = **context;
    unreadable.item = **item;
    unreadable.notation = (*item)->authored_text;
    return unreadable;
  }

  // The budget is started here and serves only the evaluation of the inputs; the operation below
  // spends its caller's budget instead.
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = family.evaluate_inputs(workspace, **context, budget);
  std::optional<AppError> blocking;
  if (values) {
    // May be empty, in which case nothing blocks the item.
    blocking = (*item)->interpretation_diagnostic;
  } else {
    blocking = std::move(values.error());
    // The failed result is replaced by an empty object, because values is dereferenced below
    // whether or not the evaluation succeeded.
    values = nlohmann::json::object();
  }
  auto inputs = family.load_captured_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));

  // Context, item and specification are copied into the state. Without a current document,
  // dependencies_current is false and the items are not looked at.
  return State{.capability = readable_item_capability(std::move(blocking), family.available_views()),
               .context = **context,
               .dependencies_current = workspace.document && refs_contain(**item, workspace.document->items),
               .inputs = InvestigationInputs{.value = std::move(*inputs), .text = {}},
               .item = **item,
               .notation = core::latex_text_of_name((*specification)->name),
               .specification = **specification,
               .values = core::JsonBox(std::move(*values))};
}

template <typename FamilyContext, typename Specification, typename Values>
Result<ItemOperationAnswer> run_finite_item_operation(
    const MathDocumentState& workspace, const ItemRequest& request, core::ComputationBudget& budget,
    const FiniteItemFamily<FamilyContext, Specification, Values>& family, std::optional<InvestigationInputs> captured) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  // An item marked for its removed group goes on. In the counting family its linked parameters
  // then become missing-value records, while typed ones keep their values.
  if ((*item)->interpretation_diagnostic && !item_marked_group_removed(**item)) {
    return std::unexpected(*(*item)->interpretation_diagnostic);
  }
  auto specification = family.read_specification(workspace, **item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto context = family.find_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto values = family.evaluate_input_values(workspace, **context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // Checked only after the values, so a foreign profile is reported ahead of a context id that
  // does not match.
  if (auto named = check_requested_context_id(request, (*context)->id); !named) {
    return std::unexpected(std::move(named.error()));
  }
  auto operation = require_item_operation(request);
  if (!operation) return std::unexpected(std::move(operation.error()));
  // The captured context holds the written context the fingerprint reads:
  // it is made once, here, and its refusal still comes after the engine's.
  Result<InvestigationInputs> inputs = std::unexpected(invalid_data_error());
  // Each branch assigns inputs, so the placeholder error above never reaches the caller. A failed
  // load is kept here and not returned yet.
  if (captured) {
    inputs = std::move(*captured);
  } else if (auto loaded = family.load_captured_context(workspace, request)) {
    inputs = InvestigationInputs{.value = std::move(*loaded), .text = {}};
  } else {
    inputs = std::unexpected(std::move(loaded.error()));
  }
  // Read through the box's const side: inputs shared with those kept for
  // the connection are not copied.
  const nlohmann::json* captured_context = nullptr;
  if (inputs && std::as_const(inputs->value)->is_object()) {
    const nlohmann::json& value = *std::as_const(inputs->value);
    if (const auto found = value.find("context"); found != value.end()) captured_context = &*found;
  }
  // Written only when the captured context offers none. This lets the fingerprint and the engine
  // run even after a failed load, so their refusals can come first.
  const nlohmann::json written_fallback =
      captured_context == nullptr ? family.write_context(**context) : nlohmann::json();
  auto fingerprint = family.fingerprint(**item, captured_context == nullptr ? written_fallback : *captured_context,
                                        *operation, request);
  if (!fingerprint) return std::unexpected(std::move(fingerprint.error()));

  // The engine reads the operation's own members read with the request, a
  // cursor's offset in place of the request's.
  std::optional<std::optional<std::string>> offset;
  if (core::json_given_not_null(request.cursor)) {
    const std::optional<PageCursor>& cursor = request.cursor->value;
    // A cursor that was given but did not read has no value and is refused like one from another
    // view.
    if (!cursor || cursor->fingerprint != *fingerprint) {
      return std::unexpected(invalid_request_error(family.other_view_message));
    }
    // get_ptr gives null for a value that is not a string, so an offset of "20" is passed on as
    // text and a numeric 20 counts as none.
    const std::string* text = cursor->offset->get_ptr<const std::string*>();
    offset.emplace(text != nullptr ? std::optional<std::string>(*text) : std::nullopt);
  }
  auto result = family.evaluate(**specification, *values, *operation, request, offset, budget);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  // Stamps the cursor with this view's fingerprint, which the check above compares when the cursor
  // comes back. A result without a next page has no object here and is left as it is.
  if (const auto next = result->find("nextCursor"); next != result->end() && next->is_object()) {
    (*next)["fingerprint"] = *fingerprint;
  }
  // A complete result is still refused if the budget has run out by now; a partial one is returned
  // without this check.
  if (!linked_result_is_partial(*result)) {
    if (auto checked = core::check_computation_budget(budget, 0); !checked) {
      return std::unexpected(math_error_to_app_error(checked.error()));
    }
  }
  // The load's refusal, held back since before the fingerprint. It must be returned before inputs
  // is dereferenced below.
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  // The check receives the whole record, so the captured inputs are part of what it measures along
  // with the result.
  return check_operation_answer_size(ItemOperationAnswer{.request = request,
                                                         .inputs = std::move(*inputs),
                                                         .operation = std::move(*operation),
                                                         .profile_id = family.profile_id,
                                                         .result = std::move(*result)},
                                     family.limit_message);
}

// The two families of finite items.
template Result<CountingItemState> read_finite_item_workspace(
    const MathDocumentState&, const ItemRequest&,
    const FiniteItemFamily<CountingContext, core::CountingSpecification>&);
// The probability engine takes its values as ProbabilityInputs, so the third argument is named
// here; counting uses the default JSON. The template bodies are in this file, so a further family
// needs its own pair of instantiations here to link.
template Result<ProbabilityItemState> read_finite_item_workspace(
    const MathDocumentState&, const ItemRequest&,
    const FiniteItemFamily<ProbabilityContext, core::ProbabilitySpecification, core::ProbabilityInputs>&);
template Result<ItemOperationAnswer> run_finite_item_operation(
    const MathDocumentState&, const ItemRequest&, core::ComputationBudget&,
    const FiniteItemFamily<CountingContext, core::CountingSpecification>&, std::optional<InvestigationInputs>);
template Result<ItemOperationAnswer> run_finite_item_operation(
    const MathDocumentState&, const ItemRequest&, core::ComputationBudget&,
    const FiniteItemFamily<ProbabilityContext, core::ProbabilitySpecification, core::ProbabilityInputs>&,
    std::optional<InvestigationInputs>);

}  // namespace kelvra::app
