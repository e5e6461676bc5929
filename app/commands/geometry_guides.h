#pragma once

// Guides about one function item or one construction. Starting one captures
// every version the function or construction depends on; applying one of its
// checked cases is the notebook's own function or construction command,
// made only once the person has confirmed the reviewed case and only while
// the notebook still holds the captured document.

#include <string>

#include <nlohmann/json.hpp>

#include "app/service/command_runner.h"
#include "app/store/notebook_opening.h"

namespace kelvra::app {

// Whether start_guide's payload names a construction (`constructionRef`
// is an object) or a function item (`item` names a stored version of the
// scalar family, version 3). An `item` without a text `versionId` is
// invalid_request "Missing versionId."; a version the notebook does not
// hold is no function item (the scalar guide refuses it in its words).
Result<bool> names_geometry_guide_target(NotebookService& service, const nlohmann::json& args);

// The guide request context of start_guide for a construction or a function
// item: {guideAnchor, mathematicalRevisionId: null, questionContext}, the
// question context left out for a construction without an `objectRef`. The
// anchor's profile is "real-functions-v1" when the capture names an item,
// else "euclidean-plane-v1"; the capture runs under a budget of its own.
Task<Result<nlohmann::json>> capture_geometry_guide(ServiceHandle service, const nlohmann::json& args,
                                                    const OpenNotebookView& view);

// apply_guided_case of a function or plane geometry guide, whose stored
// attempt is `attempt`: review_required "Review and confirm the proposed
// case." unless the payload's `mappingConfirmed` is true; stale_guide once
// the anchor or the document moved on; otherwise the case's command applied
// as one undoable change.
Task<CommandAnswer> apply_geometry_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                               nlohmann::json attempt);

}  // namespace kelvra::app
