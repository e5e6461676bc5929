/*
 * Turns a proposed item into the context, values and derivation that accepting it would record,
 * and adds a first law page for the preview. review_probability_item goes through the request in a
 * fixed order, and a failed step ends it with that step's error. Bindings are checked first, then
 * a copied value is put into one of them, then the derivation is settled, and the finished context
 * is what the input values are evaluated from. review_probability_command puts the document check
 * before this and the law after it. The notebook state is taken as const throughout.
 */
#include "app/foundation/probability/review.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/finite_items/counting_item.h"
#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/foundation/family_routes.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/probability/sources.h"
#include "app/foundation/request_readers.h"
#include "app/group_links/linked_review.h"
#include "app/json/data_answers.h"
#include "core/budget.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/check.h"
#include "core/probability/entry.h"
#include "core/probability/model.h"
#include "core/probability/names.h"
#include "core/probability/specification_json.h"
#include "core/probability/values.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The first page of the law a review shows: its first outcomes, from the
// start, without a condition.
constexpr std::uint64_t kProbabilityLawPreviewCount = 256;

// The value copied into its receiving input, which becomes a local binding
// remembering the copy.
Result<void> receive_probability_copied_value(const MathDocumentState& state, const json& source_value,
                                              std::vector<InputBinding>& bindings) {
  auto value = resolve_probability_source_value(state, source_value);
  if (!value) return std::unexpected(std::move(value.error()));
  return receive_reviewed_copied_value(std::move(*value), source_value, "inputId", &InputBinding::input_id,
                                       bindings);
}

// The derivation of a model copied from another item: that item's captured
// context, in its own family's form.
Result<json> probability_copied_model_derivation(const MathDocumentState& state, const json& source_model) {
  auto item = find_document_item(state, item_naming_of(core::json_member_or_null(source_model, "item")));
  if (!item) return std::unexpected(std::move(item.error()));
  // The request is rebuilt from the item that was found, so the context captured is of that very
  // version, whatever else source_model carries.
  const json request = {{"item", core::write_json_value(item_ref_of_version(**item))}};
  // Only the counting family is tested for; an item of another kind goes to the probability
  // loader, and a failure there becomes the answer.
  auto captured = is_counting_investigation(**item) ? load_counting_item_context(state, read_item_request(request))
                                                    : load_probability_item_context(state, read_item_request(request));
  if (!captured) return std::unexpected(std::move(captured.error()));
  return core::json_object_of("captured", std::move(*captured), "kind", "copiedModel", "source", source_model);
}

// The derivation of a model estimated from captured data, which the data
// family proposes again from the data `source_data` names: the model and
// its bindings must be that proposal exactly, so an estimate is accepted as
// the data gave it and edited as a model of its own afterwards.
Result<json> probability_estimated_derivation(const MathDocumentState& state, const json& source_data,
                                              const core::ProbabilitySpecification& specification,
                                              const std::vector<InputBinding>& bindings) {
  // The estimate is worked out anew from the source data and not taken from the request, so a
  // frequency changed in the payload shows up as a difference below.
  auto estimated =
      estimate_family_model(DocumentFamily::data, state, read_family_item_request(DocumentFamily::data, source_data));
  if (!estimated) return std::unexpected(std::move(estimated.error()));
  // Compared as written, so that a value is the same exactly when its text is.
  const auto written_bindings = [](const std::vector<InputBinding>& listed) {
    // The bindings go into an array in their given order, so the same bindings in another order
    // count as a different proposal.
    json written = json::array();
    for (const InputBinding& binding : listed) written.push_back(wire_write_input_binding_value(binding));
    return written;
  };
  if (!core::json_strictly_equal(core::wire_write_probability_specification_value(specification),
                                 core::wire_write_probability_specification_value(estimated->specification)) ||
      !core::json_strictly_equal(written_bindings(bindings), written_bindings(estimated->bindings))) {
    return std::unexpected(invalid_request_error(
        "Review the empirical model with its captured exact frequencies; edit the independent model after "
        "acceptance."));
  }
  return core::json_object_of("captured", write_captured_data_context_value(estimated->estimated_from), "kind",
                              "estimatedFromData", "source", source_data);
}

}  // namespace

