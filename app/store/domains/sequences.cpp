#include "app/store/domains/sequences.h"

#include "app/identity/sequences.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/record_readers.h"
#include "app/store/view_investigation.h"

namespace kelvra::app {

namespace {

const InvestigationStore<SequenceContext> kSequenceContextStore{
    .family_id = kSequenceFamilyId,
    .table = "sequence_contexts",
    .absent_context = "The sequence context is absent.",
    .other_notebook = "The sequence context belongs to another notebook.",
    .contexts = &MathDocumentState::sequence_contexts,
    .read = store_read_sequence_context,
    .insert = store_insert_sequence_record_text,
};

}  // namespace

Result<bool> store_is_sequence_item(StoreConnection& connection, const nlohmann::json& args) {
  return store_names_item_of_family(connection, args, kSequenceFamilyId);
}

Result<void> store_collect_sequence_item_context(StoreConnection& connection, MathDocumentState& state,
                                                const ItemRef& ref) {
  return store_collect_investigation_context(connection, state, ref, kSequenceContextStore);
}

Result<void> store_resolve_item_scope_refs(StoreConnection& connection, MathDocumentState& state,
                                                const nlohmann::json& payload) {
  return store_resolve_investigation_refs(connection, state, payload, kSequenceContextStore);
}

Result<void> store_write_sequence_contexts(StoreConnection& connection, std::string_view notebook_id,
                                          const std::vector<SequenceContext>& contexts) {
  return store_write_investigation_contexts(connection, notebook_id, contexts, kSequenceContextStore);
}

Result<bool> store_refresh_sequence_items(StoreConnection& connection, std::string_view notebook_id, Document& document,
                                         InvestigationLinkCheck follow) {
  return store_recheck_investigation_items(connection, notebook_id, document, kSequenceContextStore,
                                           &MathDocumentChange::sequence_contexts, follow);
}

Result<ItemReviewInput> store_load_sequence_item_review(StoreConnection& connection, const nlohmann::json& args) {
  return store_load_investigation_item_review(connection, args);
}

Result<nlohmann::json> store_read_named_sequence_view(StoreConnection& connection, const nlohmann::json& args) {
  return store_read_view_of_named_notebook(connection, args, store_read_sequence_view);
}

Result<MathDocumentState> store_read_sequence_question(StoreConnection& connection, std::string_view notebook_id,
                                                      const ItemRef& item, std::string_view context_id) {
  return store_read_investigation_question(connection, notebook_id, item, context_id, kSequenceContextStore,
                                           "This question does not match the sequence's recorded context.");
}

}  // namespace kelvra::app
