#pragma once

// Which family an item's meaning names, for the item commands that take
// the sequence items to their own foundation.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"

namespace kelvra::app {

// True when the lookup (`find_document_item`) found an item whose meaning's
// family id is "sequence-v1", byte for byte; the family version is not
// looked at. A failed lookup is no, and its error is dropped.
bool is_sequence_family_item(Result<const Item*> lookup);

// True when the `version` inside the meaning's `family` is the JSON integer
// 2; 2.0, the text "2" or a missing member are not.
bool json_family_version_is_two(const nlohmann::json& meaning);

}  // namespace kelvra::app
