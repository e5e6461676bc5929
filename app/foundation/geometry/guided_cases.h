#pragma once

// The cases a guide proposes for a function item or a construction: new
// values for the construction's free inputs, a new domain for the function,
// or a whole other construction. A case is the notebook command that would
// make its change; it is tried on the guide's captured state before the
// person sees it, and applied only as that ordinary command, once the person
// has confirmed it.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_case_values.h"
#include "app/json/geometry_item_request.h"
#include "core/budget.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A notebook command with its payload (a generic, sorted-key object).
struct GuidedCaseCommand {
  std::string name;
  core::JsonBox payload;
  friend bool operator==(const GuidedCaseCommand&, const GuidedCaseCommand&) = default;
};

// The command a case's proposed values stand for over `input`, where
// `request` is the captured request ({item, constructionRef, objectRef}):
// none for no change; set_geometry_inputs for the inputs,
// accept_function_specification for a domain, accept_geometry_construction
// for a construction. The two accepting payloads carry `mapping_confirmed`
// as their `mappingConfirmed`: whether the person confirmed the reviewed
// case (a trial that is never stored passes true).
Result<std::optional<GuidedCaseCommand>> guided_case_command(const MathDocumentState& input,
                                                             const GeometryItemRequest& request,
                                                             const GuidedCaseValues& values, bool mapping_confirmed);

// The case tried on the guide's captured inputs (a CapturedGeometryInputs
// object with its `request`): its command applied to the rebuilt input
// without storing anything, the request pointed at the changed function or
// construction, and the target captured again. The answer is that capture
// with `values`, a copy of the case's values. A refusal of the command is
// the case's refusal.
Result<nlohmann::json> bind_guided_case(const nlohmann::json& captured, const nlohmann::json& values,
                                        core::ComputationBudget& budget);

}  // namespace kelvra::app
