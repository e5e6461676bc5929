#include "app/marking/marker_frame.h"

#include <cstddef>
#include <optional>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "app/account/account_state.h"
#include "app/marking/fresh_notebooks.h"
#include "app/marking/judge_working.h"
#include "app/marking/judged_prefixes.h"
#include "app/marking/marker_road.h"
#include "app/marking/marking_memo.h"
#include "app/service/computation.h"
#include "app/store/ids.h"

namespace kelvra::app {

void remove_scratch_dir(const std::filesystem::path& folder) {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::remove(folder.parent_path(), ignored);
}

namespace {

// The scratch store lives in memory, so its folder "marking/<uuid>" is
// named but never made; the run still fails where the folder could not be
// made: the "marking" folder is something else than a folder, or neither it
// nor the data folder that would hold it can be written.
bool scratch_folder_possible(const std::filesystem::path& folder) {
  const std::filesystem::path marking = folder.parent_path();
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(marking, error);
  if (std::filesystem::exists(status)) {
    return std::filesystem::is_directory(status) && ::access(marking.c_str(), W_OK) == 0;
  }
  const std::filesystem::path data = marking.parent_path();
  return std::filesystem::is_directory(data, error) && ::access(data.c_str(), W_OK) == 0;
}

// The part of the frame that runs on the lane: the scratch store opened,
// `work` over it, then the store closed and the folder removed (should
// anything have made it), whatever the outcome.
Task<Result<void>> run_in_scratch_folder(ServiceRunTime& run_time, std::filesystem::path folder_path,
                                         ScratchWork work, std::optional<StoreConnection> resumed) {
  ScratchFolder folder(std::move(folder_path));
  if (!scratch_folder_possible(folder.path())) {
    co_return std::unexpected(new_app_error("storage_unwritable", "The application data directory is unavailable."));
  }
  // No provider keys, and every event is dropped: the scratch notebook
  // never speaks to the front end. Nothing of its store outlives the run,
  // so its commits need not wait for the disk, and its folder holds no
  // account files to look for.
  auto nested = new_notebook_service(ProviderSettings{}, EventSink(),
                                     open_account_state(folder.path(), AccountFiles::None), run_time,
                                     StoreDurability::Scratch, std::move(resumed));
  if (!nested) co_return std::unexpected(std::move(nested.error()));
  // Every command is awaited on the lane's own thread, which may block.
  (*nested)->computes_in_place = true;
  auto done = co_await work(*nested);
  return_scratch_store(**nested);
  nested->reset();
  co_return done;
}

}  // namespace

namespace {

// The first steps of every run: the permit, then the folder of the user's
// store, beside which a scratch store would open.
struct FrameEntry {
  Permit permit;
  std::filesystem::path store_folder;
};

Task<Result<FrameEntry>> enter_frame(const ServiceHandle& service) {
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
  co_return FrameEntry{std::move(*permit), std::move(store_folder)};
}

// The rest of the frame, once entered: the scratch store (over `resumed`
// when it is given), `work` and the teardown, after which the permit the
// entry holds is returned.
Task<Result<void>> run_in_frame(const ServiceHandle& service, FrameEntry entry, ScratchWork work,
                                std::optional<StoreConnection> resumed = std::nullopt) {
  auto lane = run_in_scratch_folder(service->run_time, entry.store_folder / "marking" / new_uuid_text(),
                                    std::move(work), std::move(resumed));
  auto ran = co_await run_on_private_lane(service->blocking, std::move(lane));
  if (!ran) co_return std::unexpected(computation_error());
  co_return std::move(*ran);
}

}  // namespace

Task<Result<void>> with_scratch_service(ServiceHandle service, ScratchWork work) {
  auto entry = co_await enter_frame(service);
  if (!entry) co_return std::unexpected(std::move(entry.error()));
  co_return co_await run_in_frame(service, std::move(*entry), std::move(work));
}

Task<Result<GroupMarking>> mark_group(ServiceHandle nested, const std::vector<WrittenLine>& lines,
                                      const core::Notation& notation) {
  auto judged = co_await judge_working(std::move(nested), notation, lines);
  if (!judged) co_return std::unexpected(std::move(judged.error()));
  co_return std::move(judged->marking);
}

namespace {

// Marks the scratch service's store where it stands (store_mark_held).
bool mark_scratch_store(const ServiceHandle& nested) {
  auto guard = lock_notebook_store(*nested);
  return guard && store_mark_held(guard->store().connection).has_value();
}

// Takes the scratch service's store back to its mark (store_back_to_mark).
bool scratch_store_back_to_mark(const ServiceHandle& nested) {
  auto guard = lock_notebook_store(*nested);
  return guard && store_back_to_mark(guard->store().connection).has_value();
}

// A run on the fast road that needs a new notebook takes a kept one, and
// its scratch store then resumes at the mark right after that creation.
void take_fresh_scratch(const core::Notation& notation, FreshScratch& fresh, std::optional<StoreConnection>& resumed) {
  if (marker_road() == MarkerRoad::full) return;
  if (auto kept = take_fresh_notebook(notation)) {
    fresh.created = std::move(kept->created);
    resumed = std::move(kept->connection);
  }
}

// Ends the run keeping its store at the mark right after its notebook's
// creation, with the creation's answer, for the next run in the notation.
void keep_fresh_scratch(NotebookService& nested, FreshScratch& fresh, const core::Notation& notation) {
  if (!fresh.created) return;
  std::optional<NotebookStore> store = take_scratch_store(nested);
  std::optional<StoreConnection> connection;
  if (store) connection = store_keep_scratch_at_mark(std::move(*store));
  if (connection) keep_fresh_notebook(KeptFreshNotebook{std::move(*fresh.created), std::move(*connection)}, notation);
}

// A run with one group to judge (the live check's): it carries on from a
// kept prefix of its lines when one fits, and keeps its own prefix up to
// the last line, with the scratch store marked there, for the next run.
// Otherwise it starts from a kept new notebook when there is one, and when
// its judging kept no prefix (which would have moved the mark), keeps its
// notebook as the creation left it.
Task<Result<GroupMarking>> judge_one_group(const ServiceHandle& service, FrameEntry entry,
                                           const std::vector<WrittenLine>& lines, const core::Notation& notation) {
  WorkingPreparation prepared = prepare_working(lines, notation);
  PrefixJudging prefixes;
  FreshScratch fresh;
  std::optional<StoreConnection> resumed;
  if (auto kept = take_judged_prefix(lines, notation, prepared)) {
    prefixes.from.emplace(std::move(kept->prefix));
    resumed = std::move(kept->connection);
  } else {
    take_fresh_scratch(notation, fresh, resumed);
    prefixes.fresh = &fresh;
  }
  std::optional<GroupMarking> marking;
  auto work = [&](const ServiceHandle& nested) -> Task<Result<void>> {
    fresh.mark = [&nested]() { return mark_scratch_store(nested); };
    // Marking for a prefix moves the one mark a store has, whether or not
    // it then succeeds: the notebook is no longer kept as created.
    prefixes.mark = [&nested, &fresh]() {
      fresh.created.reset();
      return mark_scratch_store(nested);
    };
    auto judged = co_await judge_working_in_prefixes(nested, notation, lines, std::move(prepared), prefixes);
    if (!judged) co_return std::unexpected(std::move(judged.error()));
    if (prefixes.kept) {
      std::optional<NotebookStore> store = take_scratch_store(*nested);
      std::optional<StoreConnection> connection;
      if (store) connection = store_keep_scratch_at_mark(std::move(*store));
      if (connection) keep_judged_prefix(KeptPrefix{std::move(*prefixes.kept), std::move(*connection)}, notation);
    } else {
      keep_fresh_scratch(*nested, fresh, notation);
    }
    marking = std::move(judged->marking);
    co_return Result<void>{};
  };
  auto ran = co_await run_in_frame(service, std::move(entry), std::move(work), std::move(resumed));
  if (!ran) co_return std::unexpected(std::move(ran.error()));
  keep_marking(lines, notation, *marking);
  co_return std::move(*marking);
}

}  // namespace

Task<Result<std::vector<GroupMarking>>> run_marker(ServiceHandle service, std::vector<std::vector<WrittenLine>> groups,
                                                   const core::Notation& notation) {
  auto entry = co_await enter_frame(service);
  if (!entry) co_return std::unexpected(std::move(entry.error()));

  // An empty group is marked without asking anything, and a group judged
  // before is answered as it was; only the others need a scratch store.
  std::vector<std::optional<GroupMarking>> markings(groups.size());
  std::vector<std::size_t> to_judge;
  for (std::size_t index = 0; index < groups.size(); ++index) {
    if (groups[index].empty()) {
      GroupMarking empty;
      empty.marker = kMarkerStamp;
      markings[index] = std::move(empty);
    } else {
      markings[index] = find_kept_marking(groups[index], notation);
      if (!markings[index]) to_judge.push_back(index);
    }
  }

  if (to_judge.size() == 1) {
    auto ran = co_await judge_one_group(service, std::move(*entry), groups[to_judge.front()], notation);
    if (!ran) co_return std::unexpected(std::move(ran.error()));
    markings[to_judge.front()] = std::move(*ran);
  } else if (!to_judge.empty()) {
    // Every group is judged in the one new notebook: after each, the store
    // goes back to the mark right after its creation, where the next group
    // finds it as a creation of its own would leave it.
    FreshScratch fresh;
    std::optional<StoreConnection> resumed;
    take_fresh_scratch(notation, fresh, resumed);
    auto work = [&groups, &notation, &markings, &to_judge, &fresh](const ServiceHandle& nested) -> Task<Result<void>> {
      fresh.mark = [&nested]() { return mark_scratch_store(nested); };
      FreshScratch* from = &fresh;
      for (const std::size_t index : to_judge) {
        // A store that was not marked after the creation, or cannot go back
        // to the mark, leaves each later group a notebook of its own (as
        // the full road has), and none is kept.
        if (index != to_judge.front() && (!fresh.created || !scratch_store_back_to_mark(nested))) {
          fresh.created.reset();
          from = nullptr;
        }
        auto judged = co_await judge_working(nested, notation, groups[index], std::nullopt, {}, {}, from);
        if (!judged) co_return std::unexpected(std::move(judged.error()));
        keep_marking(groups[index], notation, judged->marking);
        markings[index] = std::move(judged->marking);
      }
      keep_fresh_scratch(*nested, fresh, notation);
      co_return Result<void>{};
    };
    auto ran = co_await run_in_frame(service, std::move(*entry), std::move(work), std::move(resumed));
    if (!ran) co_return std::unexpected(std::move(ran.error()));
  }

  std::vector<GroupMarking> answered;
  answered.reserve(markings.size());
  for (std::optional<GroupMarking>& marking : markings) answered.push_back(std::move(*marking));
  co_return answered;
}

}  // namespace kelvra::app
