/*
 * Supplies the probability family's part of guide capture: a constant table of names, a message
 * and handlers, which the shared `capture_investigation_guide` receives with each request.
 */
#include "app/commands/probability_guides.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/investigation_guides.h"
#include "app/finite_items/probability_item.h"
#include "app/identity/probability.h"
#include "app/store/domains/probability.h"

namespace kelvra::app {

namespace {

constexpr InvestigationGuideCapture kProbabilityGuideCapture{
    .profile = kFiniteProbabilityProfileId,
    .selection_kind = "probabilitySelection",
    .other_selection_message = "Choose a selection from this probability version.",
    .is_item = &read_item_version_then<ProbabilityStore::is_item>,
    .load = &read_review_load_then<ProbabilityStore::load_item_review>,
    .capture = &read_item_request_then<load_probability_item_context>};

}  // namespace

// `args` and `view` are references held across the await, so the caller must keep both alive until
// the task has finished; the coroutine owns `service` itself.
Task<Result<std::optional<nlohmann::json>>> capture_probability_guide(ServiceHandle service,
                                                                      const nlohmann::json& args,
                                                                      const OpenNotebookView& view) {
  co_return co_await capture_investigation_guide(std::move(service), args, view, kProbabilityGuideCapture);
}

}  // namespace kelvra::app
