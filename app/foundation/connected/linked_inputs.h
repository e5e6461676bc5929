#pragma once

// What a result of an item linked to one algebra group version depends on:
// the item, its recorded context, and, when a group is linked, that group
// version with its scalar context and its members. Integer and sequence items
// answer this object beside every operation result, and guides keep it to
// rebuild the workspace later.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/store/math_document_state.h"

namespace kelvra::app {

// The diagnostic an item carries once the group its context links was
// removed from the document; it keeps the link until its bindings are
// reviewed.
inline constexpr std::string_view kRemovedGroupDiagnosticCode = "missing_dependency";

// Whether the item carries that diagnostic.
bool item_marked_group_removed(const Item& item);

// The generic (sorted-key) object {context, documentId (null without a
// current document), item, members (the group's members in group order, []
// without a group), profile, scalarContext (null without a group), scope
// (null without a group), sourceRevisionId}. `context` and `profile` are
// copied in as given. The group lookup's failures pass through; the group's
// missing context is invalid_request "The group context is unavailable.";
// the first member that does not resolve answers its failure. An item marked
// for its removed group depends on nothing of that group (every linked value
// is reported missing), so its snapshot names no group and looks none up: the
// removed version need not be loaded.
Result<nlohmann::json> write_linked_inputs_snapshot(const MathDocumentState& workspace, const Item& item,
                                                    nlohmann::json context,
                                                    const std::optional<ScopeRef>& linked_group,
                                                    nlohmann::json profile);

// The answer of one operation on such an item (keys sorted): {arguments
// (the request as received), inputs (its snapshot), operation, profile,
// result}.
nlohmann::json write_linked_operation_answer(const nlohmann::json& request, nlohmann::json inputs,
                                             std::string operation, nlohmann::json profile, nlohmann::json result);

}  // namespace kelvra::app
