#pragma once

// The tutor activity of the whole store: the oldest pending tutor request
// of any notebook, so that the window holds one request at a time.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// Null when no tutor request is pending; else {notebookId, requestId,
// status, title}, with guideId when the request is a guide attempt and
// status "waiting_to_save" while its guide result waits to be saved.
Result<nlohmann::json> read_tutor_activity(NotebookService& service);

}  // namespace kelvra::app
