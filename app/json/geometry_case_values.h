#pragma once

// The change a geometry guide case proposes, read once from the case's
// `values` before a command is made of it.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// What a case changes: nothing, the values of a construction's free inputs,
// a function's domain, or the whole construction.
enum class GuidedCaseChange { none, inputs, domain, construction };

struct GuidedCaseValues {
  GuidedCaseChange change = GuidedCaseChange::none;
  // The one member of `values` as given (null for none): the inputs' values,
  // the domain, or the construction proposal (an object).
  core::JsonBox value;
};

// The case's values: an object with no member, or with one of "inputs",
// "domain" and "construction" (an object). Else invalid_request "A case
// needs explicit proposed values." (no object), "Choose one case change:
// inputs, domain or construction." or "Supply a construction proposal.".
Result<GuidedCaseValues> read_guided_case_values(const nlohmann::json& values);

}  // namespace kelvra::app
