#pragma once

// Guides about one data item. Starting one captures the item with its data
// context, dataset version and an excerpt of its rows; the rows themselves
// travel only in memory to the guide's check, never into the stored
// request. A checked recipe is applied as the item's Data view: the
// analysis the guide showed opens in the workspace, and the observations
// stay as they are.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The capture row of start_guide for data items: nothing when the payload's
// `item` is no object or names a version of another family; else the guide
// request context {guideAnchor, mathematicalRevisionId (null),
// questionContext}. The item is loaded with the arguments of the payload's
// `questionContext.selection` (an object, else none) as the data request,
// its `item` and `notebookId` set to the payload's and the notebook's. An
// `item` without a text `versionId` is invalid_request "Missing
// versionId."; a version the notebook does not hold is the store's
// not_found. The question context is the payload's own "dataSelection"
// when it names this item and the captured context (stale_context "Choose
// this Data version's selection." otherwise), else {kind "item", itemRef,
// contextVersionId: the captured context's id}.
Task<Result<std::optional<nlohmann::json>>> capture_data_guide(ServiceHandle service, const nlohmann::json& args,
                                                               const OpenNotebookView& view);

// The data rows a data guide's check reads: `snapshot.localChunks` set to
// every chunk of the captured item's dataset, loaded afresh with
// {notebookId, item: {itemId, versionId: the snapshot item's id}}.
Result<void> add_data_guide_chunks(StoreConnection& connection, const std::string& notebook_id,
                                   nlohmann::json& snapshot);

// apply_guided_case of a data guide, whose stored attempt is `attempt`: the
// recipe on the chosen case's passed card of the payload's `stepId` becomes
// the captured item's Data view (lens "distribution", the recipe, the
// calculation, its column ids with an `xColumnId` shown as `columnId`) at
// the next view generation. Refused, in order: stale_guide "Choose the
// captured Data guide." when `expectedMathRevisionId` is not the captured
// item version; "Missing itemId." or "Missing id." for a captured item
// without them; stale_guide "The observations changed. Start a guide for
// the current dataset." once the current document no longer lists that
// version; invalid_data for a guide without a checked result; not_found
// "Choose a checked recipe." without the case; unchecked_recipe "Choose a
// successfully calculated recipe." without the step or a passed card of
// the case's label; invalid_data when the card's item, recipe or column
// ids do not fit the captured item (a guide restored from a copy may carry
// anything). Only the view changes, so nothing is
// recorded for undo.
Task<CommandAnswer> apply_data_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                           nlohmann::json attempt);

}  // namespace kelvra::app
