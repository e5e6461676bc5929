#pragma once

// The frame of every marker run: one computation permit of the user's
// service, waited for rather than refused; a private notebook store named
// after a fresh folder "marking/<uuid>" beside the user's store, held in
// memory (the folder is never made, and the run fails where it could not
// be), opened as a second notebook service with no provider keys and no
// events; and the teardown that closes that store, whatever the outcome.

#include <filesystem>
#include <functional>
#include <vector>

#include "app/errors.h"
#include "app/marking/marker_records.h"
#include "app/run_time/async_semaphore.h"
#include "app/run_time/run_time.h"
#include "app/service/notebook_service.h"
#include "core/notation.h"

namespace kelvra::app {

// Removes one scratch folder with everything in it, then its parent
// "marking" folder when that is empty. Never fails.
void remove_scratch_dir(const std::filesystem::path& folder);

// The one owner of a scratch folder: dropping it removes the folder.
class ScratchFolder {
 public:
  explicit ScratchFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ScratchFolder(ScratchFolder&& other) noexcept : folder_(std::exchange(other.folder_, {})) {}
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    if (!folder_.empty()) remove_scratch_dir(folder_);
  }
  const std::filesystem::path& path() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// The work of one run over the scratch service.
using ScratchWork = std::function<Task<Result<void>>(const ServiceHandle& nested)>;

// Runs `work` inside the frame. The permit is waited for on the caller's
// task; the scratch store's opening, `work` and the teardown then run on
// one blocking thread of their own, where the scratch service computes in
// place: a run's many small commands pay no hand-off between threads and
// hold no task thread. The teardown closes the scratch store, removes its
// folder and only then returns the permit.
Task<Result<void>> with_scratch_service(ServiceHandle service, ScratchWork work);

// One marking per group, in order; an empty group is marked without asking
// anything. The first failure ends the run.
Task<Result<std::vector<GroupMarking>>> run_marker(ServiceHandle service, std::vector<std::vector<WrittenLine>> groups,
                                                   const core::Notation& notation);

// One non-empty group judged with no answer, no facts and no sentences.
Task<Result<GroupMarking>> mark_group(ServiceHandle nested, const std::vector<WrittenLine>& lines,
                                      const core::Notation& notation);

}  // namespace kelvra::app
