#pragma once

// The step road the integer and sequence guides share: each case a step
// names is rebuilt from its captured snapshot, the captured item of the
// family is found in it, and the step's operation runs on that item with the
// check's budget. Only what differs between the two families (how the
// snapshot is read, which item is looked for, how an answer is judged) is
// handed in.
//
// The case field `inputs` of the guide families whose items bind their
// inputs in a context of their own (integers, counting, probability): new
// values for some local bindings of the captured context, applied to a new
// version of it inside the case. Only what differs between the families (the
// context's record, the binding's id member, how many values a case may
// give, how a value text is read and its refusals' words) is handed in.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/guides/guide_family.h"
#include "app/json/guide_json.h"
#include "app/json/item_operation_answer.h"
#include "app/json/item_request.h"
#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::app {

struct CapturedItemStepRoad {
  // The step's lens, the same for every step of the family.
  std::string_view lens;
  // The family id of the captured item, and the refusal's words when the
  // snapshot holds no item of it.
  std::string_view family_id;
  std::string_view absent_message;
  // The workspace rebuilt from one case's snapshot.
  Result<MathDocumentState> (*read_snapshot)(const nlohmann::json& snapshot);
  // One operation on the rebuilt workspace.
  Result<ItemOperationAnswer> (*run)(const MathDocumentState& workspace, const ItemRequest& request,
                                     core::ComputationBudget& budget);
  // "passed", "refuted" or "unavailable" for the answer's `result` object
  // (null when the answer has none).
  std::string (*card_status)(const nlohmann::json& result);
  // For a family whose cases carry arguments of their own: the step's
  // request (its `item` and `operation` set) completed from the case's
  // snapshot, or its refusal.
  Result<ItemRequest> (*complete_request)(const nlohmann::json& snapshot, const ItemRequest& step) = nullptr;
};

// The step of `proposal` on the cases it names, in order. Before each case:
// the cancel check, one unit of guide work, the case itself ("Choose a
// captured case." when no bound case has its id); then the snapshot, the
// family's item, the request (the step's arguments, which may not name the
// captured target: "Arguments cannot replace the captured target."), with
// `item` and `operation` set and then completed by the family, and the
// run. The first refusal ends the visit
// as the step's diagnostic; the cards made before it stay. The step is
// "unavailable" with a diagnostic or no card, else the worst of its cards
// ("unavailable" before "refuted" before "passed").
GuideStep evaluate_captured_item_step(const CapturedItemStepRoad& road, const StepProposal& proposal,
                                      std::span<const GuideCase> cases, GuideComputation& computation,
                                      const GuideCancelCheck& canceled);

// The `operations` list of a family's definitions: one {arguments, id,
// version 1} per id in catalogue order, with the arguments `hints` describes
// for that id.
core::JsonBox guide_operation_entries(std::span<const std::string_view> ids,
                                      nlohmann::json (*hints)(std::string_view operation));

// True when the step passes the catalogue of `definitions` (its
// `operations`): version 1 and an id of one of its entries, byte for byte.
bool step_in_guide_catalogue(const nlohmann::json& definitions, const StepProposal& step);

template <typename Context, typename Binding>
struct CapturedCaseInputs {
  // At most this many inputs change in one case, and the refusal's words
  // for more (or for `inputs` that is no object).
  std::size_t most;
  std::string_view too_many_message;
  // The member of a binding that holds the id a case names.
  std::string Binding::*identity;
  // The refusal of a value that is neither text nor null.
  std::string_view not_text_message;
  // A value text in its canonical form, or the engine's refusal.
  core::MathOutcome<std::string> (*canonical)(std::string_view text);
  nlohmann::json (*write)(const Context& context);
};

// The snapshot's `context` read as `Context`, each member of `inputs` (in
// byte-wise order of its ids) replacing the local value of the first binding
// with that id (null removes it), then made a new version of the captured
// context (`parentId` the old id, a fresh `id`) that the snapshot's `item`
// records as its `contextVersionId`, also when `inputs` is empty. Refusals,
// first met first: more than `most` members or no object, a context that
// does not read (invalid_data), an id no binding has, a shared link, a value
// of another type, the value's own reading, an `item` that is no object.
// Defined for the integer, counting and probability contexts.
template <typename Context, typename Binding>
Result<void> apply_captured_case_inputs(nlohmann::json& snapshot, const nlohmann::json& inputs,
                                        const CapturedCaseInputs<Context, Binding>& road);

}  // namespace kelvra::app
