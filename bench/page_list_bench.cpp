// The corrector's page list and its "Today" screen over many marked pages:
// `list_page_markings` on the store connection (the answer kept from the run
// before, and the list read afresh after one page changed between runs),
// and the commands Today sends
// when it loads (three listings at once beside the account, reader, copy and
// update questions) through the IPC wrapper of the running service. Goals at
// 2,000 pages: the list within 20 ms, Today's load within 60 ms. At the end
// each figure is printed beside its goal with the ratio between 200 and
// 2,000 pages, which a listing that grows with the pages keeps near 10, and
// the figure at 10,000 pages beside five times the goal.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/commands/service_entry.h"
#include "app/service/notebook_service.h"
#include "app/store/page_markings.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/temp_folder.h"
#include "bench/marked_notebooks.h"
#include "desktop/notebook_runtime.h"
#include "desktop/service_commands.h"

namespace kelvra::app {
namespace {

constexpr double kListGoalMs = 20;
constexpr double kTodayGoalMs = 60;
constexpr int kListedPages = 2000;
// A school year several times over: its figures may be at most 5 times the
// goals at 2,000.
constexpr int kLargeListPages = 10'000;
constexpr double kLargeListGoalFactor = 5;

// What Today asks for as it loads, in the order the window sends it.
const std::vector<std::string> kTodayCommands = {"account_status",     "provider_status",    "list_page_markings",
                                                 "list_page_markings", "list_page_markings", "copy_opened",
                                                 "update_status"};

// Mean milliseconds per iteration, by bench and size, for the closing note.
std::map<std::string, std::map<int, double>>& figures() {
  static std::map<std::string, std::map<int, double>> kept;
  return kept;
}

// `between` runs before each timed run, outside the time.
template <typename Run, typename Between>
void timed(benchmark::State& state, const std::string& name, Run&& run, Between&& between) {
  double total = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    if (!between(runs)) {
      state.SkipWithError((name + ": the change between runs failed").c_str());
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!run()) {
      state.SkipWithError((name + " failed").c_str());
      return;
    }
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  if (runs > 0) figures()[name][static_cast<int>(state.range(0))] = total / static_cast<double>(runs);
}

template <typename Run>
void timed(benchmark::State& state, const std::string& name, Run&& run) {
  timed(state, name, std::forward<Run>(run), [](std::int64_t) { return true; });
}

// A page marked again between two listings, as a student does between two
// visits to the list: its notebook moves to the top, so the list kept from
// the run before no longer stands and every run reads it afresh.
bool touch_one_notebook(StoreConnection& connection, const std::vector<std::string>& ids, std::int64_t run) {
  const std::string& id = ids[static_cast<std::size_t>(run * 97) % ids.size()];
  return store_execute(connection, "UPDATE notebooks SET updated_at=?1 WHERE id=?2",
                       {bench::fill_time(static_cast<int>(ids.size() + run)), id})
      .has_value();
}

void BM_list_page_markings(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  testing::TempFolder folder;
  NotebookStore store = testing::open_test_store(folder);
  if (bench::fill_marked_notebooks(store.connection, pages).size() != static_cast<std::size_t>(pages)) {
    state.SkipWithError("the store was not filled");
    return;
  }
  timed(state, "list_page_markings", [&] {
    auto list = store_list_page_markings(store.connection);
    return list && list->size() == static_cast<std::size_t>(pages);
  });
}
BENCHMARK(BM_list_page_markings)->Arg(kListedPages / 10)->Arg(kListedPages)->Arg(kLargeListPages)->Unit(benchmark::kMillisecond);

void BM_list_page_markings_fresh(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  testing::TempFolder folder;
  NotebookStore store = testing::open_test_store(folder);
  const std::vector<std::string> ids = bench::fill_marked_notebooks(store.connection, pages);
  if (ids.size() != static_cast<std::size_t>(pages)) {
    state.SkipWithError("the store was not filled");
    return;
  }
  // The first list on a connection has no earlier one to take entries from
  // and reads every entry: one run of it before the timed runs, so that each
  // timed run is a list read after one change. Else the mean holds that one
  // first list beside however many runs the size allows, a few at 10,000
  // pages against dozens at 2,000.
  if (!store_list_page_markings(store.connection)) {
    state.SkipWithError("the first list failed");
    return;
  }
  timed(
      state, "list_page_markings, fresh",
      [&] {
        auto list = store_list_page_markings(store.connection);
        return list && list->size() == static_cast<std::size_t>(pages);
      },
      [&](std::int64_t run) { return touch_one_notebook(store.connection, ids, run); });
}
BENCHMARK(BM_list_page_markings_fresh)->Arg(kListedPages / 10)->Arg(kListedPages)->Arg(kLargeListPages)->Unit(benchmark::kMillisecond);

void BM_today_load(benchmark::State& state) {
  const int pages = static_cast<int>(state.range(0));
  testing::TempFolder folder;
  ServiceRunTime run_time(1, 2);
  auto built = build_notebook_service(folder.path(), EventSink(), run_time);
  if (!built) {
    state.SkipWithError(built.error().message.c_str());
    return;
  }
  ServiceHandle service = std::move(*built);
  {
    auto guard = lock_notebook_store(*service);
    if (!guard || bench::fill_marked_notebooks(guard->connection(), pages).size() != static_cast<std::size_t>(pages)) {
      state.SkipWithError("the store was not filled");
      return;
    }
  }
  desktop::NotebookRuntime runtime;
  runtime.data_folder = folder.path();
  desktop::apply_runtime_start(runtime, Result<ServiceHandle>(std::move(service)));
  auto slot = std::make_shared<desktop::NotebookRuntimeSlot>(run_time, EventSink(), std::move(runtime));
  const nlohmann::json payload = nlohmann::json::object();
  timed(state, "Today's load", [&] {
    for (const std::string& command : kTodayCommands) {
      auto reply = run_time.run(desktop::run_ipc_service_command(slot, command, payload));
      benchmark::DoNotOptimize(reply);
    }
    return true;
  });
  if (auto guard = desktop::lock_notebook_runtime(*slot)) (*guard)->service.reset();
}
BENCHMARK(BM_today_load)->Arg(kListedPages / 10)->Arg(kListedPages)->Arg(kLargeListPages)->Unit(benchmark::kMillisecond);

void report(const std::string& name, double goal_ms) {
  const auto& sizes = figures()[name];
  const auto small = sizes.find(kListedPages / 10);
  const auto large = sizes.find(kListedPages);
  if (small == sizes.end() || large == sizes.end()) return;
  std::printf("%s: %.1f ms at %d pages (goal %.0f ms, %s), %.1f ms at %d pages; %.1f times for %d times the pages\n",
              name.c_str(), large->second, kListedPages, goal_ms, large->second <= goal_ms ? "met" : "missed",
              small->second, kListedPages / 10, large->second / small->second, 10);
  if (const auto largest = sizes.find(kLargeListPages); largest != sizes.end()) {
    const double bound = goal_ms * kLargeListGoalFactor;
    std::printf("%s: %.1f ms at %d pages (bound %.0f ms, %s)\n", name.c_str(), largest->second, kLargeListPages, bound,
                largest->second <= bound ? "met" : "missed");
  }
}

}  // namespace
}  // namespace kelvra::app

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kelvra::app::report("list_page_markings", kelvra::app::kListGoalMs);
  kelvra::app::report("list_page_markings, fresh", kelvra::app::kListGoalMs);
  kelvra::app::report("Today's load", kelvra::app::kTodayGoalMs);
  return 0;
}
