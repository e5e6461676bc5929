#pragma once

// The road every item of a finite model takes, counting items and the
// probability items whose spaces may be counting constructions: its
// workspace (the item with its recorded context, specification, input
// values and captured context) and one operation of its engine with
// fingerprinted cursors. A family names its own records, readers and engine
// in a FiniteItemFamily; the steps and their order are the same for all.
// The steps are compiled once, in finite_items.cpp, for the counting and
// probability families.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_operation_answer.h"
#include "app/json/item_request.h"
#include "app/json/linked_item_state.h"
#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::app {

// `Values` is the form in which the engine takes the item's input values.
template <typename FamilyContext, typename Specification, typename Values = nlohmann::json>
struct FiniteItemFamily {
  Result<const FamilyContext*> (*find_context)(const MathDocumentState&, const Item&);
  // The item's checked specification, which the workspace may keep.
  Result<std::shared_ptr<const Specification>> (*read_specification)(const MathDocumentState&, const Item&);
  // Input id -> its value record; fails only for a context of another
  // profile.
  Result<nlohmann::json> (*evaluate_inputs)(const MathDocumentState&, const FamilyContext&, core::ComputationBudget&);
  // The same values as the engine takes them, made once for an operation.
  Result<Values> (*evaluate_input_values)(const MathDocumentState&, const FamilyContext&, core::ComputationBudget&);
  Result<nlohmann::json> (*load_captured_context)(const MathDocumentState&, const ItemRequest& request);
  nlohmann::json (*write_context)(const FamilyContext&);
  // The views the workspace opens on a readable item, in tab order.
  std::vector<std::string> (*available_views)();
  // The family's profile id, which an operation's answer names.
  std::string_view profile_id;
  // The fingerprint of the view a request pages through, given the
  // context as write_context writes it.
  Result<std::string> (*fingerprint)(const Item&, const nlohmann::json& written_context, std::string_view operation,
                                     const ItemRequest& request);
  // The engine run on the operation's own members, read with the request;
  // `offset`, when given, stands for the request's own (its text, or none).
  core::MathOutcome<nlohmann::json> (*evaluate)(const Specification&, const Values& values,
                                                std::string_view operation, const ItemRequest& request,
                                                const std::optional<std::optional<std::string>>& offset,
                                                core::ComputationBudget&);
  std::string_view other_view_message;  // a cursor of another view
  std::string_view limit_message;       // an answer past 256 KiB
};

// The workspace of the request's item: its capability, context, whether
// the current document lists it, captured inputs, the item, its notation
// (the name as \text{...}), specification and values. The blocking
// diagnostic is the input values' refusal (the values are then {}), else the
// item's interpretation diagnostic. A specification that does not read
// gives the reduced state: its failure blocks it, and the notation is the
// authored text. The item and context lookups' and the captured context's
// refusals fail the call.
template <typename FamilyContext, typename Specification, typename Values>
Result<LinkedItemState<FamilyContext, Specification, core::JsonBox>> read_finite_item_workspace(
    const MathDocumentState& workspace, const ItemRequest& request,
    const FiniteItemFamily<FamilyContext, Specification, Values>& family);


// One operation on the request's item, answered as its record (the request,
// its inputs, the captured context, the operation, the family's profile and
// the engine's result); a `nextCursor` object of the result carries the view's
// fingerprint. Refusals in order: the item lookup; the item's
// interpretation diagnostic unless it is missing_dependency; the
// specification; the context; the input values' profile check; the
// requested `contextId`; "Missing operation."; the fingerprint; a `cursor`
// (null: none) without that fingerprint (`other_view_message`), its
// `offset` (null when it has none) replacing the request's; the engine's
// failures with their code and message; the budget checked once more unless
// the result is partial; the captured context; result_limit past 262,144
// bytes. `captured`, when given, is the request's captured context as
// `load_captured_context` answered it (with its text), made already by the
// caller.
template <typename FamilyContext, typename Specification, typename Values>
Result<ItemOperationAnswer> run_finite_item_operation(
    const MathDocumentState& workspace, const ItemRequest& request, core::ComputationBudget& budget,
    const FiniteItemFamily<FamilyContext, Specification, Values>& family,
    std::optional<InvestigationInputs> captured = std::nullopt);

}  // namespace kelvra::app
