#pragma once

// The stored records of counting items: each item version names one version
// of its counting context (table counting_contexts), which binds the
// parameters of its counting specification to typed values, copied results
// or the symbols of one algebra group version. The review never reads the
// store, so these loads gather, before it runs, the items, contexts and
// groups a request reaches, with the item a value or model is copied from
// and the captured case of a counting guide. Nothing here commits: every
// call runs inside the caller's transaction.

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/counting_json.h"
#include "app/json/question_context_json.h"
#include "app/json/review_load_request.h"
#include "app/store/item_review_store.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Whether `versionId` (of `notebookId`, both required text) is a
// counting item: its meaning's family id is "counting-investigation-v1",
// whatever its version. A version the notebook does not hold is not_found.
Result<bool> store_is_counting_item(StoreConnection& connection, const ItemVersionArguments& ids);

// Adds the item version (unless held) and, for a counting item, its context
// with the context's group (unless held). A counting item without a context
// is invalid_request "The counting context is absent.".
Result<void> store_collect_counting_item_context(StoreConnection& connection, MathDocumentState& state,
                                                 const ItemRef& ref);

// The contexts of the document's counting items, then the payload's `item`
// and `replaceItem` and the group of its `scopeRef` (null counts as absent;
// a value that is no reference is invalid_data). Then the source item: the
// `item` of `sourceValue` when that key is present (even as null), else of
// `sourceModel`, is collected here and handed to the sequence, integer and
// construction resolvers, so its own domain loads what it needs. Last the
// `guideCase`: a case of a counting guide is captured as {guideCase,
// snapshot}; a guide of another profile captures nothing.
Result<void> store_resolve_counting_payload_refs(StoreConnection& connection, MathDocumentState& state,
                                                 const ReviewLoadPayload& payload);

// Stores new context versions in order: one of another notebook is
// invalid_request "The counting context belongs to another notebook."; a
// record text over 256 KiB is invalid_request "Keep each counting record
// within 256 KiB.".
Result<void> store_write_counting_contexts(StoreConnection& connection, std::string_view notebook_id,
                                           const std::vector<CountingContext>& contexts);

// The review input of a counting command, with `versionId` read as the item.
Result<ItemReviewInput> store_load_counting_item_review(StoreConnection& connection, const ReviewLoadRequest& request);

// What a question on a counting item is answered from: a state with the
// notebook's draft, ink revision and notation, the item, its context and
// group. The item's recorded context must be `context_id`, else
// invalid_request "This question does not match the counting's recorded
// context.". Nothing is written.
Result<MathDocumentState> store_read_counting_question(StoreConnection& connection, std::string_view notebook_id,
                                                       const ItemRef& item, std::string_view context_id);

}  // namespace kelvra::app
