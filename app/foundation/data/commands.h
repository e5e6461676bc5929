#pragma once

// The notebook commands that change data items: accepting a reviewed
// dataset (a new item, or a new version of one), branching an item into an
// independent dataset, editing its rows, appending an imported table, and
// keeping a data analysis as a working step. Each answers the change the
// notebook command applier stores after its stale check; nothing is read
// from the store or written here, so the whole review (table parsing and
// hashing included) runs before the write transaction.

#include <string_view>

#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/json/document_command.h"
#include "app/store/document_change.h"
#include "app/store/item_review_store.h"

namespace kelvra::app {

// accept_data, branch_data, edit_data_rows, append_data_import and
// append_working_step on a data item, the notebook command envelope's
// `payload` (null when absent) read once, by the command's name, into the
// record its steps take.
//
// Every command first requires the payload's `baseDocumentId` (null when
// absent) to be the current document's id, or null without one
// (stale_document "Review the current document before editing data."), and
// answers a new document version with a fresh id whose parent is the
// current document. The dataset commands then find the item the payload's
// `item` names (`replaceItem` when `item` is absent; none makes a new item):
// stale_item "Use the current dataset version." unless the document lists
// that version, stale_context "Use the current data context." unless a
// given `contextId` is its context's id; invalid_request "Unknown Data
// change." for any other name. Each writes the next dataset version with
// its context and the next item version, which replaces the item in the
// document (a branch is listed beside it): "Keep at most 100 active
// items." when the document would hold more.
//
// A working step ("Keep at most 100 Working steps.") keeps the answer of a
// data analysis of the payload's `item` as evidence.
Result<MathDocumentChange> review_data_item(std::string_view name, const DocumentCommand& command,
                                            const ItemReviewInput& input);

}  // namespace kelvra::app
