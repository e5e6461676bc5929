#pragma once

// Lines of a working become items of its document, and judgements between
// them become its working steps, as the notebook's own commands would make
// them: the expression accepted through its review, a step appended with
// its identity check.

#include <string>

#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// Accepts one expression text (already the checker's expression text) as a
// math item of the working's document.
Task<Result<ItemOutcome>> accept_expression_item(MarkerContext& context, std::string expression);

// Appends the step premise → conclusion with the relation word (no rule,
// the context's answer flag and statement in force), as it was recorded or
// refused.
Task<Result<StepRecording>> append_working_step_and_read(MarkerContext& context, const ItemNaming& premise,
                                                         std::string conclusion, std::string relation);

}  // namespace kelvra::app
