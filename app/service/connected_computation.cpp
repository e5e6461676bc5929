#include "app/service/connected_computation.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/connected/connected_runner.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"
#include "app/json/review_load_request.h"
#include "app/store/domains/connected.h"
#include "app/store/item_review_store.h"

namespace kelvra::app {

namespace {

// The snapshot: the document's items and contexts as the registered
// operations read them, with the document's groups and systems and those
// the request names. Nothing more: the review loader would also prepare a
// batch from the draft on every run.
Result<MathDocumentState> load_connected_snapshot(StoreConnection& connection,
                                                  const DomainComputationRequest& request) {
  auto shared = store_load_operation_state(connection, request.load.ids);
  if (!shared) return std::unexpected(std::move(shared.error()));
  MathDocumentState state = **shared;
  if (auto groups = store_resolve_connected_refs(connection, state, request.load.own_payload()); !groups) {
    return std::unexpected(std::move(groups.error()));
  }
  return state;
}

}  // namespace

// Connected replies are never cached.
const DomainComputationMember kConnectedOperationMember{
    .in_progress_message = "This request is already running.",
    .failure_message = "The connected calculation could not finish.",
    .load = load_connected_snapshot,
    .compute = [](const MathDocumentState& state, const DomainComputationRequest& request,
                  core::ComputationBudget& budget) {
      auto record = run_connected_operation(state, request.algebra(), budget);
      if (!record) return Result<nlohmann::json>(std::unexpected(std::move(record.error())));
      return Result<nlohmann::json>(wire_write_connected_operation_record_value(*record));
    },
    .reads = DomainRecords::algebra,
};

}  // namespace kelvra::app
