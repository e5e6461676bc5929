#pragma once

// The one road by which the working checker asks its questions: notebook
// commands run on the scratch notebook of a nested notebook service, exactly
// as the front end's IPC commands are run. A plain call reads or computes;
// an applied change goes in the notebook command envelope at the revision
// the marker last saw; the parts of the notebook the change touched come
// back with the applier's answer (a refused change reopens the notebook), so
// the marker holds the latest state before its next step.

#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// The outcome of an applied change. The state has been refreshed unless the
// reopening itself failed; then whether the change succeeded is unknown.
struct ScratchApplied {};
struct ScratchRefused {
  AppError error;
};
struct ScratchRefreshFailed {
  AppError error;
};
using ScratchChange = std::variant<ScratchApplied, ScratchRefused, ScratchRefreshFailed>;

// Puts the scratch store on the context's road: on the fast road its
// changes answer the math view's document alone, the one part of it the
// marker reads, and its notebook's creation answers only the notebook, that
// document, the draft and the review batch; the full road keeps the whole
// view. Set once a context
// holds its service, before its first command.
void take_scratch_road(const MarkerContext& context);

// Runs the command with `args` unchanged; the state is left alone.
Task<Result<nlohmann::json>> call_scratch_command(MarkerContext& context, std::string name, nlohmann::json args);

// Sends `payload` in the envelope {commandId (a new UUID), notebookId,
// expectedRevision, payload}. An applied change brings the touched parts of
// the view into the state; after a refusal the notebook is reopened.
Task<ScratchChange> apply_scratch_command(MarkerContext& context, std::string name, nlohmann::json payload);

// Reopens the scratch notebook and keeps its view as the state; on a
// failure the state stays as it was.
Task<Result<void>> refresh_scratch_notebook(MarkerContext& context);

}  // namespace kelvra::app
