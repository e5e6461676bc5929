#pragma once

// The asynchronous IPC commands served by the notebook service. They all go
// through one wrapper that differs only in the name it passes on: it takes a
// service handle from the runtime slot, hands the name and the call's `args`
// to the service entry and turns the outcome into the page's reply. The
// shell's dispatch starts one wrapper task per call.

#include <expected>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/run_time/run_time.h"
#include "core/budget.h"
#include "desktop/notebook_runtime.h"
#include "desktop/platform/web_host.h"

namespace kelvra::desktop {

// The reply of a command outcome.
IpcReply ipc_reply(const app::Result<nlohmann::json>& outcome);

// The command's argument: the payload's member `args`; an empty object when
// the payload is not an object, has no `args` or has a null one.
nlohmann::json ipc_command_args(nlohmann::json payload);

// One call of a service command. Only the service call is awaited; the
// runtime's lock is held just long enough to copy the service handle.
// `stop`, raised when the page has gone, ends a stoppable command's work.
app::Task<IpcReply> run_ipc_service_command(RuntimeSlot slot, std::string name, nlohmann::json payload,
                                            core::CancelFlag stop = nullptr);

// What stops a service command's work when the page that called it has gone
// before the answer: the cancel the page itself would send for the call's
// `requestId` of its `notebookId` (the flag of a tracked computation, which
// a cancel raises). A call naming no request gets nothing, and a write,
// which tracks no computation, runs on to its end as it would for a page
// that stayed.
std::function<void()> ipc_service_call_abandonment(RuntimeSlot slot, const nlohmann::json& payload);

// The same for a call whose work also ends on `stop` (the markings and
// reviews a page asks for, which name no request): both are raised.
std::function<void()> ipc_service_call_abandonment(RuntimeSlot slot, const nlohmann::json& payload,
                                                   core::CancelFlag stop);

// The command that starts the service again when the runtime is blocked.
inline constexpr std::string_view kRetryOpenStoreCommand = "retry_open_store";

// Starts the service again over the runtime's data folder on the blocking
// pool and answers the start-up status; a ready or opening runtime answers
// its status at once and starts nothing. A failed start is no failure of
// the call: the status shows "blocked" with the failure as its error.
app::Task<IpcReply> retry_open_store(RuntimeSlot slot);

// The service's command table is the one list of the commands it serves:
// a name is served through the wrapper exactly when the service finds its
// arm. `retry_open_store` is not one of them: it never reaches the service.
bool is_served_command(std::string_view name);

// The names of the service's table that are served now, in its order.
std::vector<std::string_view> served_service_command_names();

}  // namespace kelvra::desktop
