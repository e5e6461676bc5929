#pragma once

// What the integer, sequence and counting stores share: an investigation
// item names one version of its domain context, kept in a table of the
// domain's own, and that context may be bound to one version of an algebra
// group. A review never reads the store, so before it runs the item, its
// context and the context's group are collected into the state, each
// version once; and the context versions a review made are written back,
// each checked to belong to the notebook and kept within its record bound.
//
// Nothing here commits: every call runs on the caller's connection inside
// the caller's transaction.

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_ref.h"
#include "app/json/question_context_json.h"
#include "app/json/review_load_request.h"
#include "app/store/item_review_store.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The item version a family test looks at: `versionId` of the notebook
// `notebookId` (both required text, read in that order). An `itemId` beside
// them is not looked at.
Result<std::shared_ptr<const Item>> store_read_family_tested_item(StoreConnection& connection,
                                                                  const ItemVersionArguments& ids);

// The family test of a command's `notebookId` and `versionId` (both
// required text): the version must be an item of the notebook. The family
// is named by its id alone (item_has_family_id; its version is not looked
// at).
Result<bool> store_names_item_of_family(StoreConnection& connection, const ItemVersionArguments& ids,
                                        std::string_view family_id);

// The item version an investigation command names by its ids: when
// `versionId` is text, the version (of the notebook `notebookId`) is read,
// an `itemId` beside it (null included) must be its item, else
// invalid_request `mismatch`, and its reference is the item the review reads
// (and an investigation's answer echoes). Otherwise none: the arguments'
// own `item` names it.
inline constexpr std::string_view kItemIdentityDiffers = "The item identity differs from its version.";
Result<std::optional<ItemRef>> store_name_investigation_item(StoreConnection& connection,
                                                             const ReviewLoadRequest& request,
                                                             std::string_view mismatch = kItemIdentityDiffers);

// The review input of those arguments naming that item, loaded as
// store_load_item_review loads it, with the item named when it was.
Result<NamedItemReview> store_load_named_item_review(StoreConnection& connection, const ReviewLoadRequest& request,
                                                     std::string_view mismatch = kItemIdentityDiffers);
// The review input alone.
Result<ItemReviewInput> store_load_investigation_item_review(StoreConnection& connection,
                                                             const ReviewLoadRequest& request,
                                                             std::string_view mismatch = kItemIdentityDiffers);

// How the item a request names is collected into a state with the records
// of its own an operation reads (its domain's context, a data item's
// dataset version and rows).
using NamedItemCollector = Result<void> (*)(StoreConnection&, MathDocumentState&, const ItemRef&);

// The review input of a request read with the item it names alone, for an
// operation that reads nothing else of the notebook: the notebook row, the
// current document's record (none of its items, steps, groups or
// constructions), the item (named by `versionId`, else by the payload's
// `item`) as `collect` collects it, the current draft, the ink and the
// notation. None when the request names anything more (a payload of its
// own, a batch, passages, a draft version, a replaced item, a group,
// system, construction, proof, source, model, guide case, run or import),
// when the notebook has no current document, when a read fails, or when the
// current draft holds more statements than one review takes:
// store_load_named_item_review loads those, and refuses each as it does.
std::optional<NamedItemReview> store_load_named_item_alone(StoreConnection& connection,
                                                           const ReviewLoadRequest& request,
                                                           NamedItemCollector collect);

// A state with only the notebook's current draft, ink revision and
// notation: what a question on a domain's records starts from, without the
// current document.
Result<MathDocumentState> store_fresh_question_state(StoreConnection& connection, std::string_view notebook_id);

// How one domain's contexts are kept.
template <typename Context>
struct InvestigationStore {
  std::string_view family_id;
  std::string_view table;
  std::string_view absent_context;   // an item of the family without a context
  std::string_view other_notebook;   // a context of a write list naming another notebook
  std::vector<Context> MathDocumentState::*contexts;
  Result<Context> (*read)(StoreConnection&, std::string_view table, std::string_view notebook_id,
                          std::string_view record_id);
  Result<void> (*insert)(StoreConnection&, std::string_view table, std::string_view notebook_id,
                         std::string_view record_id, std::string_view text);
  // What a domain reads of a payload beside its item references, in the
  // order the references are read: `named_items` after the document's items
  // and before `item`, `named_records` after `replaceItem` and before
  // `scopeRef`. Most domains have neither.
  Result<void> (*named_items)(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&) = nullptr;
  Result<void> (*named_records)(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&) = nullptr;
};

// A resolver of the payload references of one domain.
using InvestigationPayloadResolver = Result<void> (*)(StoreConnection&, MathDocumentState&, const ReviewLoadPayload&);

// Adds the item version (unless the state holds it) and, for an item of the
// store's family, its context with the context's group (unless held). The
// version must be of the notebook and of the reference's item ("The item
// identity differs from its version."); an item of the family without a
// context is refused with the store's message.
template <typename Context>
Result<void> store_collect_investigation_context(StoreConnection& connection, MathDocumentState& state,
                                                 const ItemRef& ref, const InvestigationStore<Context>& store);

// Collects every item of the store's family among the state's items (as
// listed when it starts), then the payload's `item` and `replaceItem`, then
// loads the group its `scopeRef` names. Null counts as absent; a value that
// is not a reference is invalid_data.
template <typename Context>
Result<void> store_resolve_investigation_refs(StoreConnection& connection, MathDocumentState& state,
                                              const ReviewLoadPayload& payload,
                                              const InvestigationStore<Context>& store);

// The item a proposal copies a value or a model from: the `item` of
// `sourceValue` when that key is present (even as null), else of
// `sourceModel`. It is collected into the store's domain and then handed,
// as a payload naming only `item`, to each of `handovers` in order, so the
// source's own domain loads what it needs. A source without an object
// `item` is skipped; one that is no reference is invalid_data.
template <typename Context>
Result<void> store_resolve_investigation_source(StoreConnection& connection, MathDocumentState& state,
                                                const ReviewLoadPayload& payload,
                                                const InvestigationStore<Context>& store,
                                                std::span<const InvestigationPayloadResolver> handovers);

// The payload's `guideCase` (null counts as absent): a case of a guide asked
// under `profile_id` is captured as {guideCase, snapshot} in the state's
// pending derivation ("Choose a captured guide case." when the guide lists
// no such case); a guide of another profile captures nothing.
Result<void> store_capture_investigation_guide_case(StoreConnection& connection, MathDocumentState& state,
                                                    const ReviewLoadPayload& payload, std::string_view profile_id);

// Writes the contexts in list order; the first that names another notebook
// or exceeds the record bound stops the list.
template <typename Context>
Result<void> store_write_investigation_contexts(StoreConnection& connection, std::string_view notebook_id,
                                                const std::vector<Context>& contexts,
                                                const InvestigationStore<Context>& store);

// Passes when the state holds the item's version and it records
// `context_id`; otherwise invalid_request `mismatch`. A question is answered
// only in the context it was asked in.
Result<void> check_question_item_context(const MathDocumentState& state, const ItemRef& item,
                                         std::string_view context_id, std::string_view mismatch);

// The question state (store_fresh_question_state) with the item collected;
// the item's recorded context must be `context_id`, else invalid_request
// `mismatch`.
template <typename Context>
Result<MathDocumentState> store_read_investigation_question(StoreConnection& connection,
                                                            std::string_view notebook_id, const ItemRef& item,
                                                            std::string_view context_id,
                                                            const InvestigationStore<Context>& store,
                                                            std::string_view mismatch);

}  // namespace kelvra::app
