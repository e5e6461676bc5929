#pragma once

// Guides about one integer investigation item: the capture that freezes the item a start_guide
// names (its `item`) with its recorded context and linked group as the
// guide's anchor. A checked case is never applied as an edit: the family
// asks the person to review integer changes in the notebook.

#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"

namespace kelvra::app {

// The capture row of start_guide for integer items (capture_investigation_guide
// with the integer store, computation and words).
Task<Result<std::optional<nlohmann::json>>> capture_integer_guide(ServiceHandle service, const nlohmann::json& args,
                                                                  const OpenNotebookView& view);

}  // namespace kelvra::app
