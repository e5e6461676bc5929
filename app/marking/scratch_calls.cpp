#include "app/marking/scratch_calls.h"

#include <utility>

#include "app/service/service_entry.h"
#include "app/service/service_helpers.h"
#include "app/store/ids.h"
#include "core/json/member.h"

namespace kelvra::app {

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

Task<ScratchChange> apply_scratch_command(MarkerContext& context, std::string name, nlohmann::json payload) {
  const nlohmann::json& notebook = core::json_member_or_null(context.scratch_state, "notebook");
  nlohmann::json envelope{{"commandId", new_uuid_text()},
                          {"notebookId", read_notebook_id_value(context.scratch_state)},
                          {"expectedRevision", core::json_member_or_null(notebook, "revision")},
                          {"payload", std::move(payload)}};
  auto reply = co_await call_scratch_command(context, std::move(name), std::move(envelope));
  auto refreshed = co_await refresh_scratch_notebook(context);
  if (!refreshed) co_return ScratchRefreshFailed{std::move(refreshed.error())};
  if (!reply) co_return ScratchRefused{std::move(reply.error())};
  co_return ScratchApplied{};
}

}  // namespace kelvra::app
