#pragma once

// The stored versions of connected-algebra groups (Scope) and systems
// (System): one row per version, appended and never changed. The loaders
// add a version with everything it stands on (a group's context and member
// items, a system's group) to a loaded state, each version at most once, so
// the operations that follow read them from the state and never from the
// store. Nothing here commits: every call runs inside the caller's
// transaction, and a failed load leaves a state the caller discards.

#include <string_view>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/scope_json.h"
#include "app/store/math_document_state.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Insert one version; a text over kDomainRecordMaxBytes is result_limit "The
// algebra record exceeds 256 KiB." and writes nothing, and a repeated id is
// the store's own refusal.
Result<void> store_save_algebra_scope(StoreConnection& connection, std::string_view notebook_id, const Scope& scope);
Result<void> store_save_algebra_system(StoreConnection& connection, std::string_view notebook_id,
                                       const System& system);

// Adds the group version `ref` names, its context and its member items to
// `state` (the notebook is the state's). A group already loaded is not read
// again. The stored version must carry the reference's identity, its context
// the group's scopeId, and each member item the member's ids and the group's
// scopeId; otherwise invalid_request with the sentence of what differs.
Result<void> store_load_algebra_group(StoreConnection& connection, MathDocumentState& state, const ScopeRef& ref);
// The same for a system version and, through it, its group.
Result<void> store_load_algebra_system(StoreConnection& connection, MathDocumentState& state,
                                       const SystemRef& ref);

// Loads the groups and systems of the state's current document, in document
// order, then the group of the payload's `scope` (only when it is an object)
// and the system of its `system` (unless absent or null). A `scope` or
// `system` that is not a valid reference is invalid_data.
Result<void> store_resolve_algebra_refs(StoreConnection& connection, MathDocumentState& state,
                                        const nlohmann::json& payload);

}  // namespace kelvra::app
