/*
 * Assembles what is shown of one sequence item and computes a part selected from it.
 * read_sequence_item_state does the lookups, reads the definition, resolves the values and then
 * checks totality; read_sequence_selection_context starts from that state, copies it into JSON
 * and, given a selection, rewrites it as an ordinary request for run_sequence_operation. Failed
 * lookups and snapshots leave as errors, while refused definitions, values and selected operations
 * are turned into diagnostics inside the answer.
 */
#include "app/foundation/sequences/state.h"

#include <optional>
#include <string>
#include <utility>

#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/sequences/sequence_items.h"
#include "app/group_links/linked_inputs.h"
#include "app/json/errors_json.h"
#include "app/json/math_document_json.h"
#include "app/json/sequences_json.h"
#include "core/budget.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/sequences/sequence_latex.h"
#include "core/sequences/totality.h"
#include "core/value_json/rational_json.h"
#include "core/wire/sequences_json.h"

namespace kelvra::app {

namespace {

// The views the sequence workspace opens on a readable item, in tab order.
std::vector<std::string> sequence_available_views() {
  return {"sequence", "terms", "plot", "sums", "working", "connections"};
}

// The operation request a selection asks for, or none for a kind that is not
// one of the three.
std::optional<nlohmann::json> sequence_selection_request(const nlohmann::json& item, const nlohmann::json& selection,
                                                         const nlohmann::json& specification) {
  // A selection may be any JSON, such as a bare string or null. Those yield no text kind and end
  // in the same refusal as an unknown kind.
  const std::string* kind = core::json_text_member(selection, "kind");
  if (kind == nullptr) return std::nullopt;
  // A missing number is passed on as null and not refused here, so the operation rejects it and
  // the reason lands in selectedResult.
  const auto member = [&](const char* key) { return core::json_member_or_null(selection, key); };
  if (*kind == "term") return core::json_object_of("item", item, "operation", "sequence_term", "index", member("index"));
  if (*kind == "range") {
    return core::json_object_of("item", item, "operation", "sequence_sum", "from", member("from"), "count",
                                member("count"));
  }
  // Becomes a sum from the definition's first index: with first 0 and count 3 it adds the terms at
  // 0, 1 and 2.
  if (*kind == "prefix") {
    return core::json_object_of("item", item, "operation", "sequence_sum", "from",
                                core::json_member_or_null(specification, "first"), "count", member("count"));
  }
  return std::nullopt;
}

}  // namespace

Result<SequenceItemState> read_sequence_item_state(const MathDocumentState& workspace, const ItemRequest& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  // Looked up before the definition, unlike in run_sequence_operation, because even the state of
  // an unreadable item has to carry its context.
  auto context = find_sequence_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));

  auto specification = read_sequence_item_specification(**item);
  if (!specification) {
    SequenceItemState unreadable;
    unreadable.capability = unreadable_item_capability(std::move(specification.error()));
    unreadable.context = **context;
    unreadable.item = **item;
    unreadable.notation = (*item)->authored_text;
    return unreadable;
  }

  // An item marked for its removed group depends on nothing of that group,
  // which need not be loaded any more: its linked parameters have no value
  // and its own diagnostic, not the failed lookup, is what blocks it.
  SequenceContext without_group;
  // The copy is declared outside the branch because this pointer may refer to it until the values
  // are resolved. The stored context keeps its link, and that one goes into the answer.
  const SequenceContext* resolved_context = *context;
  if (item_marked_group_removed(**item)) {
    without_group = **context;
    without_group.scalar_scope.reset();
    resolved_context = &without_group;
  }
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = resolve_sequence_parameter_values(workspace, *resolved_context, budget);
  // If the resolution fails, its refusal takes the place of any diagnostic the item has. The
  // values then become an empty map, which keeps them distinct from the absent values of an
  // unreadable definition.
  std::optional<AppError> blocking;
  if (values) {
    blocking = (*item)->interpretation_diagnostic;
  } else {
    blocking = std::move(values.error());
    values = core::ParameterValues();
  }
  // Has to come before the return below, which moves the diagnostic into the capability; its
  // message is copied here first.
  core::SequenceTotality totality =
      blocking ? core::SequenceTotality{.outcome = "unavailable", .detail = blocking->message, .index = {}}
               : core::sequences_check_totality(*specification, *values, budget);

  auto inputs = load_sequence_item_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  // Written while the specification is still whole, since the return moves it out.
  std::string notation = core::sequences_definition_latex(*specification);
  return SequenceItemState{
      .capability = readable_item_capability(std::move(blocking), sequence_available_views()),
      .context = **context,
      .dependencies_current = workspace.document && refs_contain(**item, workspace.document->items),
      .inputs = core::JsonBox(std::move(*inputs)),
      .item = **item,
      .notation = std::move(notation),
      .specification = std::move(*specification),
      .totality = std::move(totality),
      .values = std::move(*values)};
}

Result<nlohmann::json> read_sequence_selection_context(const MathDocumentState& workspace, const ItemRequest& request,
                                                       const std::optional<nlohmann::json>& selection) {
  auto state = read_sequence_item_state(workspace, request);
  if (!state) return std::unexpected(std::move(state.error()));
  // Kept as a separate value because both the answer and a prefix selection need it; it is null
  // when the definition did not read.
  const nlohmann::json specification =
      state->specification ? core::wire_write_sequence_specification_value(*state->specification) : nlohmann::json();
  nlohmann::json answer = nlohmann::json::object();
  answer["inputs"] = state->inputs ? **state->inputs : nlohmann::json();
  answer["interpretationState"] = kAcceptedSequenceState;
  answer["notation"] = state->notation;
  answer["specification"] = specification;
  answer["totality"] = state->totality ? core::write_json_value(*state->totality) : nlohmann::json();
  answer["values"] = state->values ? core::write_json_value(*state->values) : nlohmann::json();
  if (!selection) return answer;

  // The new request carries the item reference but no contextVersionId. A context named by the
  // caller has already been checked by the state read above.
  const auto operation = sequence_selection_request(request.item_as_sent(), *selection, specification);
  if (!operation) return std::unexpected(invalid_request_error("Choose a sequence term, range or prefix."));
  answer["selection"] = *selection;
  // A second budget, so time spent on the totality check does not shorten the selected
  // calculation.
  core::ComputationBudget budget = core::start_computation_budget();
  auto ran = run_sequence_operation(workspace, read_item_request(*operation), budget);
  answer["selectedResult"] =
      ran ? std::move(*ran->result)
          : core::json_object_of("status", "unavailable", "diagnostic", wire_write_app_error_value(ran.error()));
  return answer;
}

}  // namespace kelvra::app
