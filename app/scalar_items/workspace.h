#pragma once

// The item workspace: for one scalar item version in its context, which of
// the profile's operations can run now and, for each that cannot, the error
// that stops it; with the item's prepared evaluation for display and the
// views the front end may offer. It never fails: every problem is reported
// inside the answer.

#include <nlohmann/json_fwd.hpp>

#include "app/json/math_document_json.h"

namespace kelvra::app {

// `context` is null when the caller has no context for the item. The answer
// is a generic value (keys sorted when written):
//   availableViews, diagnostic (the evaluation's error or null), operations
//   (one readiness entry per profile operation, in the profile's order),
//   profile (only when the evaluation was prepared), result (the evaluation
//   or null), status.
nlohmann::json scalar_item_workspace(const Item& item, const Context* context);

}  // namespace kelvra::app
