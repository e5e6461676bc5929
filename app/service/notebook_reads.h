#pragma once

// The two operations that compute a math revision's analysis once and keep
// it, which the reads of notebooks and math revisions
// (app/commands/notebook_read_arms.h) and the tutor's and guides' captures
// use.

#include "app/json/math_json.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "app/store/notebook_opening.h"
#include "app/store/notebook_state.h"

namespace kelvra::app {

// The stored analysis of a revision, or the one computed now under a
// permit taken without waiting and then saved (the first saved result of a
// revision wins). The store guard is never held while computing.
Task<Result<StoredMathResult>> evaluate_and_save_math_result(ServiceHandle service, MathRevision revision);

// The open view with the analysis of its current revision filled in when
// none is stored. A failed analysis becomes the view's computation
// diagnostic; only a failure to save it fails the call.
Task<Result<OpenNotebookView>> complete_view_math_result(ServiceHandle service, OpenNotebookView view);

}  // namespace kelvra::app
