#include "app/store/domains/integers.h"

#include "app/identity/integers.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/record_readers.h"
#include "app/store/view_investigation.h"

namespace kelvra::app {

namespace {

const InvestigationStore<IntegerContext> kIntegerContextStore{
    .family_id = kIntegerFamilyId,
    .table = "integer_contexts",
    .absent_context = "The integer context is absent.",
    .other_notebook = "The integer context belongs to another notebook.",
    .contexts = &MathDocumentState::integer_contexts,
    .read = store_read_integer_context,
    .insert = store_insert_integer_record_text,
};

}  // namespace

Result<bool> store_is_integer_item(StoreConnection& connection, const nlohmann::json& args) {
  return store_names_item_of_family(connection, args, kIntegerFamilyId);
}

Result<void> store_collect_integer_item_context(StoreConnection& connection, MathDocumentState& state,
                                                const ItemRef& ref) {
  return store_collect_investigation_context(connection, state, ref, kIntegerContextStore);
}

Result<void> store_resolve_integer_payload_refs(StoreConnection& connection, MathDocumentState& state,
                                                const nlohmann::json& payload) {
  return store_resolve_investigation_refs(connection, state, payload, kIntegerContextStore);
}

Result<void> store_write_integer_contexts(StoreConnection& connection, std::string_view notebook_id,
                                          const std::vector<IntegerContext>& contexts) {
  return store_write_investigation_contexts(connection, notebook_id, contexts, kIntegerContextStore);
}

Result<bool> store_recheck_integer_items(StoreConnection& connection, std::string_view notebook_id, Document& document,
                                        InvestigationLinkCheck follow) {
  return store_recheck_investigation_items(connection, notebook_id, document, kIntegerContextStore,
                                           &MathDocumentChange::integer_contexts, follow);
}

Result<ItemReviewInput> store_load_integer_item_review(StoreConnection& connection, const nlohmann::json& args) {
  return store_load_investigation_item_review(connection, args);
}

Result<nlohmann::json> store_read_named_integer_view(StoreConnection& connection, const nlohmann::json& args) {
  return store_read_view_of_named_notebook(connection, args, store_read_integer_view);
}

Result<MathDocumentState> store_read_integer_question(StoreConnection& connection, std::string_view notebook_id,
                                                      const ItemRef& item, std::string_view context_id) {
  return store_read_investigation_question(connection, notebook_id, item, context_id, kIntegerContextStore,
                                           "This question does not match the integer's recorded context.");
}

}  // namespace kelvra::app
