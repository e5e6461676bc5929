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
nlohmann::json sequence_available_views() {
  return nlohmann::json::array({"sequence", "terms", "plot", "sums", "working", "connections"});
}

nlohmann::json write_sequence_parameter_values(const core::ParameterValues& values) {
  nlohmann::json written = nlohmann::json::object();
  for (const auto& [symbol_id, value] : values) written[symbol_id] = core::wire_write_rational_value(value);
  return written;
}

// The operation request a selection asks for, or none for a kind that is not
// one of the three.
std::optional<nlohmann::json> sequence_selection_request(const nlohmann::json& item, const nlohmann::json& selection,
                                                         const nlohmann::json& specification) {
  const std::string* kind = core::json_text_member(selection, "kind");
  if (kind == nullptr) return std::nullopt;
  const auto member = [&](const char* key) { return core::json_member_or_null(selection, key); };
  if (*kind == "term") return core::json_object_of("item", item, "operation", "sequence_term", "index", member("index"));
  if (*kind == "range") {
    return core::json_object_of("item", item, "operation", "sequence_sum", "from", member("from"), "count",
                                member("count"));
  }
  if (*kind == "prefix") {
    return core::json_object_of("item", item, "operation", "sequence_sum", "from",
                                core::json_member_or_null(specification, "first"), "count", member("count"));
  }
  return std::nullopt;
}

}  // namespace

Result<nlohmann::json> read_sequence_item_state(const MathDocumentState& workspace, const ItemRequest& request) {
  auto item = find_document_item(workspace, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto context = find_sequence_item_context(workspace, **item);
  if (!context) return std::unexpected(std::move(context.error()));

  auto specification = read_sequence_item_specification(**item);
  if (!specification) {
    return write_unreadable_linked_item_state(**item, wire_write_sequence_context_value(**context),
                                              specification.error());
  }

  // An item marked for its removed group depends on nothing of that group,
  // which need not be loaded any more: its linked parameters have no value
  // and its own diagnostic, not the failed lookup, is what blocks it.
  SequenceContext without_group;
  const SequenceContext* resolved_context = *context;
  if (item_marked_group_removed(**item)) {
    without_group = **context;
    without_group.scalar_scope.reset();
    resolved_context = &without_group;
  }
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = resolve_sequence_parameter_values(workspace, *resolved_context, budget);
  std::optional<AppError> blocking;
  if (values) {
    blocking = (*item)->interpretation_diagnostic;
  } else {
    blocking = std::move(values.error());
    values = core::ParameterValues();
  }
  nlohmann::json state = nlohmann::json::object();
  state["totality"] =
      blocking ? core::json_object_of("outcome", "unavailable", "detail", blocking->message)
               : core::write_json_value(core::sequences_check_totality(*specification, *values, budget));

  auto inputs = load_sequence_item_context(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));
  state["inputs"] = std::move(*inputs);
  state["capability"] = write_linked_item_capability(blocking, sequence_available_views());
  state["context"] = wire_write_sequence_context_value(**context);
  state["dependenciesCurrent"] = workspace.document && refs_contain(**item, workspace.document->items);
  state["item"] = wire_write_item_value(**item);
  state["notation"] = core::sequences_definition_latex(*specification);
  state["specification"] = core::wire_write_sequence_specification_value(*specification);
  state["values"] = write_sequence_parameter_values(*values);
  return state;
}

Result<nlohmann::json> read_sequence_selection_context(const MathDocumentState& workspace, const ItemRequest& request,
                                                       const std::optional<nlohmann::json>& selection) {
  auto state = read_sequence_item_state(workspace, request);
  if (!state) return state;
  nlohmann::json answer = nlohmann::json::object();
  answer["interpretationState"] = kAcceptedSequenceState;
  for (const char* key : {"inputs", "notation", "specification", "totality", "values"}) {
    answer[key] = core::json_member_or_null(*state, key);
  }
  if (!selection) return answer;

  const auto operation = sequence_selection_request(request.item_as_sent(), *selection,
                                                    core::json_member_or_null(*state, "specification"));
  if (!operation) return std::unexpected(invalid_request_error("Choose a sequence term, range or prefix."));
  answer["selection"] = *selection;
  core::ComputationBudget budget = core::start_computation_budget();
  auto ran = run_sequence_operation(workspace, read_item_request(*operation), budget);
  answer["selectedResult"] =
      ran ? std::move(*ran->result)
          : core::json_object_of("status", "unavailable", "diagnostic", wire_write_app_error_value(ran.error()));
  return answer;
}

}  // namespace kelvra::app
