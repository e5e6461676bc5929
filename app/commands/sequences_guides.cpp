/*
 * Binds the general investigation guide capture to sequences: a constant table supplies the
 * profile id, the selection kind, a refusal sentence and three functions, and the one coroutine
 * passes that table on with the caller's arguments.
 */
#include "app/commands/sequences_guides.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/investigation_guides.h"
#include "app/foundation/sequences/sequence_items.h"
#include "app/identity/sequences.h"
#include "app/store/domains/sequences.h"

namespace kelvra::app {

namespace {

constexpr InvestigationGuideCapture kSequenceGuideCapture{
    .profile = kRationalSequencesProfileId,
    .selection_kind = "sequenceSelection",
    .other_selection_message = "Choose a selection from this sequence version.",
    .is_item = &read_item_version_then<SequenceStore::is_item>,
    .load = &read_review_load_then<SequenceStore::load_item_review>,
    .capture = &read_item_request_then<load_sequence_item_context>};

}  // namespace

Task<Result<std::optional<nlohmann::json>>> capture_sequence_guide(ServiceHandle service, const nlohmann::json& args,
                                                                   const OpenNotebookView& view) {
  // args and view are held by reference across the await, so the caller's objects must outlive the
  // returned task.
  co_return co_await capture_investigation_guide(std::move(service), args, view, kSequenceGuideCapture);
}

}  // namespace kelvra::app
