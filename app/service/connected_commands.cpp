/*
 * Answers a review in two stages: the state is read inside one store callback, and the check then
 * goes to the stoppable runner as a closure, so no mathematics runs inside the store reading. An
 * error from either stage becomes the command's answer.
 */
#include "app/service/connected_commands.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/connected/group_review.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"
#include "app/json/review_load_request.h"
#include "app/service/computation.h"
#include "app/store/item_review_store.h"

namespace kelvra::app {

Task<CommandAnswer> review_connected_group(ServiceHandle service, ConnectedReviewKind kind, ReviewLoadRequest load,
                                         ConnectedGroupRequest group, core::CancelFlag stop) {
  // A flag that is already raised ends the command before the store is read. A null flag skips
  // this test.
  if (stop && stop->load(std::memory_order_acquire)) co_return std::unexpected(calculation_canceled_error());
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_item_review(store.connection, load); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  // The closure owns its copy of `kind` and the moved proposal, so it needs nothing from this
  // frame when the runner calls it with the loaded state.
  auto answer = [kind, group = std::move(group)](const MathDocumentState& state) -> Result<nlohmann::json> {
    if (kind == ConnectedReviewKind::group) {
      auto review = answer_connected_group_review(state, group);
      if (!review) return std::unexpected(std::move(review.error()));
      return wire_write_connected_group_review_value(*review);
    }
    auto review = answer_connected_system_review(state, group);
    if (!review) return std::unexpected(std::move(review.error()));
    return wire_write_connected_system_review_value(*review);
  };
  co_return co_await run_stoppable_review(*service, std::move(loaded->state), std::move(stop), std::move(answer));
}

}  // namespace kelvra::app
