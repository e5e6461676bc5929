#pragma once

// A guide on an algebra group is checked later against exactly the
// mathematics it was made for, without the notebook store. Its snapshot is a
// self-contained copy of one group version: the group, its context, its
// member items, the chosen system, the request naming them, the document and
// source revision they came from and the operation inputs the request
// resolves to. A snapshot turns back into a small workspace on which the
// connected operations and the group commands run, and a guide case is the
// snapshot of the group after the case's context change.
//
// A snapshot is a generic object (sorted keys): context, documentId (text or
// null), inputs, items, request {item, scope, system}, scope,
// sourceRevisionId, system (or null), and, for a case only, values.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_group_request.h"

namespace kelvra::app {

// The snapshot of the group version `request` names (its `scope`, else the
// group of its `system`), with the request's `system` and `item` copied and
// its `scope` set to the group's reference. The system is looked up by its
// ids alone; the inputs preview may still refuse a system of another group
// version. invalid_request "Choose the captured system." when the system
// version is not loaded.
Result<nlohmann::json> capture_connected_snapshot(const MathDocumentState& workspace,
                                                  const ConnectedOperationRequest& request);

// The workspace of a snapshot: the one group version, its context, its
// system when there is one, the member items and a current document listing
// them, at the snapshot's source revision, in the notation "pt". inputs,
// request and values are not read.
Result<MathDocumentState> rebuild_connected_workspace(const nlohmann::json& snapshot);

// The snapshot of one guide case: `fields` (givenValues, assumptions and
// domain only) applied to the snapshot's group as a set_algebra_context
// command, captured again with `values` set to the fields. An empty object
// answers the snapshot unchanged.
Result<nlohmann::json> bind_connected_guide_case(const nlohmann::json& snapshot, const nlohmann::json& fields);

}  // namespace kelvra::app
