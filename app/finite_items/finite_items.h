#pragma once

// The road every item of a finite model takes, counting items and the
// probability items whose spaces may be counting constructions: its
// workspace (the item with its recorded context, specification, input
// values and captured context) and one operation of its engine with
// fingerprinted cursors. A family names its own records, readers and engine
// in a FiniteItemFamily; the steps and their order are the same for all.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_inputs.h"
#include "app/json/item_request.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/json/argument_codecs.h"
#include "core/probability/names.h"

namespace kelvra::app {

template <typename FamilyContext, typename Specification>
struct FiniteItemFamily {
  Result<const FamilyContext*> (*find_context)(const MathDocumentState&, const Item&);
  // The item's checked specification, which the workspace may keep.
  Result<std::shared_ptr<const Specification>> (*read_specification)(const MathDocumentState&, const Item&);
  // Input id -> its value record; fails only for a context of another
  // profile.
  Result<nlohmann::json> (*evaluate_inputs)(const MathDocumentState&, const FamilyContext&, core::ComputationBudget&);
  Result<nlohmann::json> (*load_captured_context)(const MathDocumentState&, const ItemRequest& request);
  nlohmann::json (*write_context)(const FamilyContext&);
  nlohmann::json (*write_specification)(const Specification&);
  nlohmann::json (*available_views)();
  nlohmann::json (*profile)();
  // The fingerprint of the view a request pages through, given the
  // context as write_context writes it.
  Result<std::string> (*fingerprint)(const Item&, const nlohmann::json& written_context, std::string_view operation,
                                     const ItemRequest& request);
  // The engine run on the operation's own members, read with the request;
  // `offset`, when given, stands for the request's own (its text, or none).
  core::MathOutcome<nlohmann::json> (*evaluate)(const Specification&, const nlohmann::json& values,
                                                std::string_view operation, const ItemRequest& request,
                                                const std::optional<std::optional<std::string>>& offset,
                                                core::ComputationBudget&);
  std::string_view other_view_message;  // a cursor of another view
  std::string_view limit_message;       // an answer past 256 KiB
};

// The workspace of the request's item: {capability {availableViews,
// diagnostic, status}, context, dependenciesCurrent, inputs, item, notation
// (the name as \text{...}), specification, values}. The blocking diagnostic
// is the input values' refusal (`values` is then {}), else the item's
// interpretation diagnostic. A specification that does not read gives the
// reduced state of write_unreadable_linked_item_state. The item and context
// lookups' and the captured context's refusals fail the call.
template <typename FamilyContext, typename Specification>
Result<nlohmann::json> write_finite_item_workspace(const MathDocumentState& workspace, const ItemRequest& request,
                                                   const FiniteItemFamily<FamilyContext, Specification>& family) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = family.find_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto specification = family.read_specification(workspace, **item);
  if (!specification) {
    return write_unreadable_linked_item_state(**item, family.write_context(**context), specification.error());
  }

  core::ComputationBudget budget = core::start_computation_budget();
  auto values = family.evaluate_inputs(workspace, **context, budget);
  std::optional<AppError> blocking;
  if (values) {
    blocking = (*item)->interpretation_diagnostic;
  } else {
    blocking = std::move(values.error());
    values = nlohmann::json::object();
  }
  auto inputs = family.load_captured_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));

  nlohmann::json state = nlohmann::json::object();
  state["capability"] = write_linked_item_capability(blocking, family.available_views());
  state["context"] = family.write_context(**context);
  state["dependenciesCurrent"] = workspace.document && refs_contain(**item, workspace.document->items);
  state["inputs"] = std::move(*inputs);
  state["item"] = wire_write_item_value(**item);
  state["notation"] = core::latex_text_of_name((*specification)->name);
  state["specification"] = family.write_specification(**specification);
  state["values"] = std::move(*values);
  return state;
}

// One operation on the request's item, answered as {arguments (the request
// as received), inputs (the captured context), operation, profile,
// result}; a `nextCursor` object of the result carries the view's
// fingerprint. Refusals in order: the item lookup; the item's
// interpretation diagnostic unless it is missing_dependency; the
// specification; the context; the input values' profile check; the
// requested `contextId`; "Missing operation."; the fingerprint; a `cursor`
// (null: none) without that fingerprint (`other_view_message`), its
// `offset` (null when it has none) replacing the request's; the engine's
// failures with their code and message; the budget checked once more unless
// the result is partial; the captured context; result_limit past 262,144
// bytes. `captured`, when given, is the request's captured context as
// `load_captured_context` answered it, made already by the caller.
template <typename FamilyContext, typename Specification>
Result<nlohmann::json> run_finite_item_operation(const MathDocumentState& workspace, const ItemRequest& request,
                                                 core::ComputationBudget& budget,
                                                 const FiniteItemFamily<FamilyContext, Specification>& family,
                                                 std::optional<nlohmann::json> captured = std::nullopt) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  if ((*item)->interpretation_diagnostic && !item_marked_group_removed(**item)) {
    return std::unexpected(*(*item)->interpretation_diagnostic);
  }
  auto specification = family.read_specification(workspace, **item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto context = family.find_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  auto values = family.evaluate_inputs(workspace, **context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  if (auto named = check_requested_context_id(request, (*context)->id); !named) {
    return std::unexpected(std::move(named.error()));
  }
  auto operation = require_item_operation(request);
  if (!operation) return std::unexpected(std::move(operation.error()));
  // The captured context holds the written context the fingerprint reads:
  // it is made once, here, and its refusal still comes after the engine's.
  Result<nlohmann::json> inputs =
      captured ? Result<nlohmann::json>(std::move(*captured)) : family.load_captured_context(workspace, request);
  const nlohmann::json* captured_context = nullptr;
  if (inputs && inputs->is_object()) {
    if (const auto found = inputs->find("context"); found != inputs->end()) captured_context = &*found;
  }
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
    if (!cursor || cursor->fingerprint != *fingerprint) {
      return std::unexpected(invalid_request_error(family.other_view_message));
    }
    const std::string* text = cursor->offset.get_ptr<const std::string*>();
    offset.emplace(text != nullptr ? std::optional<std::string>(*text) : std::nullopt);
  }
  auto result = family.evaluate(**specification, *values, *operation, request, offset, budget);
  if (!result) return std::unexpected(math_error_to_app_error(result.error()));
  if (const auto next = result->find("nextCursor"); next != result->end() && next->is_object()) {
    (*next)["fingerprint"] = *fingerprint;
  }
  if (!linked_result_is_partial(*result)) {
    if (auto checked = core::check_computation_budget(budget, 0); !checked) {
      return std::unexpected(math_error_to_app_error(checked.error()));
    }
  }
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  return check_response_size(write_linked_operation_answer(request, std::move(*inputs),
                                                           std::move(*operation), family.profile(), std::move(*result)),
                             family.limit_message);
}

}  // namespace kelvra::app
