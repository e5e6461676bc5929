#pragma once

// The stored versions of connected-algebra groups (Scope) and systems
// (System): one row per version, appended and never changed. The loaders
// add a version with everything it stands on (a group's context and member
// items, a system's group) to a loaded state, each version at most once, so
// the operations that follow read them from the state and never from the
// store. Nothing here commits: every call runs inside the caller's
// transaction, and a failed load leaves a state the caller discards.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"
#include "app/json/review_load_request.h"
#include "app/store/document_change.h"
#include "app/store/sql.h"

namespace kelvra::app {

class CurrentSources;

// Insert one version; a text over kRecordMaxBytes is result_limit "The
// algebra record exceeds 256 KiB." and writes nothing, and a repeated id is
// the store's own refusal.
Result<void> store_save_connected_scope(StoreConnection& connection, std::string_view notebook_id, const Scope& scope);
Result<void> store_save_connected_system(StoreConnection& connection, std::string_view notebook_id,
                                       const System& system);

// Adds the group version `ref` names, its context and its member items to
// `state` (the notebook is the state's). A group already loaded is not read
// again. The stored version must carry the reference's identity, its context
// the group's scopeId, and each member item the member's ids and the group's
// scopeId; otherwise invalid_request with the sentence of what differs.
Result<void> store_load_connected_group(StoreConnection& connection, MathDocumentState& state, const ScopeRef& ref);
// The same for a system version and, through it, its group.
Result<void> store_load_connected_system(StoreConnection& connection, MathDocumentState& state,
                                       const SystemRef& ref);

// Loads the groups and systems of the state's current document, in document
// order, then the group of the payload's `scope` (only when it is an object)
// and the system of its `system` (unless absent or null). A `scope` or
// `system` that is not a valid reference is invalid_data.
Result<void> store_resolve_connected_refs(StoreConnection& connection, MathDocumentState& state,
                                        const ReviewLoadPayload& payload);

// Appends the change's new group versions, then its new system versions,
// each stamped `created_at` (the one time of the whole change), then, when
// the change carries an algebra selection, saves it as the algebra view's
// selection (checked against the current document, so after its head moved).
// The first failure is returned; nothing after it is written.
Result<void> store_append_connected_versions(StoreConnection& connection, std::string_view notebook_id,
                                           const MathDocumentChange& change, const std::string& created_at);

// Carries changes of the document's items into its groups and systems, the
// first of the follow-ups after the sources of the document changed.
// `document` is the revised document; its algebraScopes and algebraSystems
// are updated in place and the answer says whether they changed. With
// `thought_cleared` both lists are emptied and nothing is read or written.
// Otherwise a group whose members all still name the document's version of
// their item, and whose given values cite only current sources, is left as
// it is; any other gets a new version (its members re-pointed, members no
// longer in the document dropped, and, when given values were dropped, a new
// context version), and each system of its old version a new version over
// the new one with its equations re-pointed to the new members.
Result<bool> store_refresh_connected_groups(StoreConnection& connection, std::string_view notebook_id,
                                          Document& document, bool thought_cleared, const CurrentSources& current);

// Whether the item version the arguments name (`notebookId`, `versionId`) is
// a connected algebra item: its meaning's family is exactly {"id":
// "scalar-v1", "version": 2}. An `itemId` member, null included, must be the
// version's item id (invalid_request "The item identity differs from its
// version."). A version without a meaning is not one.
Result<bool> store_is_connected_algebra_item(StoreConnection& connection, const ItemVersionArguments& ids);

// The stored records a question about a group's member ({"scope": ScopeRef,
// "item": ItemRef}) or a system ({"system": SystemRef}) is answered from:
// the group version it names (a system's own group), that version's
// context, every member item in member order, and the items asked about (a
// system's equations, or the one member, which must be a member of exactly
// this version). Each record must carry the identity it is named by. The
// facts are built from them by connected_question_facts
// (app/foundation/connected/reads.h). Reads only.
struct ConnectedQuestionRecords {
  ScopeRef ref;
  Scope group;
  Context context;
  std::vector<std::shared_ptr<const Item>> members;
  std::vector<ItemRef> requested;
};
Result<ConnectedQuestionRecords> store_read_connected_question(StoreConnection& connection,
                                                               std::string_view notebook_id,
                                                               const ReviewLoadPayload& payload);

// What a read of connected algebra is answered from, read in one go so the
// answer is built after the store is let go.
struct ConnectedReadRecords {
  // The document's groups and systems and those the request names, each
  // with its context and member items, as an item review loads them.
  MathDocumentState state;
  // The operation read where the command arrived; for an item read naming
  // also the item they name by its version and, unless they name one, the
  // group that answers.
  ConnectedOperationRequest request;
};

// The records of the reads of connected algebra, whose answers are built
// from the arguments as received: `name` is
// "read_algebra_scope", "read_algebra_system" or "read_math_item" (of a
// connected item, which is answered with the first group holding that exact
// version unless the arguments name one). Refuses what names no record, in
// the loader's order; the answer itself is the foundation's. Reads only.
Result<ConnectedReadRecords> store_read_connected_records(StoreConnection& connection, std::string_view name,
                                                          const ReviewLoadRequest& request,
                                                          ConnectedOperationRequest read);

}  // namespace kelvra::app
