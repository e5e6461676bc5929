/*
 * Turns a counting proposal into the item and context version it would store, or into the first
 * refusal met on the way. The specification is read before the bindings because its parameters
 * decide which bindings are needed; the replaced item and the shared group then supply what those
 * bindings may refer to. A copied value and a derivation are added after that, and everything is
 * assembled into one context at the end. The command wraps this review: it checks the base
 * document first and afterwards works out the parameter values from the finished context. Errors
 * travel up as values, so a failed step ends the chain before later ones run.
 */
#include "app/foundation/counting/review.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/copied_values/sources.h"
#include "app/document/ids.h"
#include "app/finite_items/counting_item.h"
#include "app/finite_items/counting_parameters.h"
#include "app/foundation/counting/choice_lookups.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_review.h"
#include "app/json/command_arguments.h"
#include "core/budget.h"
#include "core/counting/checks.h"
#include "core/counting/integers.h"
#include "core/counting/specification_json.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/names.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The value copied into its receiving parameter, which becomes a local
// binding remembering the copy.
Result<void> receive_counting_copied_value(const MathDocumentState& state, const json& source_value,
                                           std::vector<CountingInputBinding>& bindings) {
  // The source description is passed on beside the value because the binding records both. A count
  // of 60 copied into n leaves n typed as "60" with a copy record holding the source and "60".
  auto value = resolve_counting_source_value(state, source_value);
  if (!value) return std::unexpected(std::move(value.error()));
  return receive_reviewed_copied_value(std::move(*value), source_value, "parameterId",
                                       &CountingInputBinding::parameter_id, bindings);
}

// The derivation of a model grouped from a draw of another counting item
// by forgetting its order.
Result<json> counting_grouped_model_derivation(const MathDocumentState& state, const json& source_model) {
  // This small request names just the item and serves twice: for the lookup here and for the
  // captured context below.
  const json request = {{"item", core::json_member_or_null(source_model, "item")}};
  auto item = find_document_item(state, read_item_naming(request));
  if (!item) return std::unexpected(std::move(item.error()));
  auto specification = read_counting_item_specification(**item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto node_id = require_text_field(source_model, "nodeId");
  if (!node_id) return std::unexpected(std::move(node_id.error()));
  // An id that names no choice and a choice that is not a plain draw get the same refusal. The
  // check precedes loading the context, so a wrong node is refused before anything is captured.
  const core::Choice* node = find_choice_by_id(specification->root, *node_id);
  if (node == nullptr || !std::holds_alternative<core::choice::Draw>(*node)) {
    return std::unexpected(invalid_request_error("Choose an unconstrained draw to forget its order."));
  }
  auto captured = load_counting_item_context(state, read_item_request(request));
  if (!captured) return std::unexpected(std::move(captured.error()));
  // The item's context is stored inside the derivation together with the whole source, node id
  // included.
  return core::json_object_of(
      "captured", std::move(*captured), "kind", "groupedModel", "mapping",
      core::json_object_of("rule", "forgetOrder", "sourceNodeId", *node_id, "version", 1), "source", source_model);
}

}  // namespace

Result<ReviewedCountingItem> review_counting_item(const MathDocumentState& state, const ReviewRequest& request) {
  // Measured before the specification is read, so an oversized request costs no parsing here. The
  // limit is inclusive: 32768 bytes pass and 32769 are refused.
  if (request.received_bytes > kCountingReviewMaxBytes) {
    return std::unexpected(invalid_request_error("Keep a Counting review within 32 KiB."));
  }
  // Two stages with different errors: a value that does not have the specification's shape is
  // plain invalid data, while one that reads but breaks a counting rule gets the engine's own
  // error.
  auto specification =
      core::wire_read_counting_specification_value(request.specification);
  if (!specification) return std::unexpected(invalid_data_error());
  if (auto valid = core::validate_counting_specification(*specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  // A proposal that replaces nothing succeeds here with an empty result, which is why later uses
  // test `*replaced` as well as the error.
  auto replaced = read_reviewed_replacement<CountingContext>(
      state, request, is_counting_investigation, find_item_counting_context, "Review the current Counting version.");
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  auto group = read_reviewed_shared_group(state, request);
  if (!group) return std::unexpected(std::move(group.error()));
  // Refers into `specification`, so it must not be used once the specification is moved into the
  // review below.
  const std::vector<core::CountingParameter>& parameters = specification->parameters;
  // The parameter count, the identity check and the refusal of repeated ids together give each
  // parameter exactly one binding. The replaced bindings are passed so that sources and copy
  // records already captured there can be kept.
  auto bindings = review_linked_bindings<CountingInputBinding>(
      state, request, [](const json& element) { return core::read_json_value<CountingInputBinding>(element); },
      parameters.size(),
      [&](const std::string& id) {
        // Ids match exactly, so "K" does not name the parameter k.
        return std::ranges::find(parameters, id, &core::CountingParameter::id) != parameters.end();
      },
      &CountingInputBinding::parameter_id, *replaced ? &(*replaced)->context->bindings : nullptr, *group,
      core::counting_canonical_integer_text);
  if (!bindings) return std::unexpected(std::move(bindings.error()));
  // Must follow the binding checks: the copy record written here would be refused there as a new
  // one. The receiving parameter still needs a binding in the proposal, which this step then
  // replaces.
  if (request.source_value) {
    if (auto received = receive_counting_copied_value(state, *request.source_value, *bindings); !received) {
      return std::unexpected(std::move(received.error()));
    }
  }
  // One derivation at most, by precedence: a grouped model named in the request, then the pending
  // derivation of the state, then the one of the replaced context. With none of these it stays
  // empty.
  std::optional<json> derivation;
  if (request.source_model) {
    auto grouped = counting_grouped_model_derivation(state, *request.source_model);
    if (!grouped) return std::unexpected(std::move(grouped.error()));
    derivation = std::move(*grouped);
  } else if (state.pending_derivation) {
    derivation = *state.pending_derivation;
  } else if (*replaced) {
    derivation = (*replaced)->context->copied_from;
  }

  // The writer is passed in so that the size limit applies to the text as it would be stored,
  // derivation included.
  auto context = build_reviewed_context(
      state, *replaced ? (*replaced)->context : nullptr, counting_profile_value(), *group, std::move(*bindings),
      std::move(derivation), wire_write_counting_context_json, "The captured Counting context exceeds 256 KiB.");
  if (!context) return std::unexpected(std::move(context.error()));
  ReviewedCountingItem review{std::move(*specification), std::move(*context), std::string()};
  if (request.text) review.authored_text = *request.text;
  return review;
}

Result<CountingReviewAnswer> review_counting_command(const MathDocumentState& state, const ReviewRequest& request) {
  auto current_document = check_reviewed_base_document(state, request);
  if (!current_document) return std::unexpected(std::move(current_document.error()));
  auto review = review_counting_item(state, request);
  if (!review) return std::unexpected(std::move(review.error()));
  // Started after the review, so the budget covers just the evaluation; the stop handle of the
  // state lets it be cancelled.
  core::ComputationBudget budget = core::start_cancelable_computation_budget(state.stop);
  auto values = evaluate_counting_inputs(state, review->context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  // Taken from the name before the specification is moved into the answer.
  std::string notation = core::latex_text_of_name(review->specification.name);
  return CountingReviewAnswer{.authored_text = std::move(review->authored_text),
                              .base_document_id = std::move(*current_document),
                              .base_draft_id = state.current_draft.id,
                              .context = std::move(review->context),
                              .notation = std::move(notation),
                              .specification = std::move(review->specification),
                              .values = std::move(*values)};
}

}  // namespace kelvra::app
