/*
 * Supplies the counting-specific pieces that the shared investigation store template needs, and
 * two functions around it. One gathers into a document state the records a request payload
 * reaches, returning at the first step that fails. The other checks an item's bindings against the
 * sources still current and, if one is released, stores a new context version and a new item
 * version that names it.
 */
#include "app/store/domains/counting.h"

#include <algorithm>
#include <array>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/document/item_family_ids.h"
#include "app/identity/counting.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/geometry.h"
#include "app/store/domains/integers.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/domains/sequences.h"
#include "app/store/math_document_store.h"
#include "app/store/record_readers.h"
#include "app/store/view_investigation.h"

namespace kelvra::app {

const InvestigationDomainRecords<CountingContext> kCountingDomainRecords{
    .contexts =
        {
            .family_id = kCountingFamilyId,
            .table = "counting_contexts",
            .absent_context = "The counting context is absent.",
            .other_notebook = "The counting context belongs to another notebook.",
            .contexts = &MathDocumentState::counting_contexts,
            .read = store_read_counting_context,
            .insert = store_insert_counting_record_text,
        },
    .changed = &MathDocumentChange::counting_contexts,
    .view = store_read_counting_view,
    .question_mismatch = "This question does not match the counting's recorded context.",
};

namespace {

// A counting model or value may be copied from a sequence, integer or
// construction item: each loads its own part.
constexpr std::array<InvestigationPayloadResolver, 3> kCountingSourceHandovers = {
    SequenceStore::resolve_payload_refs,
    IntegerStore::resolve_payload_refs,
    store_resolve_construction_refs,
};

}  // namespace

Result<void> store_resolve_counting_payload_refs(StoreConnection& connection, MathDocumentState& state,
                                                 const ReviewLoadPayload& payload) {
  if (auto resolved = CountingStore::resolve_payload_refs(connection, state, payload); !resolved) return resolved;
  if (auto source = store_resolve_investigation_source(connection, state, payload, kCountingDomainRecords.contexts,
                                                       kCountingSourceHandovers);
      !source) {
    return source;
  }
  // Runs last, so a payload refused by an earlier step captures no guide case.
  return store_capture_investigation_guide_case(connection, state, payload, kFiniteCountingProfileId);
}

// Returns true with `item` replaced by its new version, or false with `item` untouched when the
// family differs or no binding qualifies. An error also leaves `item` as it was, but the new
// context may already be inserted by then, so the caller has to roll back.
Result<bool> store_release_counting_bindings(StoreConnection& connection, std::string_view notebook_id, Item& item,
                                             const CurrentSources& current) {
  if (!item_has_family_id(item, kCountingFamilyId)) return false;
  if (!item.context_version_id) return std::unexpected(invalid_request_error("Missing Counting context."));
  auto context = store_read_counting_context(connection, "counting_contexts", notebook_id, *item.context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));

  // A binding rests on its sources together: it is released only once none
  // of them is left, unlike the integer and probability bindings, which any
  // lost source resets.
  bool released = false;
  for (CountingInputBinding& binding : context->bindings) {
    // The empty check is needed because `any_of` over no sources is false, which would make a
    // binding that never had sources look like one that lost them all.
    if (binding.sources.empty() || std::ranges::any_of(binding.sources, [&](const core::JsonBox& source) {
          return source_refers_to(current, *source);
        })) {
      continue;
    }
    // Only the value and the sources are reset; the parameter id and `copied_from` stay with the
    // binding.
    binding.binding = binding::Local{};
    binding.sources.clear();
    released = true;
  }
  if (!released) return false;

  // The old id must move to `parent_id` before the next line overwrites it.
  context->parent_id = std::move(context->id);
  context->id = new_uuid_text();
  Item next = item;
  next.parent_version_id = item.id;
  next.id = new_uuid_text();
  next.context_version_id = context->id;
  // The context goes in before the item row that names it; the reverse order would store an item
  // pointing at a context that does not exist yet.
  if (auto saved = CountingStore::write_contexts(connection, notebook_id, {*context}); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  auto text = wire_write_item_json(next);
  if (!text) return std::unexpected(invalid_data_error());
  if (auto saved = store_insert_counting_record_text(connection, "math_items", notebook_id, next.id, *text); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  item = std::move(next);
  return true;
}

}  // namespace kelvra::app
