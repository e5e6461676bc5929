#pragma once

// The group branch an item linked to a shared algebra group takes along
// when the item is branched: the group command branches the group, and the
// item's linked values follow the branch's symbols of the same names, so
// that editing either group afterwards leaves the other item alone.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/integers_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// What the group command made: its change (whose document is taken out
// into `document`, the document the item's command goes on editing) and the
// reference of the new group version.
struct LinkedGroupBranch {
  MathDocumentChange change;
  Document document;
  ScopeRef scope;
};

// Branches `linked` under `title` (`default_title` when there is none) on
// the current document, and moves every scalar binding of
// `bindings` to the first symbol of the branch's context with the name its
// symbol has in the linked group's context; other bindings stay. Refusals
// in order: the group command's; "The shared group branch was not created.";
// the linked group's lookup and context; "The branched context is
// unavailable."; "The original binding is unavailable."; "The branch binding
// is unavailable.".
Result<LinkedGroupBranch> branch_linked_group(const MathDocumentState& workspace,
                                              const std::optional<std::string>& title, const ScopeRef& linked,
                                              std::string_view default_title,
                                              const std::vector<ValueBinding*>& bindings);

}  // namespace kelvra::app
