#include "app/service/probability_computation.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "app/finite_items/probability_item.h"
#include "app/foundation/probability/operations.h"
#include "app/identity/probability.h"
#include "app/service/investigation_computation.h"
#include "app/store/sql.h"
#include "core/json/format.h"
#include "core/json/member.h"
#include "core/probability/specification.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// The item version loaded arguments name: their `item`'s, else their own
// `versionId`.
const std::string* named_item_version_id(const json& named) {
  if (const std::string* version_id = core::json_text_member(core::json_member_or_null(named, "item"), "versionId")) {
    return version_id;
  }
  return core::json_text_member(named, "versionId");
}

}  // namespace

void add_kept_probability_specification(StoreConnection& connection, MathDocumentState& state,
                                        const json& named) {
  const std::string* version_id = named_item_version_id(named);
  if (version_id == nullptr) return;
  const auto item = std::ranges::find(state.items, *version_id, &Item::id);
  if (item == state.items.end() || !is_probability_investigation(*item)) return;
  std::string key = store_kept_key("probabilitySpecification", state.notebook_id + '\x1f' + *version_id);
  auto kept = store_find_derived_as<core::ProbabilitySpecification>(connection, key);
  if (kept == nullptr) {
    auto read = read_probability_item_specification(*item);
    if (!read) return;
    kept = std::make_shared<const core::ProbabilitySpecification>(std::move(*read));
    store_keep_derived(connection, {"math_items"}, std::move(key), kept,
                       item->meaning ? core::json_value_text_size(*item->meaning) : 0);
  }
  state.probability_specifications.insert_or_assign(*version_id, std::move(kept));
}

namespace {

// The request's captured context, with its text, found kept with the
// connection or made now and kept. What it holds follows from what the
// request names of its item (the item and its `contextVersionId`) and from
// the document and ink the state was read at: each of the records it copies
// is a version written once and never changed, reached from the item version
// (its context, the group version that context links, the group's members
// and context). One that cannot be made is left to the context step, which
// answers its refusal.
void add_kept_probability_inputs(StoreConnection& connection, InvestigationRequest& loaded) {
  const MathDocumentState& state = loaded.state;
  const json& named = loaded.request.received();
  const json* context_version = core::json_member(named, "contextVersionId");
  std::string identity = state.notebook_id;
  identity.append(1, '\x1f').append(core::print_json_value(core::json_member_or_null(named, "item")));
  identity.append(1, '\x1f').append(context_version != nullptr ? core::print_json_value(*context_version) : "");
  identity.append(1, '\x1f').append(state.document ? state.document->id : "\x1e");
  identity.append(1, '\x1f').append(state.source_revision_id);
  std::string key = store_kept_key("probabilityInputs", identity);
  auto kept = store_find_derived_as<InvestigationInputs>(connection, key);
  if (kept == nullptr) {
    auto captured = load_probability_item_context(state, loaded.request);
    if (!captured) return;
    auto inputs = investigation_inputs_of(std::move(*captured));
    if (!inputs) return;
    const std::size_t bytes = inputs->text.size();
    kept = std::make_shared<const InvestigationInputs>(std::move(*inputs));
    store_keep_derived(connection,
                       {"math_items", "math_contexts", "math_documents", "algebra_scope_versions", "probability_contexts"},
                       std::move(key), kept, bytes);
  }
  loaded.inputs = std::move(kept);
}

// An operation's request also finds its captured context kept.
Result<InvestigationRequest> load_probability_operation_request(StoreConnection& connection,
                                                               const ItemRequest& request) {
  auto loaded = load_probability_request(connection, request);
  if (!loaded) return loaded;
  add_kept_probability_inputs(connection, *loaded);
  return loaded;
}

constexpr InvestigationDomain kProbabilityDomain{
    .profile = kFiniteProbabilityProfileId,
    .context = load_probability_item_context,
    .operation = run_probability_operation,
    .recompute_partial = true,
    .load = load_probability_operation_request,
    .operation_on_inputs = run_probability_operation_on_inputs,
};

}  // namespace

Result<InvestigationRequest> load_probability_request(StoreConnection& connection, const ItemRequest& request) {
  auto loaded = load_investigation_request(connection, request);
  if (!loaded) return loaded;
  add_kept_probability_specification(connection, loaded->state, loaded->request.received());
  return loaded;
}

const DomainComputationMember kProbabilityOperationMember =
    investigation_member(kProbabilityDomain, "The probability calculation could not finish.");

}  // namespace kelvra::app
