#include "app/marking/marker_frame.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/marking/judge_working.h"
#include "app/marking/judged_prefixes.h"
#include "app/marking/marking_memo.h"
#include "app/run_time/computation_permits.h"

namespace kelvra::app {

namespace {

enum class RunLength { Long, Short };

// A long run waits its turn for a computation permit and leaves the lane for
// short work alone; a short one takes whichever comes first of a free
// computation permit and that lane, where only short work queues.
Task<Result<Permit>> enter_frame(const MarkerLanes& lanes, RunLength length = RunLength::Long) {
  std::expected<Permit, PermitWaitEnd> permit = std::unexpected(PermitWaitEnd::Closed);
  std::function<bool()> stopped;
  if (lanes.stop) stopped = [stop = lanes.stop] { return stop->load(std::memory_order_acquire); };
  if (length == RunLength::Short) {
    permit = co_await wait_for_short_work_permit(lanes.computation_permits, lanes.short_work_permits, std::nullopt,
                                                 core::steady_budget_clock(), std::move(stopped));
  } else {
    permit = co_await wait_for_computation_permit(lanes.computation_permits, std::move(stopped), std::nullopt);
  }
  if (!permit && permit.error() == PermitWaitEnd::Canceled) co_return std::unexpected(calculation_canceled_error());
  if (!permit) co_return std::unexpected(new_app_error("computation_unavailable", "The marker is unavailable."));
  co_return std::move(*permit);
}

// The judging, held by the task that runs it on the lane.
Task<Result<void>> run_work(MarkerWork work) { co_return co_await work(); }

// The judging run where its task is, failing as a lane's judging does when
// it ends by an exception.
Task<Result<void>> judge_here(MarkerWork work) {
  try {
    co_return co_await work();
  } catch (...) {
    co_return std::unexpected(computation_error());
  }
}

// The rest of the frame, once the permit is held: `work` judged, after which
// the permit is returned. A short run is judged on the thread its task is on
// while no other short run holds a task thread: waking a lane's thread for
// it, and its answer's thread after it, costs a fifth of a one-line run.
// Any other judging runs on a lane of its own.
Task<Result<void>> run_in_frame(const MarkerLanes& lanes, Permit permit, MarkerWork work, RunLength length) {
  std::optional<Permit> here;
  if (length == RunLength::Short) here = lanes.task_thread_permits->try_acquire();
  Result<void> judged;
  if (here) {
    judged = co_await judge_here(std::move(work));
  } else {
    auto ran = co_await run_on_private_lane(lanes.blocking, run_work(std::move(work)));
    if (ran) {
      judged = std::move(*ran);
    } else {
      judged = std::unexpected(computation_error());
    }
  }
  { [[maybe_unused]] Permit spent = std::move(permit); }
  { [[maybe_unused]] std::optional<Permit> left = std::move(here); }
  co_return judged;
}

// What a judging is done with: its ended state and the prefixes and
// markings the memos let go. Freeing a working's document and its records
// costs as much as a few of its questions, so the answer does not wait for
// it: the thread the judging ended on frees them once the answer is handed
// on, without waking another thread.
struct SpentStates {
  std::optional<JudgingState> ended;
  std::vector<JudgedPrefix> dropped;
  std::vector<KeptMarking> markings;
};

// A run with one group to judge (the live check's): it carries on from
// `from`, the kept prefix of its lines that fits, if any, and keeps its own
// prefix up to the last line for the next run.
Task<Result<KeptMarking>> judge_one_group(const MarkerLanes& lanes, Permit permit, RunLength length,
                                          const std::vector<WrittenLine>& lines, const core::Notation& notation,
                                          WorkingPreparation prepared, std::optional<JudgedPrefix> from) {
  PrefixJudging prefixes{.from = std::move(from), .kept = std::nullopt, .ended = std::nullopt};
  KeptMarking marking;
  SpentStates spent;
  auto work = [&]() -> Task<Result<void>> {
    auto judged = co_await judge_working_in_prefixes(notation, lines, std::move(prepared), prefixes, lanes.stop);
    if (!judged) co_return std::unexpected(std::move(judged.error()));
    if (prefixes.kept) spent.dropped = keep_judged_prefix(std::move(*prefixes.kept), notation);
    if (prefixes.ended) spent.ended.emplace(std::move(*prefixes.ended));
    marking = std::make_shared<const GroupMarking>(std::move(judged->marking));
    co_return Result<void>{};
  };
  auto ran = co_await run_in_frame(lanes, std::move(permit), std::move(work), length);
  if (!ran) co_return std::unexpected(std::move(ran.error()));
  spent.markings = keep_marking(lines, notation, marking);
  free_on_blocking_pool(lanes.blocking, std::move(spent));
  co_return marking;
}

}  // namespace

Task<Result<void>> with_marker_frame(MarkerLanes lanes, MarkerWork work) {
  auto permit = co_await enter_frame(lanes);
  if (!permit) co_return std::unexpected(std::move(permit.error()));
  co_return co_await run_in_frame(lanes, std::move(*permit), std::move(work), RunLength::Long);
}

Task<Result<GroupMarking>> mark_group(const std::vector<WrittenLine>& lines, const core::Notation& notation) {
  auto judged = co_await judge_working(notation, lines);
  if (!judged) co_return std::unexpected(std::move(judged.error()));
  co_return std::move(judged->marking);
}

Task<Result<std::vector<KeptMarking>>> run_marker(MarkerLanes lanes, std::vector<std::vector<WrittenLine>> groups,
                                                  const core::Notation& notation) {
  // An empty group is marked without asking anything, and a group judged
  // before is answered as it was; only the others are judged.
  std::vector<KeptMarking> markings(groups.size());
  std::vector<std::size_t> to_judge;
  std::size_t judged_lines = 0;
  for (std::size_t index = 0; index < groups.size(); ++index) {
    if (groups[index].empty()) {
      GroupMarking empty;
      empty.marker = kMarkerStamp;
      markings[index] = std::make_shared<const GroupMarking>(std::move(empty));
    } else {
      markings[index] = find_kept_marking(groups[index], notation);
      if (!markings[index]) {
        to_judge.push_back(index);
        judged_lines += groups[index].size();
      }
    }
  }

  // One group carried on from a kept prefix judges only the lines after it:
  // the live check's run, of one line, is short work.
  std::optional<WorkingPreparation> prepared;
  if (to_judge.size() == 1) prepared.emplace(prepare_working(groups[to_judge.front()], notation));
  std::optional<JudgedPrefix> from =
      prepared ? take_judged_prefix(groups[to_judge.front()], notation, *prepared) : std::nullopt;
  if (from) judged_lines -= from->lines.size();

  const RunLength length = judged_lines <= kShortRunLines ? RunLength::Short : RunLength::Long;
  auto permit = co_await enter_frame(lanes, length);
  if (!permit) co_return std::unexpected(std::move(permit.error()));

  if (to_judge.size() == 1) {
    auto ran = co_await judge_one_group(lanes, std::move(*permit), length, groups[to_judge.front()], notation,
                                        std::move(*prepared), std::move(from));
    if (!ran) co_return std::unexpected(std::move(ran.error()));
    markings[to_judge.front()] = std::move(*ran);
  } else if (!to_judge.empty()) {
    auto work = [&groups, &notation, &markings, &to_judge, &lanes]() -> Task<Result<void>> {
      for (const std::size_t index : to_judge) {
        auto judged = co_await judge_working(notation, groups[index], std::nullopt, {}, {}, lanes.stop);
        if (!judged) co_return std::unexpected(std::move(judged.error()));
        markings[index] = std::make_shared<const GroupMarking>(std::move(judged->marking));
        keep_marking(groups[index], notation, markings[index]);
      }
      co_return Result<void>{};
    };
    auto ran = co_await run_in_frame(lanes, std::move(*permit), std::move(work), length);
    if (!ran) co_return std::unexpected(std::move(ran.error()));
  }

  co_return markings;
}

}  // namespace kelvra::app
