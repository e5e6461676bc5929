#pragma once

// The stored versions of geometry constructions (one row per version,
// appended and never changed) and the loading of everything a functions or
// geometry review may touch. The review never reads the store, so before it
// runs the state gathers the closure: the document's constructions with
// their groups and member items, the document's function items with their
// groups, measured constructions and linked functions, and what the payload
// names. Nothing here commits: every call runs inside the caller's
// transaction, and a failed load leaves a state the caller discards.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/question_context_json.h"
#include "app/json/review_load_request.h"
#include "app/store/document_change.h"
#include "app/store/item_review_store.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The deepest closure step accepted: each step into a construction's
// members, an item's measured construction or an item's linked function
// goes one deeper.
inline constexpr std::size_t kGeometryClosureDepthMax = 64;

// Loads, in order: the constructions of the state's current document, the
// function items among the state's items (as listed when it starts), the
// payload's `constructionRef`, its `item`, `sourceItem` and `sourceFunction`,
// its `measurement.constructionRef` (null there is refused) and the group of
// its `scopeRef`. Absent or null references are skipped, and so is an item
// the notebook does not hold (the command refuses it in its own words); a
// reference that does not read is invalid_data.
Result<void> store_resolve_construction_refs(StoreConnection& connection, MathDocumentState& state,
                                             const ReviewLoadPayload& payload);

// Adds one construction version (unless loaded already), its group and its
// member items. Deeper than kGeometryClosureDepthMax is invalid_request "The
// construction closure is too deep."; a stored version of another identity
// "The construction identity differs from its version.".
Result<void> store_load_construction_closure(StoreConnection& connection, MathDocumentState& state,
                                             const ConstructionRef& ref, std::size_t depth);

// Adds one item version (unless loaded already) with its scalar context,
// and for a function item its group and measured construction, and for any
// interpreted item its linked function (`functionRef`). Each version is
// followed once per load, so two functions that name each other end there.
// Deeper than kGeometryClosureDepthMax is invalid_request "The captured
// dependency closure is too deep."; a stored version of another identity
// "The item identity differs from its version.".
Result<void> store_load_item_closure(StoreConnection& connection, MathDocumentState& state, const ItemRef& ref,
                                     std::size_t depth);

// Appends the change's construction versions, each stamped `created_at`
// (the one time of the whole change), then, when the change carries a
// geometry selection, saves it as the geometry view's selection (checked
// against the current document, so after its head moved). A version of
// another notebook is invalid_data; a record text over 256 KiB is
// invalid_request "Keep a construction record within 256 KiB." and writes
// nothing of it. The first failure is returned.
Result<void> store_append_geometry_constructions(StoreConnection& connection, std::string_view notebook_id,
                                                 const MathDocumentChange& change, const std::string& created_at);

// The records a question on functions and constructions is answered from:
// the payload names an object of a recorded construction ({constructionRef,
// objectRef}) or a function or geometry item as a whole ({item}). The
// records are loaded afresh from the payload alone (the current document is
// not read) into a state with the notebook's current draft, ink revision and
// notation; the loads' refusals pass through. The facts are the captured
// inputs of the target in that state (capture_geometry_question_target of
// app/foundation/geometry/captured_inputs.h). Nothing is written.
Result<MathDocumentState> store_read_geometry_question(StoreConnection& connection, std::string_view notebook_id,
                                                       const ReviewLoadPayload& payload);

// What the settling of a revised document's function and construction links
// reads, inside the caller's transaction: none when the document lists no
// construction and no function item (an item that does not read counts as
// one, so that the load answers its refusal). Otherwise the notebook's
// current draft, ink revision and notation with `document` as the current
// document, the closures of its items, its groups and its constructions.
Result<std::optional<MathDocumentState>> store_load_geometry_link_review(StoreConnection& connection,
                                                                         std::string_view notebook_id,
                                                                         const Document& document);

// Stores what settling the links made: the change's item versions (each
// within 256 KiB, else invalid_request "Keep a construction record within
// 256 KiB."), then, when it has construction versions or a geometry
// selection, those stamped with the store's time as
// store_append_geometry_constructions appends them. The first failure is
// returned.
Result<void> store_save_geometry_link_review(StoreConnection& connection, std::string_view notebook_id,
                                             const MathDocumentChange& review);

// Whether the item version `versionId` of the notebook `notebookId` (both
// required text) is a real function or geometry item: its meaning's family
// is exactly {"id": "scalar-v1", "version": 3}, no other member, an integer
// version. An `itemId` beside them is not looked at; a version that is not
// the notebook's is not_found, not false.
Result<bool> store_is_scalar_v3_item(StoreConnection& connection, const ItemVersionArguments& ids);

// The item a functions or geometry request names by `versionId` in its
// payload (or, without one, in the arguments), which the foundation reads
// as named by {"item": {itemId, versionId}} instead (the records'
// name_item_in_place_of_version); none when it names none so. The version
// must belong to the notebook (`notebookId`, required then), and an `itemId`
// beside it must be its item, else invalid_request "The item identity
// differs from its version.".
Result<std::optional<ItemRef>> store_name_geometry_item(StoreConnection& connection,
                                                        const ReviewLoadRequest& request);

// The review input of a functions or geometry computation: the arguments
// naming the item store_name_geometry_item finds, loaded as
// store_load_item_review loads them, with that item.
Result<NamedItemReview> store_load_named_geometry_item_review(StoreConnection& connection,
                                                              const ReviewLoadRequest& request);
// The review input alone.
Result<ItemReviewInput> store_load_geometry_item_review(StoreConnection& connection, const ReviewLoadRequest& request);

}  // namespace kelvra::app
