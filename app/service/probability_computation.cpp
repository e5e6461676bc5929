/*
 * Loads the input of a probability operation and keeps its costly derived parts with the store
 * connection for later requests. The two keep functions work alike: they build a key, look it up,
 * make and keep the value on a miss, and put it into the request's MathDocumentState, or return
 * early when it cannot be made. The domain table at the end hands the loader and the operations to
 * the shared investigation computation.
 */
#include "app/service/probability_computation.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/foundation/probability/operations.h"
#include "app/identity/probability.h"
#include "app/service/investigation_computation.h"
#include "app/store/sql.h"
#include "core/json/codec.h"
#include "core/json/format.h"

namespace kelvra::app {

void add_kept_probability_specification(StoreConnection& connection, MathDocumentState& state,
                                        std::string_view version_id) {
  const auto item = std::ranges::find(state.items, version_id, &Item::id);
  if (item == state.items.end() || !is_probability_investigation(*item)) return;
  // The separator keeps different pairs from giving one key: without it, notebook "ab" with
  // version "c" and notebook "a" with version "bc" would both read "abc".
  std::string key = store_kept_key("probabilitySpecification", state.notebook_id + '\x1f' + std::string(version_id));
  auto kept = store_find_derived_as<KeptProbabilityVersion>(connection, key);
  if (kept == nullptr) {
    auto made = keep_probability_item_version(*item);
    if (!made) return;
    // The specification and the texts of it and of the item, each about as
    // long as the meaning; the law's text is a part of the specification's.
    const std::size_t bytes = item->meaning ? core::json_value_text_size(*item->meaning) : 0;
    // Takes its share before the value is moved into the store call, since the state below needs
    // it too.
    kept = *made;
    store_keep_derived(connection, {"math_items"}, std::move(key), std::move(*made), 3 * bytes);
  }
  // Entered before the context is looked at, so an item that records no context still gets its
  // specification.
  state.probability_versions.insert_or_assign(std::string(version_id), kept);
  if (!item->context_version_id) return;
  const auto context =
      std::ranges::find(state.probability_contexts, *item->context_version_id, &ProbabilityContext::id);
  if (context == state.probability_contexts.end()) return;
  std::string context_key = store_kept_key("probabilityContextText", state.notebook_id + '\x1f' + context->id);
  auto context_text = store_find_derived_as<std::string>(connection, context_key);
  if (context_text == nullptr) {
    auto written = core::write_json_sorted_text(*context);
    if (!written) return;
    const std::size_t bytes = written->size();
    context_text = std::make_shared<const std::string>(std::move(*written));
    store_keep_derived(connection, {"probability_contexts"}, std::move(context_key), context_text, bytes);
  }
  state.probability_context_texts.insert_or_assign(context->id, std::move(context_text));
}

void add_kept_probability_model_inputs(StoreConnection& connection, MathDocumentState& state,
                                       const nlohmann::json& item) {
  std::string key = store_kept_key(
      "probabilityModelInputs", investigation_inputs_identity(kFiniteProbabilityProfileId, state, item, std::nullopt));
  auto kept = store_find_derived_as<std::string>(connection, key);
  if (kept == nullptr) {
    // The capture reads only which version the model names.
    ItemRequest model;
    static_cast<ItemNaming&>(model) = item_naming_of(item);
    auto captured = load_probability_item_context_written(state, model);
    if (!captured) return;
    auto text = core::print_json_reply(*captured);
    if (!text) return;
    const std::size_t bytes = text->size();
    kept = std::make_shared<const std::string>(std::move(*text));
    store_keep_derived(connection,
                       {"math_items", "math_contexts", "math_documents", "algebra_scope_versions",
                        "probability_contexts"},
                       std::move(key), kept, bytes);
  }
  // The state's key is the printed reference itself, not the identity used with the connection, so
  // a reader has to print the same reference to find the text.
  state.kept_model_inputs.insert_or_assign(core::print_json_value(item), std::move(kept));
}

namespace {

// With recompute_partial set, a partial answer is not kept, and an equal later request is computed
// again.
constexpr InvestigationDomain kProbabilityDomain{
    .profile = kFiniteProbabilityProfileId,
    .context = load_probability_item_context,
    .operation = run_probability_operation,
    .recompute_partial = true,
    .load = load_probability_request,
    .operation_on_inputs = run_probability_operation_on_inputs,
    .context_table = "probability_contexts",
};

}  // namespace

Result<InvestigationRequest> load_probability_request(StoreConnection& connection, const ItemRequest& request,
                                                      const ReviewLoadRequest& load) {
  auto loaded = load_investigation_request(connection, request, load);
  if (!loaded) return loaded;
  // The specification is looked up among the loaded state's items, so this can only follow the
  // load. A request that names no item keeps the state as loaded.
  if (loaded->request.item) {
    add_kept_probability_specification(connection, loaded->state, loaded->request.item->version_id);
  }
  return loaded;
}

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to this file.
const DomainComputationMember kProbabilityOperationMember =
    investigation_member(kProbabilityDomain, "The probability calculation could not finish.");

}  // namespace kelvra::app
