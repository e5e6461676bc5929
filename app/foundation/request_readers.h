#pragma once

// Item lookups and request readers every family applier of math-document
// commands shares. Their
// refusals reach the user unchanged. (Reading a required text argument is
// `require_text_field` of the argument readers; minting record ids is
// `new_uuid_text` of the store.)

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/json/question_context_json.h"
#include "core/json/argument_codecs.h"

namespace kelvra::app {

// The item version a reference names; stale_item when it names none (a
// reference that did not read) or no version matches.
Result<const Item*> find_referenced_item(const MathDocumentState& state, const std::optional<ItemRef>& item);

// The item version that the request's item names, as a reference into the
// state. stale_item when no version matches; when the request names a
// context version (whatever "contextVersionId" held) it must equal the
// version's context version id, else stale_context.
Result<const Item*> find_document_item(const MathDocumentState& state, const ItemNaming& request);

// The context version of an item version; invalid_request "The mathematical
// context is unavailable." when it has none or the state lacks it.
Result<const Context*> find_item_context(const MathDocumentState& state, const Item& item);

// A request's group reference {scopeId, versionId}; invalid_data when it
// does not read as one.
Result<ScopeRef> read_scope_ref_value(const nlohmann::json& value);

// Whether a review's `baseDocumentId`, when given, names the document the
// state holds: its id as text, or null when it holds none.
bool names_current_document(const MathDocumentState& state,
                            const std::optional<core::JsonGiven<std::string>>& base_document_id);
// The same for a `baseDocumentId` that every command of a family must give,
// an absent one reading as null.
bool base_names_current_document(const MathDocumentState& state,
                                 const std::optional<core::JsonGiven<std::string>>& base_document_id);
// The same for a `baseDocumentId` kept as given, which must be there.
bool names_current_document(const MathDocumentState& state, const nlohmann::json& base_document_id);

}  // namespace kelvra::app
