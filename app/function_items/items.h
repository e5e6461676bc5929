#pragma once

// The construction version or group version a request or a record refers
// to, and the function a record stands on.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"

namespace kelvra::app {

// The loaded version named by the value's `constructionRef` member when it
// has one (even null), else by the value itself as a ConstructionRef.
// invalid_data when the reference does not read; invalid_request "Choose a
// recorded construction version." when no such version is loaded (it need
// not be listed in the current document).
Result<const Construction*> find_referenced_construction(const MathDocumentState& state, const nlohmann::json& value);

// The loaded version the reference names, with the same refusal when none is.
Result<const Construction*> find_loaded_construction(const MathDocumentState& state,
                                                     const ConstructionRef& reference);

// The loaded group version the reference names, with the refusals of the
// connected workspace's group lookup.
Result<const Scope*> find_referenced_group(const MathDocumentState& state, const ScopeRef& reference);

// The payload member `functionRef` of an item's meaning, or null when the
// item has no meaning or the payload none (object items store null there
// when they stand on no function). The value is not read.
const nlohmann::json* payload_function_ref(const Item& item);

}  // namespace kelvra::app
