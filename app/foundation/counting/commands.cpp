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

using CountingDocumentEdit = MathDocumentEdit;

Result<void> accept_counting(const MathDocumentState& state, const json& payload, CountingDocumentEdit& edit) {
  if (!payload_confirms(payload, "mappingConfirmed")) {
    return std::unexpected(invalid_request_error("Confirm the names, counting values and bindings."));
  }
  auto review = review_counting_item(state, payload);
  if (!review) return std::unexpected(std::move(review.error()));
  if (core::counting_spec_repeats_label(review->specification) &&
      !payload_confirms(payload, "distinctLabelsConfirmed")) {
    return std::unexpected(invalid_request_error("Confirm that equal labels represent distinct identities."));
  }
  auto replaced = find_replaced_item(state, payload);
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  auto sources = collect_counting_item_sources(state, payload, *replaced, edit.change);
  if (!sources) return std::unexpected(std::move(sources.error()));
  const bool vouches_for_values = give_values_their_sources(payload, review->context.bindings, *sources);
  edit.change.accepted_source_lists.push_back(*sources);

  Item item;
  item.authored_text = !review->authored_text.empty() ? review->authored_text : review->specification.name;
  // A copied value's origin is its binding's record; the collected sources
  // are then none unless a replaced version brought its own.
  if (!vouches_for_values) item.sources = std::move(*sources);
  item.scope_id = review->context.scope_id;
  item.meaning = core::json_object_of("family", counting_family_value(), "payload",
                                      core::wire_write_counting_specification_value(review->specification));
  item.context_version_id = review->context.id;
  if (auto listed = list_accepted_item(state, *replaced, std::move(item), edit); !listed) return listed;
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
  return append_linked_working_step(
      state, payload, run_counting_operation, find_item_counting_context,
      [](json stamped) { return check_response_size(std::move(stamped), kCountingResultLimitMessage); },
      "countingResult", &Step::counting, edit.document, edit.change);
}

}  // namespace

Result<MathDocumentChange> apply_counting_command(std::string_view name, const json& args,
                                                  const MathDocumentState& state) {
  const json& payload = core::json_member_or_null(args, "payload");
  auto opened = open_math_document_edit(state, payload);
  if (!opened) return std::unexpected(std::move(opened.error()));
  CountingDocumentEdit edit = std::move(*opened);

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
  return close_math_document_edit(state, std::move(edit));
}

}  // namespace kelvra::app
