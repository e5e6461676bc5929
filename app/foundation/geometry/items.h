#pragma once

// The construction version a request or a record refers to.

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/construction_json.h"
#include "app/store/math_document_state.h"

namespace kelvra::app {

// The loaded version named by the value's `constructionRef` member when it
// has one (even null), else by the value itself as a ConstructionRef.
// invalid_data when the reference does not read; invalid_request "Choose a
// recorded construction version." when no such version is loaded (it need
// not be listed in the current document).
Result<const Construction*> find_referenced_construction(const MathDocumentState& state, const nlohmann::json& value);

}  // namespace kelvra::app
