#include "app/commands/connected_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/connected/reads.h"
#include "app/json/connected_group_request.h"
#include "app/json/connected_json.h"
#include "app/json/review_load_request.h"
#include "app/service/connected_commands.h"
#include "app/service/notebook_service.h"
#include "app/store/domains/connected.h"

namespace kelvra::app {

// The store reads `notebookId`, `scope` and `system` itself, with the
// refusals of its loader in their order, so the arm reads no key of `args`.
// The answer is built from the records after the store is let go.
Task<CommandAnswer> read_connected_group_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  ConnectedOperationRequest read = read_connected_operation_request(args);
  auto records = with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_connected_records(store.connection, name, read_review_load_request(std::move(args)),
                                        std::move(read));
  });
  if (!records) co_return std::unexpected(std::move(records.error()));
  auto answer = answer_connected_read(name, records->state, records->request);
  if (!answer) co_return std::unexpected(std::move(answer.error()));
  co_return wire_write_connected_group_read_value(*answer);
}

Task<CommandAnswer> review_connected_group_arm(ServiceHandle service, std::string name, nlohmann::json args,
                                             core::CancelFlag stop) {
  const ConnectedReviewKind kind =
      name == "review_algebra_scope" ? ConnectedReviewKind::group : ConnectedReviewKind::system;
  ReviewLoadRequest load = read_review_load_request(args);
  co_return co_await review_connected_group(std::move(service), kind, std::move(load),
                                          read_connected_group_request(std::move(args)), std::move(stop));
}

}  // namespace kelvra::app
