#pragma once

// Lines of a working become items of the scratch notebook, and judgements
// between them become its working steps, through the same commands the
// front end sends: the expression draft saved, prepared, reviewed and
// accepted; a step appended and read back with the notebook's evidence.

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// The new item's reference {itemId, versionId}, or the code of the reason
// no item was accepted.
struct ScratchItemAccepted {
  nlohmann::json item;
};
struct ScratchItemNotAccepted {
  std::string code;
};
using ScratchItemOutcome = std::variant<ScratchItemAccepted, ScratchItemNotAccepted>;

// Accepts one expression text (already the checker's expression text) as a
// math item; fails only when the notebook cannot be reopened or the review
// cannot be read.
Task<Result<ScratchItemOutcome>> accept_scratch_expression(MarkerContext& context, std::string expression);

// The step as the notebook recorded it (the read_working_step reply), or
// the notebook's refusal to record it, kept as a value.
struct RecordedStep {
  nlohmann::json step;
};
struct RefusedStep {
  AppError error;
};
using StepRecording = std::variant<RecordedStep, RefusedStep>;

// Appends the step premise → conclusion with the relation word (no rule,
// the context's answer flag and statement in force) and reads back the
// newest step; fails when the notebook cannot be reopened or the step read.
Task<Result<StepRecording>> append_working_step_and_read(MarkerContext& context, const nlohmann::json& premise,
                                                         std::string conclusion, std::string relation);

// The state's "mathDocument" → "document", or null.
const nlohmann::json& scratch_document(const nlohmann::json& scratch_state);

}  // namespace kelvra::app
