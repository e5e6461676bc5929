#pragma once

// Renaming a notebook and saving what each workspace shows: branches of the
// notebook command applier that change the notebook's own row or one of its
// nine view states. None of them is undoable.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/json/notebook_creation_request.h"
#include "app/store/command_frame.h"
#include "core/json/json_box.h"

namespace kelvra::app {

CommandKinds notebook_view_command_kinds();

// The create_notebook command inside the applier's open transaction: takes
// `title` and `notation` from its request, writes the notebook, answers its open
// view and stores that answer whole as the command's receipt. The caller
// commits.
Result<core::JsonBox> store_create_notebook(StoreConnection& connection, const NotebookCreationRequest& request,
                                            std::string_view command_id, std::string_view payload_hash);

}  // namespace kelvra::app
