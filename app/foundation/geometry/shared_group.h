#pragma once

// Every function item and every construction draws its inputs from one
// shared algebra group. A proposal either names its group, takes the group
// of the construction it is measured from, or gets a group made for it; after
// the review bound its inputs, a group it changed or made is recorded in the
// edit and listed by the next document.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_item_request.h"
#include "app/foundation/geometry/document_edit.h"
#include "app/json/connected_json.h"
#include "app/json/math_document_json.h"

namespace kelvra::app {

// The group a proposal works in, as copies the review may change.
struct SharedGroup {
  Scope group;
  Context context;
  bool created = false;  // made by this edit (already in the edit and the next document)
};

// The group the payload's `scopeRef` (when present, even null) or else its
// `scope` names; without one, the group of the construction its
// `measurement` names (a construction that is not found is no failure); else
// a new group titled by the payload's text `title`. stale_scope "Choose the
// current shared group version." when the next document lists another
// version, invalid_request "The group context is unavailable." without its
// context, "Use at most eight shared groups." for a ninth; the group lookup's
// failures pass through. A new group and its context go into the edit and
// the next document at once.
Result<SharedGroup> select_shared_group(const MathDocumentState& input, const GeometryItemRequest& request,
                                        DocumentEdit& edit, Document& next_document);

// Records the reviewed group (`shared`, as the review left it) in the edit.
// Nothing when neither created nor changed; a changed recorded group gets
// new group and context versions (parents the old ones), a group made by
// this edit (or recorded in it before) keeps its ids. Afterwards `shared` holds the versions recorded,
// the edit holds one version of the group and of its context, the next
// document lists it, and the current systems of the group (found in `input`)
// follow it to the new version. Cannot fail.
void record_shared_group_change(const MathDocumentState& input, DocumentEdit& edit, Document& next_document,
                                SharedGroup& shared, bool changed);

}  // namespace kelvra::app
