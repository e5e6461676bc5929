#include "app/service/algebra_commands.h"

#include <utility>

#include "app/foundation/connected/group_review.h"
#include "app/foundation/connected/reads.h"
#include "app/service/computation.h"
#include "app/store/domains/connected.h"
#include "app/store/item_review_store.h"

namespace kelvra::app {

AlgebraReviewArguments read_algebra_review_arguments(std::string_view name, nlohmann::json args) {
  const AlgebraReviewKind kind = name == "review_algebra_scope" ? AlgebraReviewKind::group : AlgebraReviewKind::system;
  return AlgebraReviewArguments{kind, std::move(args)};
}

// The store reads `notebookId`, `scope` and `system` itself, with the
// refusals of its loader in their order, so the arm reads no key of `args`.
// The answer is built from the records after the store is let go.
Task<CommandAnswer> read_algebra_group_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  auto records = with_store_reading(
      *service, [&](NotebookStore& store) { return store_read_connected_records(store.connection, name, args); });
  if (!records) co_return std::unexpected(std::move(records.error()));
  co_return answer_connected_read(name, records->state, records->request);
}

Task<CommandAnswer> review_algebra_group_arm(ServiceHandle service, std::string name, nlohmann::json args) {
  AlgebraReviewArguments review = read_algebra_review_arguments(name, std::move(args));
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_item_review(store.connection, review.request); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [review = std::move(review), state = std::move(loaded->state)]() -> CommandAnswer {
    if (review.kind == AlgebraReviewKind::group) return answer_algebra_group_review(state, review.request);
    return answer_algebra_system_review(state, review.request);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

}  // namespace kelvra::app
