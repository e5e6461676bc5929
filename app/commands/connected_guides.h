#pragma once

// Guides on a connected algebra group: the capture that freezes the group a
// start_guide names (its `scope`, or its `system`) as the guide's anchor, and
// the application of one checked case as the group's own context change, an
// ordinary undoable edit of the notebook.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"

namespace kelvra::app {

// The capture row of start_guide for groups: nothing when the payload names
// no group (neither its `scope` nor its `system` is an object), else the
// guide request context {guideAnchor, mathematicalRevisionId (null),
// questionContext} of a guide on that group, captured on a blocking worker
// under a computation permit taken without waiting.
Task<Result<std::optional<nlohmann::json>>> capture_connected_guide(ServiceHandle service,
                                                                    const nlohmann::json& args,
                                                                    const OpenNotebookView& view);

// apply_guided_case of a connected guide whose attempt was read: the chosen
// case's context change made as set_algebra_context on the captured group,
// while that group version is still the document's.
Task<CommandAnswer> apply_connected_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                                nlohmann::json attempt);

}  // namespace kelvra::app