Result<ReviewedProbabilityItem> review_probability_item(const MathDocumentState& state, const ReviewRequest& request) {
  if (request.received_bytes > kProbabilityReviewMaxBytes) {
    return std::unexpected(invalid_request_error("Keep a Probability review within 128 KiB."));
  }
  auto specification =
      core::wire_read_probability_specification_value(request.specification);
  if (!specification) return std::unexpected(invalid_data_error());
  if (auto valid = core::validate_probability_specification(*specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  auto replaced = read_reviewed_replacement<ProbabilityContext>(state, request, is_probability_investigation,
                                                                find_item_probability_context,
                                                                "Review the current Probability version.");
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  auto group = read_reviewed_shared_group(state, request);
  if (!group) return std::unexpected(std::move(group.error()));
  // Serves twice below: its size is the number of bindings required, and membership decides
  // whether an input id is accepted. With six declared inputs, six bindings that name wA twice
  // have the right number and are still refused for their identities.
  const auto declared_identities = core::probability_declared_identities(*specification);
  // The replaced context's bindings are handed over because a copy record is accepted when the
  // original already had it; without a replaced item the pointer is null and a new record is
  // refused.
  auto bindings = review_linked_bindings<InputBinding>(
      state, request, wire_read_probability_input_binding_value, declared_identities.size(),
      [&](const std::string& id) { return declared_identities.contains(id); }, &InputBinding::input_id,
      *replaced ? &(*replaced)->context->bindings : nullptr, *group, core::probability_canonical_value_text);
  if (!bindings) return std::unexpected(std::move(bindings.error()));
  // This has to follow the binding check: the copy overwrites a binding that is already there, so
  // a proposal still sends one for the receiving input.
  if (request.source_value) {
    if (auto received = receive_probability_copied_value(state, *request.source_value, *bindings); !received) {
      return std::unexpected(std::move(received.error()));
    }
  }
  std::optional<json> derivation;
  // The first source present wins and the rest are not looked at: with both sourceData and
  // sourceModel, the model's item is never searched for.
  if (request.source_data) {
    auto estimated = probability_estimated_derivation(state, *request.source_data, *specification, *bindings);
    if (!estimated) return std::unexpected(std::move(estimated.error()));
    derivation = std::move(*estimated);
  } else if (request.source_model) {
    auto copied = probability_copied_model_derivation(state, *request.source_model);
    if (!copied) return std::unexpected(std::move(copied.error()));
    derivation = std::move(*copied);
  } else if (state.pending_derivation) {
    derivation = *state.pending_derivation;
  } else if (*replaced) {
    // May itself be empty, in which case the new context has no derivation either.
    derivation = (*replaced)->context->copied_from;
  }

  // The bindings and the derivation are moved away here, so later steps read them from the
  // context. The writer is passed in because the limit applies to the context's written text,
  // derivation included: 262,144 bytes pass and one more is refused.
  auto context = build_reviewed_context(
      state, *replaced ? (*replaced)->context : nullptr, probability_profile_value(), *group, std::move(*bindings),
      std::move(derivation), wire_write_probability_context_json,
      "The captured Probability context exceeds 256 KiB.");
  if (!context) return std::unexpected(std::move(context.error()));
  // Evaluating the inputs and checking the limits have a budget each, so the first does not use up
  // the second's, while both watch state.stop.
  core::ComputationBudget values_budget = core::start_cancelable_computation_budget(state.stop);
  auto values = evaluate_probability_inputs(state, *context, values_budget);
  if (!values) return std::unexpected(std::move(values.error()));
  core::ComputationBudget limits_budget = core::start_cancelable_computation_budget(state.stop);
  // An input without a value gets through this as missingInput, while a weight of -1 is refused.
  if (auto usable = core::probability_check_limits(*specification, *values, limits_budget); !usable) {
    return std::unexpected(math_error_to_app_error(usable.error()));
  }
  ReviewedProbabilityItem review{std::move(*specification), std::move(*context), std::string(), std::move(*values)};
  if (request.text) review.authored_text = *request.text;
  return review;
}

Result<ProbabilityReviewAnswer> review_probability_command(const MathDocumentState& state,
                                                           const ReviewRequest& request) {
  auto current_document = check_reviewed_base_document(state, request);
  if (!current_document) return std::unexpected(std::move(current_document.error()));
  auto review = review_probability_item(state, request);
  if (!review) return std::unexpected(std::move(review.error()));
  core::ComputationBudget budget = core::start_cancelable_computation_budget(state.stop);
  // Uses the values the review has just worked out, so the page shown and the values in the answer
  // come from one evaluation. A law of three outcomes fits whole in the 256 asked for.
  auto law = core::probability_evaluate_operation(review->specification, review->values, "probability_law",
                                                  json{{"count", kProbabilityLawPreviewCount}}, budget);
  if (!law) return std::unexpected(math_error_to_app_error(law.error()));
  // Taken before the next statement moves the review away.
  std::string notation = core::latex_text_of_name(review->specification.name);
  return ProbabilityReviewAnswer{.review = std::move(*review),
                                 .base_document_id = std::move(*current_document),
                                 .base_draft_id = state.current_draft.id,
                                 .law_preview = std::move(*law),
                                 .notation = std::move(notation)};
}

}  // namespace kelvra::app
