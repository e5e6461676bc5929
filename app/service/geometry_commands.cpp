#include "app/service/geometry_commands.h"

#include <utility>

#include "app/foundation/geometry/commands.h"
#include "app/service/computation.h"
#include "app/store/domains/geometry.h"
#include "core/json/member.h"

namespace kelvra::app {

nlohmann::json geometry_review_body(const nlohmann::json& args) {
  if (const nlohmann::json* payload = core::json_member(args, "payload")) return *payload;
  return args;
}

Task<CommandAnswer> review_geometry_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_geometry_item_review(store.connection, args); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [name = std::move(name), body = geometry_review_body(args),
                 state = std::move(loaded->state)]() -> CommandAnswer {
    return review_function_or_construction(state, body, name);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

}  // namespace kelvra::app
