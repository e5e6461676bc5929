#pragma once

// Review, branches and the group commands end the same way: a proposed group
// version is checked in a copy of the workspace that holds the items and the
// context it brings, and an accepted version becomes current in the new
// document, its current systems following it.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/json/connected_json.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// The reference in `references` with the same key as `reference` becomes
// it; without one it is appended.
template <typename Ref, typename Id>
void replace_or_append_ref(std::vector<Ref>& references, Id Ref::*key, Ref reference) {
  auto same = std::ranges::find(references, reference.*key, key);
  if (same != references.end()) {
    *same = std::move(reference);
  } else {
    references.push_back(std::move(reference));
  }
}

// A copy of the workspace with the change's new item versions, the proposed
// context and the proposed group version added. `workspace` is not changed.
MathDocumentState add_proposed_connected_group(const MathDocumentState& workspace, const MathDocumentChange& change,
                                             const Scope& group, const Context& context);

// Records an accepted group version (and its new context, when there is one)
// in the change and points the new document at it: the group's reference,
// new versions of the group's current systems, and the algebra view
// selection {itemId: the change's selected item or null, scopeId, systemId:
// null}. Cannot fail.
// New versions of the group's systems that the new document lists, over the
// accepted group version, their equations following its members; the new
// document lists them instead. Cannot fail.
void follow_connected_group_systems(const MathDocumentState& workspace, MathDocumentChange& change,
                                  Document& new_document, const Scope& accepted);

void commit_connected_group_version(const MathDocumentState& workspace, MathDocumentChange& change,
                                  Document& new_document, const Scope& accepted,
                                  const std::optional<Context>& new_context);

}  // namespace kelvra::app
