#pragma once

// The stored records of sequence items: each item version names
// one version of its sequence context (table sequence_contexts), which binds
// its parameters to exact values or the symbols of one
// algebra group version. The review never reads the store, so these loads
// gather, before it runs, the items, contexts and groups a request reaches.
// Nothing here commits: every call runs inside the caller's transaction.

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/sequences_json.h"
#include "app/json/question_context_json.h"
#include "app/store/item_review_store.h"
#include "app/document/math_document_state.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Whether `args.versionId` (of `args.notebookId`, both required text) is an
// sequence item: its meaning's family id is "sequence-v1",
// whatever its version. A version the notebook does not hold is not_found.
Result<bool> store_is_sequence_item(StoreConnection& connection, const nlohmann::json& args);

// Adds the item version (unless held) and, for a sequence item, its context
// with the context's group (unless held). A sequence item without a context
// is invalid_request "The sequence context is absent.".
Result<void> store_collect_sequence_item_context(StoreConnection& connection, MathDocumentState& state,
                                                const ItemRef& ref);

// The contexts of the document's sequence items, then the payload's `item`
// and `replaceItem` and the group of its `scopeRef` (null counts as absent;
// a value that is no reference is invalid_data).
Result<void> store_resolve_item_scope_refs(StoreConnection& connection, MathDocumentState& state,
                                                const nlohmann::json& payload);

// Stores new context versions in order: one of another notebook is
// invalid_request "The sequence context belongs to another notebook."; a
// record text over 256 KiB is invalid_request "Keep each sequence record
// within 256 KiB.".
Result<void> store_write_sequence_contexts(StoreConnection& connection, std::string_view notebook_id,
                                          const std::vector<SequenceContext>& contexts);

// The review input of a sequence command, with `versionId` read as the item.
Result<ItemReviewInput> store_load_sequence_item_review(StoreConnection& connection, const nlohmann::json& args);

// read_sequence_view: the view state of `args.notebookId`.
Result<nlohmann::json> store_read_named_sequence_view(StoreConnection& connection, const nlohmann::json& args);

// What a question on a sequence item is answered from: a state with the
// notebook's draft, ink revision and notation, the item, its context and
// group. The item's recorded context must be `context_id`, else
// invalid_request "This question does not match the sequence's recorded
// context.". Nothing is written.
Result<MathDocumentState> store_read_sequence_question(StoreConnection& connection, std::string_view notebook_id,
                                                      const ItemRef& item, std::string_view context_id);

}  // namespace kelvra::app
