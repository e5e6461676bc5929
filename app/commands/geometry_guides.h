#pragma once

// Guides about one function item or one construction. Starting one captures
// every version the function or construction depends on; applying one of its
// checked cases is the notebook's own function or construction command,
// made only once the person has confirmed the reviewed case and only while
// the notebook still holds the captured document.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"

namespace kelvra::app {

// The capture rows of start_guide for function items and constructions.
// Each answers nothing when the payload names no target of its profile,
// else the guide request context {guideAnchor, mathematicalRevisionId: null,
// questionContext}, the question context left out for a construction
// without an `objectRef`. The capture runs under a budget of its own.
//
// Real functions: the payload's `item` names a stored version of the scalar
// family, version 3, and no construction is named. An `item` without a text
// `versionId` is invalid_request "Missing versionId."; a version the notebook
// does not hold is no function item (the scalar guide refuses it in its
// words).
Task<Result<std::optional<nlohmann::json>>> capture_real_functions_guide(ServiceHandle service,
                                                                         const nlohmann::json& args,
                                                                         const OpenNotebookView& view);

// Plane geometry: the payload's `constructionRef` is an object. An item
// named beside the construction is what the guide is about, so its anchor's
// profile is then "real-functions-v1", else "euclidean-plane-v1".
Task<Result<std::optional<nlohmann::json>>> capture_euclidean_plane_guide(ServiceHandle service,
                                                                          const nlohmann::json& args,
                                                                          const OpenNotebookView& view);

// apply_guided_case of a function or plane geometry guide, whose stored
// attempt is `attempt`: review_required "Review and confirm the proposed
// case." unless the payload's `mappingConfirmed` is true; stale_guide once
// the anchor or the document moved on; otherwise the case's command applied
// as one undoable change.
Task<CommandAnswer> apply_geometry_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                               nlohmann::json attempt);

}  // namespace kelvra::app
