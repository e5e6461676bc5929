#pragma once

// What a guide request rests on: start_guide freezes what the question is
// about as the guide's anchor, through the capture of the family whose
// target the payload names, or the current mathematics when it names none;
// retry_guide asks again on the anchor its attempt already holds.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"

namespace kelvra::app {

// The guide request context {guideAnchor, mathematicalRevisionId,
// questionContext (when the family gives one)} of start_guide or
// retry_guide.
// The profile ids of the families whose start_guide captures a target the
// payload names, in the order they are asked.
std::vector<std::string_view> guide_capture_profiles();

Task<Result<nlohmann::json>> guide_request_context(ServiceHandle service, std::string name, nlohmann::json args,
                                                   std::string notebook_id, const OpenNotebookView& view);

}  // namespace kelvra::app
