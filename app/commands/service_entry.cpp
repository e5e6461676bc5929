#include "app/commands/service_entry.h"

#include <optional>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/account/account_state.h"
#include "app/commands/command_runner.h"

namespace kelvra::app {

Task<CommandAnswer> run_service_command(ServiceHandle service, std::string name, nlohmann::json args,
                                        core::CancelFlag stop) {
  // A reading command may itself start the carry-up, whose set-aside can
  // close the store between the carried check and the read: a pending
  // carry-up keeps the arguments as well as a running one.
  std::optional<nlohmann::json> retry_args;
  if (is_reading_command(name) && (service->carry_running.load() || is_carry_pending(service->account))) {
    retry_args = args;
  }
  auto answer = co_await run_notebook_command(service, name, std::move(args), stop);
  if (answer || !retry_args || answer.error().code != "signed_out" || !has_carried_mark(service->account)) {
    co_return answer;
  }
  co_return co_await run_notebook_command(service, std::move(name), std::move(*retry_args), std::move(stop));
}

}  // namespace kelvra::app
