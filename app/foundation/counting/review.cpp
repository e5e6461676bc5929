#include "app/foundation/counting/review.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/foundation/connected/references.h"
#include "app/foundation/counting/choice_lookups.h"
#include "app/foundation/counting/item.h"
#include "app/foundation/counting/parameters.h"
#include "app/foundation/counting/sources.h"
#include "app/foundation/glue.h"
#include "app/foundation/request_readers.h"
#include "app/json/command_arguments.h"
#include "app/store/ids.h"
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

// A member that counts: present and not null.
const json* counting_review_member(const json& payload, std::string_view key) {
  const json* member = core::json_member(payload, key);
  return member != nullptr && !member->is_null() ? member : nullptr;
}

// The version a review replaces, with its recorded context.
struct ReplacedCounting {
  const Item* item = nullptr;
  const CountingContext* context = nullptr;
};

Result<std::optional<ReplacedCounting>> read_replaced_counting(const MathDocumentState& state, const json& payload) {
  const json* replace = counting_review_member(payload, "replaceItem");
  if (replace == nullptr) return std::optional<ReplacedCounting>{};
  auto item = find_document_item(state, json{{"item", *replace}});
  if (!item) return std::unexpected(std::move(item.error()));
  if (!is_counting_investigation(**item) || !state.document || !refs_contain(**item, state.document->items)) {
    return std::unexpected(invalid_request_error("Review the current Counting version."));
  }
  auto context = find_item_counting_context(state, **item);
  if (!context) return std::unexpected(std::move(context.error()));
  return ReplacedCounting{*item, *context};
}

Result<std::optional<ScopeRef>> read_counting_shared_group(const MathDocumentState& state, const json& payload) {
  const json* member = counting_review_member(payload, "scopeRef");
  if (member == nullptr) return std::optional<ScopeRef>{};
  auto group = read_scope_ref_value(*member);
  if (!group) return std::unexpected(std::move(group.error()));
  if (!state.document || std::ranges::find(state.document->algebra_scopes, *group) ==
                             state.document->algebra_scopes.end()) {
    return std::unexpected(invalid_request_error("Select a current shared group."));
  }
  return std::optional<ScopeRef>(std::move(*group));
}

Result<std::vector<CountingInputBinding>> read_counting_review_bindings(const json& payload) {
  const json* listed = core::json_member(payload, "bindings");
  if (listed == nullptr) return std::vector<CountingInputBinding>{};
  if (!listed->is_array()) return std::unexpected(invalid_data_error());
  std::vector<CountingInputBinding> bindings;
  bindings.reserve(listed->size());
  for (const json& element : *listed) {
    auto bound = core::read_json_value<CountingInputBinding>(element);
    if (!bound) return std::unexpected(invalid_data_error());
    bindings.push_back(std::move(*bound));
  }
  return bindings;
}

bool counting_sources_equal(const std::vector<json>& sent, const std::vector<json>& recorded) {
  return std::ranges::equal(sent, recorded, core::json_strictly_equal);
}

