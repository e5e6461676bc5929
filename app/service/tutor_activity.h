#pragma once

// The tutor activity of the whole store: the oldest pending tutor request
// of any notebook, so that the window holds one request at a time.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/service/command_runner.h"

namespace kelvra::app {

// Null when no tutor request is pending; else {notebookId, requestId,
// status, title}, with guideId when the request is a guide attempt and
// status "waiting_to_save" while its guide result waits to be saved.
Result<nlohmann::json> read_tutor_activity(NotebookService& service);

Task<CommandAnswer> global_tutor_activity_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app
