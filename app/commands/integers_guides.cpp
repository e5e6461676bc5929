/*
 * Fills in the integer family's row of the shared investigation capture and hands start_guide's
 * arguments on to it.
 */
#include "app/commands/integers_guides.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/commands/investigation_guides.h"
#include "app/foundation/integers/investigations.h"
#include "app/identity/integers.h"
#include "app/store/domains/integers.h"

namespace kelvra::app {

namespace {

// The capture is a coroutine that keeps a reference to this row while it is suspended, so the row
// has to outlive the call; at namespace scope it lasts as long as the program. A local copy in a
// plain forwarding function would dangle.
constexpr InvestigationGuideCapture kIntegerGuideCapture{
    .profile = kIntegerNumberTheoryProfileId,
    .selection_kind = "integerSelection",
    .other_selection_message = "Choose a selection from this integer version.",
    .is_item = &read_item_version_then<IntegerStore::is_item>,
    .load = &read_review_load_then<IntegerStore::load_item_review>,
    .capture = &read_item_request_then<load_integer_item_context>};

}  // namespace

Task<Result<std::optional<nlohmann::json>>> capture_integer_guide(ServiceHandle service, const nlohmann::json& args,
                                                                  const OpenNotebookView& view) {
  co_return co_await capture_investigation_guide(std::move(service), args, view, kIntegerGuideCapture);
}

}  // namespace kelvra::app
