/*
 * Captures a guide on a counting item by giving the shared investigation capture what is
 * particular to counting: its profile, its selection kind and message, and the functions that
 * recognise, load and capture the item.
 */
#include "app/commands/counting_guides.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/investigation_guides.h"
#include "app/finite_items/counting_item.h"
#include "app/identity/counting.h"
#include "app/store/domains/counting.h"

namespace kelvra::app {

namespace {

// The table has static storage, so it outlives the coroutine below that passes it on.
constexpr InvestigationGuideCapture kCountingGuideCapture{
    .profile = kFiniteCountingProfileId,
    .selection_kind = "countingSelection",
    .other_selection_message = "Choose a selection from this counting version.",
    .is_item = &read_item_version_then<CountingStore::is_item>,
    .load = &read_review_load_then<CountingStore::load_item_review>,
    .capture = &read_item_request_then<load_counting_item_context>};

}  // namespace

Task<Result<std::optional<nlohmann::json>>> capture_counting_guide(ServiceHandle service, const nlohmann::json& args,
                                                                   const OpenNotebookView& view) {
  co_return co_await capture_investigation_guide(std::move(service), args, view, kCountingGuideCapture);
}

}  // namespace kelvra::app
