#include "app/store/domains/counting.h"

#include <utility>

#include "app/foundation/counting/identity.h"
#include "app/json/command_arguments.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/domains/sequences.h"
#include "app/store/guide_store.h"
#include "app/store/record_readers.h"
#include "app/store/view_investigation.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

const InvestigationStore<CountingContext> kCountingContextStore{
    .family_id = kCountingFamilyId,
    .table = "counting_contexts",
    .absent_context = "The counting context is absent.",
    .other_notebook = "The counting context belongs to another notebook.",
    .contexts = &MathDocumentState::counting_contexts,
    .read = store_read_counting_context,
    .insert = store_insert_counting_record_text,
};

// The item a proposal copies a value or a model from. `sourceValue` decides
// whenever the key is there, so a null one disables `sourceModel`.
Result<void> resolve_counting_source_item(StoreConnection& connection, MathDocumentState& state,
                                          const json& payload) {
  const json* source = core::json_member(payload, "sourceValue");
  if (source == nullptr) source = core::json_member(payload, "sourceModel");
  if (source == nullptr || !source->is_object()) return {};
  const json* item = core::json_member(*source, "item");
  if (item == nullptr || !item->is_object()) return {};
  auto ref = parse_record_value<ItemRef>(*item);
  if (!ref) return std::unexpected(invalid_data_error());
  if (auto collected = store_collect_counting_item_context(connection, state, *ref); !collected) return collected;
  // The source's own domain loads its context as for a payload naming it.
  const json named{{"item", {{"itemId", ref->item_id}, {"versionId", ref->version_id}}}};
  if (auto sequences = store_resolve_item_scope_refs(connection, state, named); !sequences) return sequences;
  if (auto integers = store_resolve_integer_payload_refs(connection, state, named); !integers) return integers;
  return store_resolve_construction_refs(connection, state, named);
}

// A case of a counting guide the payload names, captured with its snapshot.
Result<void> capture_counting_guide_case(StoreConnection& connection, MathDocumentState& state,
                                         const json& payload) {
  const json& guide_case = core::json_member_or_null(payload, "guideCase");
  if (guide_case.is_null()) return {};
  auto guide_id = require_text_field(guide_case, "guideId");
  if (!guide_id) return std::unexpected(std::move(guide_id.error()));
  auto attempt = store_read_guide_attempt(connection, state.notebook_id, *guide_id);
  if (!attempt) return std::unexpected(std::move(attempt.error()));
  const json& profile = core::json_member_or_null(core::json_member_or_null(*attempt, "anchor"), "profile");
  const std::string* profile_id = core::json_text_member(profile, "id");
  if (profile_id == nullptr || *profile_id != kFiniteCountingProfileId) return {};
  const json& cases = core::json_member_or_null(core::json_member_or_null(*attempt, "result"), "cases");
  const json* found =
      cases.is_array() ? find_case_by_case_id(guide_case, cases.get_ref<const json::array_t&>()) : nullptr;
  if (found == nullptr) return std::unexpected(invalid_request_error("Choose a captured guide case."));
  state.pending_derivation = json{{"guideCase", guide_case}, {"snapshot", core::json_member_or_null(*found, "snapshot")}};
  return {};
}

}  // namespace

Result<bool> store_is_counting_item(StoreConnection& connection, const json& args) {
  return store_names_item_of_family(connection, args, kCountingFamilyId);
}

Result<void> store_collect_counting_item_context(StoreConnection& connection, MathDocumentState& state,
                                                 const ItemRef& ref) {
  return store_collect_investigation_context(connection, state, ref, kCountingContextStore);
}

Result<void> store_resolve_counting_payload_refs(StoreConnection& connection, MathDocumentState& state,
                                                 const json& payload) {
  if (auto resolved = store_resolve_investigation_refs(connection, state, payload, kCountingContextStore);
      !resolved) {
    return resolved;
  }
  if (auto source = resolve_counting_source_item(connection, state, payload); !source) return source;
  return capture_counting_guide_case(connection, state, payload);
}

Result<void> store_write_counting_contexts(StoreConnection& connection, std::string_view notebook_id,
                                           const std::vector<CountingContext>& contexts) {
  return store_write_investigation_contexts(connection, notebook_id, contexts, kCountingContextStore);
}

Result<ItemReviewInput> store_load_counting_item_review(StoreConnection& connection, const json& args) {
  return store_load_investigation_item_review(connection, args);
}

Result<json> store_read_named_counting_view(StoreConnection& connection, const json& args) {
  return store_read_view_of_named_notebook(connection, args, store_read_counting_view);
}

}  // namespace kelvra::app
