#include "app/commands/page_marking_arms.h"

#include <utility>

#include "app/store/page_markings.h"

namespace kelvra::app {

Result<nlohmann::json> list_page_markings_in_guard(Result<StoreGuard> guard, const PageMarkingListRange& range) {
  if (!guard) return std::unexpected(std::move(guard.error()));
  return store_list_page_markings(guard->connection(), range);
}

Task<CommandAnswer> read_page_marking_arm(ServiceHandle service, std::string, nlohmann::json args) {
  const ReadPageMarkingArguments read = read_page_marking_arguments(args);
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_read_page_marking(store.connection, read); });
}

Task<CommandAnswer> list_page_markings_arm(ServiceHandle service, std::string, nlohmann::json args) {
  const PageMarkingListRange range = read_page_marking_list_range(args);
  CommandAnswer answer = list_page_markings_in_guard(lock_notebook_store(*service), range);
  // The list of accounts shows how many pages each holds; a count that
  // cannot be kept, or a part of the list that does not tell the total,
  // leaves the last one.
  if (answer && answer->is_array()) {
    if (const auto total = listed_page_total(range, answer->size())) {
      (void)record_account_marking_count(service->account, *total);
    }
  }
  co_return answer;
}

}  // namespace kelvra::app
