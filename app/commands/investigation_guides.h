#pragma once

// The capture of a guide on one integer or sequence item: both families
// freeze the item with its recorded context and linked group as the guide's
// anchor, computed on a blocking worker under a permit taken without
// waiting, and differ only in their store, their computation and their
// words. A case of either is never applied as an edit: the family refuses
// it with its own words.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/item_review_store.h"
#include "app/store/notebook_opening.h"
#include "app/store/sql.h"

namespace kelvra::app {

struct InvestigationGuideCapture {
  std::string_view profile;
  // The question context kind of a selection inside the item's results,
  // and the refusal's words when it belongs to another item or context.
  std::string_view selection_kind;
  std::string_view other_selection_message;
  // Whether the item test query {notebookId, versionId} names an item of
  // the family; not_found when the notebook holds no such version.
  Result<bool> (*is_item)(StoreConnection& connection, const nlohmann::json& query);
  // The review input of the item named by {notebookId, versionId, itemId}.
  Result<ItemReviewInput> (*load)(StoreConnection& connection, const nlohmann::json& args);
  // The captured item, context and group for the payload's `item`.
  Result<nlohmann::json> (*capture)(const MathDocumentState& workspace, const nlohmann::json& request);
};

// Whether the payload's `item` is an object naming a version of the family
// `is_item` tests, asked with the item test query {notebookId, versionId}:
// false for no object; the test's refusal (a version the notebook does not
// hold is not_found) ends the capture, as no later row could take it.
Result<bool> payload_names_family_item(NotebookService& service, const nlohmann::json& args,
                                       Result<bool> (*is_item)(StoreConnection&, const nlohmann::json&));

// Nothing when the payload's `item` is no object or names a version of
// another family; else the guide request context {guideAnchor,
// mathematicalRevisionId (null), questionContext}. An `item` without a text
// `versionId` is invalid_request "Missing versionId."; a version the notebook
// does not hold is the store's not_found. The question context
// is the payload's own when its kind is the family's selection and it reads
// (invalid_data otherwise) and names this item and its context
// (invalid_context otherwise); else {kind "item", itemRef, contextVersionId}.
Task<Result<std::optional<nlohmann::json>>> capture_investigation_guide(ServiceHandle service,
                                                                        const nlohmann::json& args,
                                                                        const OpenNotebookView& view,
                                                                        const InvestigationGuideCapture& family);

// apply_guided_case of an integer or sequence guide whose attempt was read:
// the chosen case (the first with the payload's `caseId`, "current"
// included; invalid_request "Choose a case from this guide." when none)
// answered with its family's refusal. The guide is anchored to an item
// version, never to the notebook's math revision, so the current
// mathematics is not compared with it: the family's own words, which send
// the person to the notebook's review, are the answer.
Task<CommandAnswer> refuse_investigation_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                                     nlohmann::json attempt);

}  // namespace kelvra::app
