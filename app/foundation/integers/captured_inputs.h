#pragma once

// The workspace the integer guide computes in, rebuilt from the inputs
// snapshot it kept, so a captured result is worked on exactly as it was
// even after the notebook has moved on.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"

namespace kelvra::app {

// The snapshot's item, members, group, scalar context and source revision
// (read_linked_inputs_snapshot) with its `context` as the one integer
// context; `documentId` and `profile` are not read back. invalid_data when a
// member does not read.
Result<MathDocumentState> read_captured_integer_context(const nlohmann::json& snapshot);

}  // namespace kelvra::app
