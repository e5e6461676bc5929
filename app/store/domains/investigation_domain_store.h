#pragma once

// The store of an investigation domain whose items need nothing beyond what
// every such domain keeps (an item names one version of its context, which
// may bind symbols of one algebra group version): the calls of
// investigation_contexts.h and linked_item_follow_up.h, bound to the
// domain's records, so that each stands wherever a plain function is
// expected (a guide's capture, a resolver's handover, a source review). The
// review never reads the store, so these loads gather, before it runs, the
// items, contexts and groups a request reaches. Nothing here commits: every
// call runs inside the caller's transaction.

#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/question_context_json.h"
#include "app/json/review_load_request.h"
#include "app/store/document_change.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/domains/linked_item_follow_up.h"
#include "app/store/item_review_store.h"
#include "app/store/sql.h"
#include "app/store/view_investigation.h"

namespace kelvra::app {

// What such a domain keeps: how its contexts are stored, where a change
// carries its new contexts, how its view state is read, and the refusal of
// a question asked in a context other than the item's.
template <typename Context>
struct InvestigationDomainRecords {
  using ContextType = Context;
  InvestigationStore<Context> contexts;
  std::vector<Context> MathDocumentChange::*changed;
  InvestigationViewRead view;
  std::string_view question_mismatch;
};

template <const auto& Records>
struct InvestigationDomainStore {
  using Context = typename std::remove_cvref_t<decltype(Records)>::ContextType;

  // Whether `versionId` (of `notebookId`, both required text) is an item of
  // the domain's family, whatever its version. A version the notebook does
  // not hold is not_found.
  static Result<bool> is_item(StoreConnection& connection, const ItemVersionArguments& ids) {
    return store_names_item_of_family(connection, ids, Records.contexts.family_id);
  }

  // Adds the item version (unless held) and, for an item of the family, its
  // context with the context's group (unless held). An item of the family
  // without a context is refused with the store's `absent_context`.
  static Result<void> collect_item_context(StoreConnection& connection, MathDocumentState& state,
                                           const ItemRef& ref) {
    return store_collect_investigation_context(connection, state, ref, Records.contexts);
  }

  // The contexts of the document's items of the family, then the payload's
  // `item` and `replaceItem` and the group of its `scopeRef` (null counts as
  // absent; a value that is no reference is invalid_data).
  static Result<void> resolve_payload_refs(StoreConnection& connection, MathDocumentState& state,
                                           const ReviewLoadPayload& payload) {
    return store_resolve_investigation_refs(connection, state, payload, Records.contexts);
  }

  // Stores new context versions in order: one of another notebook is
  // invalid_request with the store's `other_notebook`; a record text over
  // the record bound is refused as the domain's insert refuses it.
  static Result<void> write_contexts(StoreConnection& connection, std::string_view notebook_id,
                                     const std::vector<Context>& contexts) {
    return store_write_investigation_contexts(connection, notebook_id, contexts, Records.contexts);
  }

  // The follow-up after the sources of the document changed:
  // store_recheck_investigation_items with `follow`, the domain's group
  // follow-up, handed down from above.
  static Result<bool> recheck_items(StoreConnection& connection, std::string_view notebook_id, Document& document,
                                    InvestigationLinkCheck follow) {
    return store_recheck_investigation_items(connection, notebook_id, document, Records.contexts, Records.changed,
                                             follow);
  }

  // The review input of a command of the domain, with `versionId` read as
  // the item.
  static Result<ItemReviewInput> load_item_review(StoreConnection& connection, const ReviewLoadRequest& request) {
    return store_load_investigation_item_review(connection, request);
  }

  // The domain's view read: the view state of `notebookId`, answered as
  // store_read_view_of_named_notebook answers it (its type is deduced where
  // the read is used, so this header needs the JSON library's declarations
  // alone).
  static auto read_named_view(StoreConnection& connection, const ItemVersionArguments& ids) {
    return store_read_view_of_named_notebook(connection, ids, Records.view);
  }

  // What a question on an item of the domain is answered from: a state with
  // the notebook's draft, ink revision and notation, the item, its context
  // and group. The item's recorded context must be `context_id`, else
  // invalid_request `question_mismatch`. Nothing is written.
  static Result<MathDocumentState> read_question(StoreConnection& connection, std::string_view notebook_id,
                                                 const ItemRef& item, std::string_view context_id) {
    return store_read_investigation_question(connection, notebook_id, item, context_id, Records.contexts,
                                             Records.question_mismatch);
  }
};

}  // namespace kelvra::app
