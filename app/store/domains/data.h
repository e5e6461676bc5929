#pragma once

// The stored records of data items. A data item version names one version
// of its data context (table data_contexts); the context names one dataset
// version (data_versions), which lists the row chunks (data_chunks) holding
// its rows in order; beside each version its source dependencies
// (data_source_dependencies) gather every distinct source its cells
// require. All are immutable: a new version is a new record, and an id is
// never reused for other contents. The review never reads the store, so the
// loads here gather, before it runs, the data items, contexts, versions and
// rows a request reaches, and the staged import it names. Nothing here
// commits: every call runs inside the caller's transaction.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/question_context_json.h"
#include "app/json/review_load_request.h"
#include "app/store/document_change.h"
#include "app/store/item_review_store.h"
#include "app/store/sql.h"
#include "core/data/records.h"

namespace kelvra::app {

// Whether `versionId` (of `notebookId`, both required text) is a
// data item: its meaning's family id is "data-investigation-v1", whatever
// its version. A version the notebook does not hold is not_found.
Result<bool> store_is_data_item(StoreConnection& connection, const ItemVersionArguments& ids);

// The review input of a data command, with `versionId` read as the item; an
// `itemId` beside it that is not its item is invalid_request "Item and
// version do not match.".
Result<ItemReviewInput> store_load_data_item_review(StoreConnection& connection, const ReviewLoadRequest& request);

// Adds the item version (unless held) and, for a data item, its data context
// and dataset version (each unless held) and, with `with_rows`, the rows of
// every chunk of the version the state does not hold yet. The stored
// version must be of the reference's item (invalid_request "Item and
// version do not match."); a data item without a context is invalid_request
// "Missing data context."; stored rows that do not read are invalid_data.
Result<void> store_collect_data_item_context(StoreConnection& connection, MathDocumentState& state,
                                             const ItemRef& ref, bool with_rows);

// What a question on a data item is answered from: a state with the
// notebook's draft, ink revision and notation, the item, its context, its
// dataset version and the rows of its chunks. The item's recorded context
// must be `context_id`, else invalid_request "This question does not match
// the data's recorded context."; the collect's refusals come first. The
// probability models the selection's `arguments` compare with (its own
// `model`, a membership's or a claim's) are read with their contexts, so a
// selected comparison can be computed again. Nothing is written.
Result<MathDocumentState> store_read_data_question(StoreConnection& connection, std::string_view notebook_id,
                                                   const ItemRef& item, std::string_view context_id,
                                                   const std::optional<nlohmann::json>& selection);
// The same for the whole item, without a selection.
Result<MathDocumentState> store_read_data_question(StoreConnection& connection, std::string_view notebook_id,
                                                   const ItemRef& item, std::string_view context_id);

// The data items of the document without their rows (the list taken as it
// stands on entry); then with their rows the items of `sourceData.item`
// (only an object), `item` and `replaceItem` (null counts as absent; a
// reference that does not read is invalid_data); then, for a text
// `importId`, the staged import with the bytes of its file: not_found when
// the notebook has no such import, invalid_request "This import was
// discarded." for a discarded one, "Missing assetId." without a text asset.
Result<void> store_resolve_data_payload_refs(StoreConnection& connection, ItemReviewInput& input,
                                             const ReviewLoadPayload& payload);

// Stores a change's data records, in this order, stopping at the first
// refusal: the data view's new state; uploaded files, then their chunks
// ("Missing id." for one without a text `id`); row chunks as
// {id, notebookId, rows}; dataset versions (one of another notebook is
// invalid_request "Foreign dataset."; every chunk it lists must be stored,
// else not_found), each with its source dependencies; data contexts
// ("Foreign dataset context."; the version it names must be stored, else
// not_found). A record already stored with the same text is written as
// nothing; one stored with other contents is refused.
Result<void> store_write_data_records(StoreConnection& connection, std::string_view notebook_id,
                                      const DataRecordWrites& writes);

// The elements of each record's `sources` array, record after record; a
// record whose `sources` is missing or no array gives none.
std::vector<nlohmann::json> flatten_sources(const std::vector<nlohmann::json>& records);

// The texts of an inserted row (an object keyed by column id) in column
// order; a column whose member is missing or not a text is invalid_request
// "Supply all cells for an inserted row.".
Result<std::vector<std::string>> inserted_row_cells(const std::vector<core::data::Column>& columns,
                                                    const nlohmann::json& row);

}  // namespace kelvra::app
