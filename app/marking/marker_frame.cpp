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

namespace {

// Each run that ends removes the shared "marking" folder once it is empty,
// so a run starting at that moment can see it vanish between making it and
// making its own folder inside; it then makes both again. Once its own
// folder exists the shared one is no longer empty and stays.
constexpr int kScratchFolderAttempts = 8;

bool make_scratch_folder(const std::filesystem::path& folder) {
  for (int attempt = 0; attempt < kScratchFolderAttempts; ++attempt) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (std::filesystem::is_directory(folder, error)) return true;
  }
  return false;
}

// The part of the frame that runs on the lane: the scratch store opened in
// its folder, `work` over it, then the store closed and the folder removed,
// whatever the outcome.
Task<Result<void>> run_in_scratch_folder(ServiceRunTime& run_time, std::filesystem::path folder_path,
                                         ScratchWork work) {
  ScratchFolder folder(std::move(folder_path));
  if (!make_scratch_folder(folder.path())) {
    co_return std::unexpected(new_app_error("storage_unwritable", "The application data directory is unavailable."));
  }
  // No provider keys, and every event is dropped: the scratch notebook
  // never speaks to the front end. Nothing of its store outlives the run,
  // so its commits need not wait for the disk, and its folder holds no
  // account files to look for.
  auto nested = new_notebook_service(ProviderSettings{}, EventSink(),
                                     open_account_state(folder.path(), AccountFiles::None), run_time,
                                     StoreDurability::Scratch);
  if (!nested) co_return std::unexpected(std::move(nested.error()));
  // Every command is awaited on the lane's own thread, which may block.
  (*nested)->computes_in_place = true;
  auto done = co_await work(*nested);
  return_scratch_store(**nested);
  nested->reset();
  co_return done;
}

}  // namespace

Task<Result<void>> with_scratch_service(ServiceHandle service, ScratchWork work) {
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
  auto lane = run_in_scratch_folder(service->run_time, store_folder / "marking" / new_uuid_text(), std::move(work));
  auto ran = co_await run_on_private_lane(service->blocking, std::move(lane));
  if (!ran) co_return std::unexpected(computation_error());
  co_return std::move(*ran);
}

Task<Result<GroupMarking>> mark_group(ServiceHandle nested, const std::vector<WrittenLine>& lines,
                                      const core::Notation& notation) {
  auto judged = co_await judge_working(std::move(nested), notation, lines);
  if (!judged) co_return std::unexpected(std::move(judged.error()));
  co_return std::move(judged->marking);
}

Task<Result<std::vector<GroupMarking>>> run_marker(ServiceHandle service, std::vector<std::vector<WrittenLine>> groups,
                                                   const core::Notation& notation) {
  std::vector<GroupMarking> markings;
  auto work = [&groups, &notation, &markings](const ServiceHandle& nested) -> Task<Result<void>> {
    markings.reserve(groups.size());
    for (const std::vector<WrittenLine>& group : groups) {
      if (group.empty()) {
        GroupMarking empty;
        empty.marker = kMarkerStamp;
        markings.push_back(std::move(empty));
        continue;
      }
      auto marking = co_await mark_group(nested, group, notation);
      if (!marking) co_return std::unexpected(std::move(marking.error()));
      markings.push_back(std::move(*marking));
    }
    co_return Result<void>{};
  };
  auto ran = co_await with_scratch_service(std::move(service), std::move(work));
  if (!ran) co_return std::unexpected(std::move(ran.error()));
  co_return markings;
}

}  // namespace kelvra::app
