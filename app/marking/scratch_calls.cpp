#include "app/marking/scratch_calls.h"

#include <array>
#include <string_view>
#include <utility>

#include "app/operations/registered_operations.h"
#include "app/service/notebook_service.h"
#include "app/service/service_entry.h"
#include "app/service/service_helpers.h"
#include "app/store/ids.h"
#include "core/json/member.h"

namespace kelvra::app {

void take_scratch_road(const MarkerContext& context) {
  // No store (it was taken) leaves nothing to set: the next command fails
  // with the slot's own error.
  if (auto guard = lock_notebook_store(*context.service)) {
    NotebookStore& store = guard->store();
    store.answers_document_alone = !context.full_road;
    store.operation_replies = context.full_road ? nullptr : new_operation_replies();
  }
}

Task<Result<nlohmann::json>> call_scratch_command(MarkerContext& context, std::string name, nlohmann::json args) {
  co_return co_await run_service_command(context.service, std::move(name), std::move(args));
}

Task<Result<void>> refresh_scratch_notebook(MarkerContext& context) {
  nlohmann::json args{{"notebookId", read_notebook_id_value(context.scratch_state)}};
  auto reply = co_await call_scratch_command(context, "open_notebook", std::move(args));
  if (!reply) co_return std::unexpected(std::move(reply.error()));
  context.scratch_state = std::move(*reply);
  co_return Result<void>{};
}

namespace {

// The parts of the opened view the marker reads after a change. The
// applier's answer carries each of them, read afresh by the reader that
// builds the opened view, whenever the change touched it.
constexpr std::array<std::string_view, 3> kAbsorbedViewParts = {"mathDocument", "mathReviewBatchId", "draft"};

// Takes the notebook's summary and the touched parts from the applier's
// answer into the state, which then reads as reopening the notebook would
// for everything the marker looks at. False when the answer is not a plain
// notebook mutation.
bool absorb_scratch_mutation(nlohmann::json& state, nlohmann::json& reply) {
  if (!state.is_object() || !reply.is_object()) return false;
  const std::string* kind = core::json_text_member(reply, "kind");
  if (kind == nullptr || *kind != "notebookMutation") return false;
  const auto notebook = reply.find("notebook");
  const auto changes = reply.find("changes");
  if (notebook == reply.end() || changes == reply.end() || !changes->is_object()) return false;
  for (const std::string_view part : kAbsorbedViewParts) {
    if (const auto changed = changes->find(part); changed != changes->end()) {
      state[std::string(part)] = std::move(*changed);
    }
  }
  state["notebook"] = std::move(*notebook);
  return true;
}

}  // namespace

Task<ScratchChange> apply_scratch_command(MarkerContext& context, std::string name, nlohmann::json payload) {
  const nlohmann::json& notebook = core::json_member_or_null(context.scratch_state, "notebook");
  nlohmann::json envelope{{"commandId", new_uuid_text()},
                          {"notebookId", read_notebook_id_value(context.scratch_state)},
                          {"expectedRevision", core::json_member_or_null(notebook, "revision")},
                          {"payload", std::move(payload)}};
  auto reply = co_await call_scratch_command(context, std::move(name), std::move(envelope));
  if (reply && absorb_scratch_mutation(context.scratch_state, *reply)) co_return ScratchApplied{};
  auto refreshed = co_await refresh_scratch_notebook(context);
  if (!refreshed) co_return ScratchRefreshFailed{std::move(refreshed.error())};
  if (!reply) co_return ScratchRefused{std::move(reply.error())};
  co_return ScratchApplied{};
}

}  // namespace kelvra::app
