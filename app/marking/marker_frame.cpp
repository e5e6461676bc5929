#include "app/marking/marker_frame.h"

#include <system_error>
#include <utility>

#include "app/account/account_state.h"
#include "app/marking/judge_working.h"
#include "app/service/computation.h"
#include "app/store/ids.h"

namespace kelvra::app {

void remove_scratch_dir(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::remove(folder.parent_path(), ignored);
}

Task<Result<ScratchService>> open_scratch_service(ServiceHandle service) {
  auto permit = co_await wait_for_computation_permit(service->computation_permits, nullptr, std::nullopt);
  if (!permit) co_return std::unexpected(new_app_error("computation_unavailable", "The marker is unavailable."));

  std::filesystem::path store_folder;
  {
    auto guard = lock_notebook_store(*service);
    if (!guard) co_return std::unexpected(std::move(guard.error()));
    store_folder = std::filesystem::path(guard->store().path).parent_path();
  }
  if (store_folder.empty()) {
    co_return std::unexpected(new_app_error("storage_unwritable", "The marker has nowhere to work."));
  }
  ScratchFolder folder(store_folder / "marking" / new_uuid_text());
  // No provider keys, and every event is dropped: the scratch notebook
  // never speaks to the front end. Nothing of its store outlives the run,
  // so its commits need not wait for the disk.
  auto nested = new_notebook_service(ProviderSettings{}, EventSink(), open_account_state(folder.path()),
                                     service->run_time, StoreDurability::Scratch);
  if (!nested) co_return std::unexpected(std::move(nested.error()));
  co_return ScratchService{std::move(*permit), std::move(folder), std::move(*nested)};
}

Task<Result<GroupMarking>> mark_group(ServiceHandle nested, const std::vector<WrittenLine>& lines,
                                      const core::Notation& notation) {
  auto judged = co_await judge_working(std::move(nested), notation, lines);
  if (!judged) co_return std::unexpected(std::move(judged.error()));
  co_return std::move(judged->marking);
}

Task<Result<std::vector<GroupMarking>>> run_marker(ServiceHandle service, std::vector<std::vector<WrittenLine>> groups,
                                                   const core::Notation& notation) {
  auto scratch = co_await open_scratch_service(std::move(service));
  if (!scratch) co_return std::unexpected(std::move(scratch.error()));
  std::vector<GroupMarking> markings;
  markings.reserve(groups.size());
  for (const std::vector<WrittenLine>& group : groups) {
    if (group.empty()) {
      GroupMarking empty;
      empty.marker = kMarkerStamp;
      markings.push_back(std::move(empty));
      continue;
    }
    auto marking = co_await mark_group(scratch->nested, group, notation);
    if (!marking) co_return std::unexpected(std::move(marking.error()));
    markings.push_back(std::move(*marking));
  }
  co_return markings;
}

}  // namespace kelvra::app