// One binding against the declared parameters, the replaced context and the
// shared group; a typed value comes back in its canonical text.
Result<void> check_counting_binding(const MathDocumentState& state, const json& payload,
                                    const core::CountingSpecification& specification,
                                    const std::optional<ReplacedCounting>& replaced,
                                    const std::optional<ScopeRef>& group,
                                    const std::vector<CountingInputBinding>& earlier, CountingInputBinding& bound) {
  const bool declared = std::ranges::find(specification.parameters, bound.parameter_id,
                                          &core::CountingParameter::id) != specification.parameters.end();
  if (!declared || find_binding_by_id(bound.parameter_id, earlier, &CountingInputBinding::parameter_id) != nullptr) {
    return std::unexpected(invalid_request_error("Choose declared parameter identities."));
  }
  // A source or a copy record is never typed in: it must be the reviewed
  // original's, unchanged.
  const CountingInputBinding* original =
      replaced ? find_binding_by_id(bound.parameter_id, replaced->context->bindings,
                                    &CountingInputBinding::parameter_id)
               : nullptr;
  if (!bound.sources.empty() &&
      (original == nullptr || !counting_sources_equal(bound.sources, original->sources))) {
    return std::unexpected(invalid_request_error("Source references are captured through the reviewed original."));
  }
  if (bound.copied_from && (original == nullptr || !original->copied_from ||
                            !core::json_strictly_equal(*bound.copied_from, *original->copied_from))) {
    return std::unexpected(invalid_request_error("Copy a value through its captured operation."));
  }

  if (const auto* scalar = std::get_if<binding::Scalar>(&bound.binding)) {
    if (!group) return std::unexpected(invalid_request_error("Select a shared group for this binding."));
    auto scope = resolve_algebra_group_ref(state, json{{"scope", core::json_member_or_null(payload, "scopeRef")}});
    if (!scope) return std::unexpected(std::move(scope.error()));
    auto context = find_algebra_group_context(state, **scope);
    if (!context) return std::unexpected(std::move(context.error()));
    if (std::ranges::find((*context)->symbols, scalar->symbol_id, &ContextSymbol::id) == (*context)->symbols.end()) {
      return std::unexpected(invalid_request_error("Choose a symbol of this shared group."));
    }
    return {};
  }
  auto& local = std::get<binding::Local>(bound.binding);
  if (!local.value) return {};
  auto canonical = core::counting_canonical_integer_text(*local.value);
  if (!canonical) return std::unexpected(math_error_to_app_error(canonical.error()));
  local.value = std::move(*canonical);
  return {};
}

// The value copied into its receiving parameter, which becomes a local
// binding remembering the copy.
Result<void> receive_counting_copied_value(const MathDocumentState& state, const json& source_value,
                                           std::vector<CountingInputBinding>& bindings) {
  auto value = resolve_counting_source_value(state, source_value);
  if (!value) return std::unexpected(std::move(value.error()));
  const std::string* receiving = core::json_text_member(source_value, "parameterId");
  const auto bound = receiving == nullptr
                         ? bindings.end()
                         : std::ranges::find(bindings, *receiving, &CountingInputBinding::parameter_id);
  if (bound == bindings.end()) return std::unexpected(invalid_request_error("Choose the receiving parameter."));
  bound->binding = binding::Local{*value};
  bound->sources.clear();
  bound->copied_from = core::json_object_of("source", source_value, "value", *value);
  return {};
}

// The derivation of a model grouped from a draw of another counting item
// by forgetting its order.
Result<json> counting_grouped_model_derivation(const MathDocumentState& state, const json& source_model) {
  const json request = {{"item", core::json_member_or_null(source_model, "item")}};
  auto item = find_document_item(state, request);
  if (!item) return std::unexpected(std::move(item.error()));
  auto specification = read_counting_item_specification(**item);
  if (!specification) return std::unexpected(std::move(specification.error()));
  auto node_id = require_text_field(source_model, "nodeId");
  if (!node_id) return std::unexpected(std::move(node_id.error()));
  const core::Choice* node = find_choice_by_id(specification->root, *node_id);
  if (node == nullptr || !std::holds_alternative<core::choice::Draw>(*node)) {
    return std::unexpected(invalid_request_error("Choose an unconstrained draw to forget its order."));
  }
  auto captured = load_counting_item_context(state, request);
  if (!captured) return std::unexpected(std::move(captured.error()));
  return core::json_object_of(
      "captured", std::move(*captured), "kind", "groupedModel", "mapping",
      core::json_object_of("rule", "forgetOrder", "sourceNodeId", *node_id, "version", 1), "source", source_model);
}

}  // namespace

