#pragma once

// The item workspace: for one scalar item version in its context, which of
// the profile's operations can run now and, for each that cannot, the error
// that stops it; with the item's prepared evaluation for display and the
// views the front end may offer. It never fails: every problem is reported
// inside the answer.

#include <optional>
#include <string>
#include <vector>

#include "app/errors.h"
#include "app/json/guide_json.h"
#include "app/json/math_document_json.h"
#include "app/scalar_items/evaluation.h"
#include "app/scalar_items/review_helpers.h"
#include "core/json/codec.h"

namespace kelvra::app {

// What the front end is told of an item's workspace (keys sorted when
// written).
struct ScalarItemWorkspace {
  std::vector<std::string> available_views;
  std::optional<AppError> diagnostic;  // the evaluation's error; null when it was prepared
  std::vector<OperationReadiness> operations;  // one per profile operation, in the profile's order
  std::optional<ProfileId> profile;            // left out unless the evaluation was prepared
  std::optional<EquationSolution> result;      // null unless the evaluation was prepared
  std::string status;
};

const core::JsonRecord<ScalarItemWorkspace>& json_record(core::JsonType<ScalarItemWorkspace>);

// `context` is null when the caller has no context for the item.
ScalarItemWorkspace scalar_item_workspace(const Item& item, const Context* context);

}  // namespace kelvra::app
