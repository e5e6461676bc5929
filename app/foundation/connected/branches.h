#pragma once

// A branch of an algebra group: a new group under new identities, with its
// own copies of the members and the context, optional case conditions, and
// optionally one case of an established operation result adopted into it.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_group_request.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// Adds everything the branch creates to `change` and `new_document`.
Result<void> branch_connected_group(const MathDocumentState& workspace, const ConnectedGroupRequest& request,
                                  MathDocumentChange& change, Document& new_document);

}  // namespace kelvra::app