Result<ReviewedCountingItem> review_counting_item(const MathDocumentState& state, const json& payload) {
  if (core::print_json_value(payload).size() > kCountingReviewMaxBytes) {
    return std::unexpected(invalid_request_error("Keep a Counting review within 32 KiB."));
  }
  auto specification =
      core::wire_read_counting_specification_value(core::json_member_or_null(payload, "specification"));
  if (!specification) return std::unexpected(invalid_data_error());
  if (auto valid = core::validate_counting_specification(*specification); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  auto replaced = read_replaced_counting(state, payload);
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  auto group = read_counting_shared_group(state, payload);
  if (!group) return std::unexpected(std::move(group.error()));
  auto sent = read_counting_review_bindings(payload);
  if (!sent) return std::unexpected(std::move(sent.error()));
  if (sent->size() != specification->parameters.size()) {
    return std::unexpected(invalid_request_error("Supply exactly one binding for each parameter."));
  }
  std::vector<CountingInputBinding> bindings;
  bindings.reserve(sent->size());
  for (CountingInputBinding& bound : *sent) {
    if (auto checked = check_counting_binding(state, payload, *specification, *replaced, *group, bindings, bound);
        !checked) {
      return std::unexpected(std::move(checked.error()));
    }
    bindings.push_back(std::move(bound));
  }
  if (const json* source_value = counting_review_member(payload, "sourceValue")) {
    if (auto received = receive_counting_copied_value(state, *source_value, bindings); !received) {
      return std::unexpected(std::move(received.error()));
    }
  }
  std::optional<json> derivation;
  if (const json* source_model = counting_review_member(payload, "sourceModel")) {
    auto grouped = counting_grouped_model_derivation(state, *source_model);
    if (!grouped) return std::unexpected(std::move(grouped.error()));
    derivation = std::move(*grouped);
  } else if (state.counting_guide_case) {
    derivation = *state.counting_guide_case;
  } else if (*replaced) {
    derivation = (*replaced)->context->copied_from;
  }

  ReviewedCountingItem review{std::move(*specification), CountingContext{}, std::string()};
  CountingContext& context = review.context;
  context.copied_from = std::move(derivation);
  context.id = new_uuid_text();
  context.notebook_id = state.notebook_id;
  if (*replaced) {
    context.scope_id = (*replaced)->context->scope_id;
    context.parent_id = (*replaced)->context->id;
  } else {
    context.scope_id = new_uuid_text();
  }
  context.profile = counting_profile_value();
  context.scalar_scope = *group;
  context.bindings = std::move(bindings);
  auto stored = wire_write_counting_context_json(context);
  if (!stored) return std::unexpected(invalid_data_error());
  if (stored->size() > kCountingContextMaxBytes) {
    return std::unexpected(invalid_request_error("The captured Counting context exceeds 256 KiB."));
  }
  if (const std::string* text = core::json_text_member(payload, "text")) review.authored_text = *text;
  return review;
}

Result<json> review_counting_command(const MathDocumentState& state, const json& args) {
  const json current_document = state.document ? json(state.document->id) : json(nullptr);
  if (const json* base = core::json_member(args, "baseDocumentId"); base != nullptr && *base != current_document) {
    return std::unexpected(new_app_error("stale_document", "Review the current notebook."));
  }
  auto review = review_counting_item(state, args);
  if (!review) return std::unexpected(std::move(review.error()));
  core::ComputationBudget budget = core::start_computation_budget();
  auto values = evaluate_counting_inputs(state, review->context, budget);
  if (!values) return std::unexpected(std::move(values.error()));
  return core::json_object_of("authoredText", review->authored_text, "baseDocumentId", current_document,
                              "baseDraftId", state.current_draft.id, "context",
                              wire_write_counting_context_value(review->context), "notation",
                              core::latex_text_of_name(review->specification.name), "specification",
                              core::wire_write_counting_specification_value(review->specification), "values",
                              std::move(*values));
}

}  // namespace kelvra::app
