#pragma once

// What one review of proposed math items needs from the store, gathered in
// one read before the review runs: the notebook, its current math document
// with the document's items, scalar contexts and working steps, the draft
// the proposal comes from, the batch of proposed items, the current ink and
// the notebook's notation. The checks that belong to the store (the named
// records belong to the notebook, a replaced item is current, passages lie on
// active pages, a review stays within its size) are made here; the review
// itself is made by the family appliers from the state.

#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "app/document/item_review_input.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_ref.h"
#include "app/json/review_load_request.h"
#include "app/store/sql.h"

namespace kelvra::app {

// What a registered operation reads of a notebook: its notation and the
// current document's items with their contexts (no steps, drafts or
// reviews, so a run stays cheap however long the working grows), read for
// the notebook `notebookId` (required). Every
// record it holds is written once, so the state of one document version is
// read once per connection and shared by the operations that follow.
Result<std::shared_ptr<const MathDocumentState>> store_load_operation_state(StoreConnection& connection,
                                                                            const ItemVersionArguments& ids);

// Loads the review of a request: `notebookId` (required) and the payload,
// which is the arguments' `payload` when present and the arguments
// themselves otherwise. The payload
// names the batch (`batchId`), or page `passages` to prepare it from, or else
// the batch is prepared from the draft (`draftVersionId`, else the current
// draft); `replaceItem` marks the batch's only item as the replacement of a
// current item unless the payload also has `mode`, `specification`,
// `inputs` or `name`. The connected-algebra groups and systems of the
// document and of the payload are loaded with their contexts and members,
// and each investigation domain's items with their contexts (the data items
// with their dataset versions, the rows of those the payload names, and the
// staged import it names). Nothing is written; the first failure is
// returned.
Result<ItemReviewInput> store_load_item_review(StoreConnection& connection, const ReviewLoadRequest& request);

// A review input loaded for arguments that name an item by its version id,
// with the item version the loader found by it, when they did.
struct NamedItemReview {
  ItemReviewInput review;
  std::optional<ItemRef> named;
};
// The review input of `request` naming `named` (when there is one) as the
// load's `name` names it.
Result<NamedItemReview> store_load_item_review_naming(StoreConnection& connection, const ReviewLoadRequest& request,
                                                      std::optional<ItemRef> named,
                                                      void (ReviewLoadRequest::*name)(const ItemRef&));

}  // namespace kelvra::app
