// A store of 10,000 marked notebooks: `delete_page` of one of them, and
// opening the oldest notebook against opening the newest. Goals: a delete
// within 10 ms; the oldest opens within 1.5 times the newest.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/store/forget_notebook.h"
#include "app/store/notebook_opening.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/temp_folder.h"
#include "bench/marked_notebooks.h"

namespace kelvra::app {
namespace {

// Times store operations against a store of kNotebooks notebooks and prints the means beside their
// goals. Each benchmark fills its own FilledStore, checks the number of ids, and hands one
// operation to mean_ms. The mean goes into the shared figures(), which main reads once the library
// has run the benchmarks, so the oldest-to-newest ratio needs both arguments of the open benchmark
// to run in one process.
constexpr int kNotebooks = 10000;
constexpr double kDeleteGoalMs = 10;
constexpr double kOldestOverNewestGoal = 1.5;

struct Figures {
  double delete_ms = 0;
  double oldest_ms = 0;
  double newest_ms = 0;
};
Figures& figures() {
  static Figures kept;
  return kept;
}

// Members are built in declaration order, and each needs the one before it: the folder holds the
// store, and the store's connection is what gets filled. Destruction runs the other way, so the
// store goes before its folder.
struct FilledStore {
  FilledStore() : store(testing::open_test_store(folder)), ids(bench::fill_marked_notebooks(store.connection, kNotebooks)) {}
  testing::TempFolder folder;
  NotebookStore store;
  std::vector<std::string> ids;
};

// Keeps its own clock because main needs the mean as a number after the library's report. `run`
// receives the count of finished runs, starting at 0; a false answer ends the benchmark with an
// error and a mean of 0.
template <typename Run>
double mean_ms(benchmark::State& state, Run&& run) {
  double total = 0;
  std::int64_t runs = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!run(runs)) {
      state.SkipWithError("the store operation failed");
      return 0;
    }
    total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++runs;
  }
  return runs > 0 ? total / static_cast<double>(runs) : 0;
}

void BM_delete_page_of_10000(benchmark::State& state) {
  FilledStore filled;
  if (filled.ids.size() != kNotebooks) {
    state.SkipWithError("the store was not filled");
    return;
  }
  // Every run deletes another notebook, spread over the store's age.
  figures().delete_ms = mean_ms(state, [&](std::int64_t run) {
    // Run 0 takes index 0, run 1 takes 97 and run 59 takes 5723. Since 97 shares no factor with
    // 10,000, no notebook would come up twice before 10,000 runs.
    const std::string& id = filled.ids[static_cast<std::size_t>(run * 97 % kNotebooks)];
    return store_forget_notebook(filled.store.connection,
                                 read_delete_page_arguments(nlohmann::json{{"notebookId", id}}))
        .has_value();
  });
}
BENCHMARK(BM_delete_page_of_10000)->Iterations(60)->Unit(benchmark::kMillisecond);

// With no fixed iteration count, the library may call this several times per argument. Each call
// fills a new store, and the last mean overwrites the earlier ones.
void BM_open_oldest_and_newest_of_10000(benchmark::State& state) {
  FilledStore filled;
  if (filled.ids.size() != kNotebooks) {
    state.SkipWithError("the store was not filled");
    return;
  }
  const bool oldest = state.range(0) == 0;
  const std::string& id = oldest ? filled.ids.front() : filled.ids.back();
  const double ms = mean_ms(state, [&](std::int64_t) {
    return store_open_notebook(filled.store.connection, id, std::nullopt, std::nullopt).has_value();
  });
  (oldest ? figures().oldest_ms : figures().newest_ms) = ms;
}
BENCHMARK(BM_open_oldest_and_newest_of_10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  using kelvra::app::figures;
  std::printf("delete_page of 10,000: %.2f ms (goal %.0f ms, %s)\n", figures().delete_ms, kelvra::app::kDeleteGoalMs,
              figures().delete_ms <= kelvra::app::kDeleteGoalMs ? "met" : "missed");
  // The newest mean is still 0 when that run was filtered out or failed, so the division and its
  // line are left out.
  if (figures().newest_ms > 0) {
    const double ratio = figures().oldest_ms / figures().newest_ms;
    std::printf("open_notebook of 10,000: oldest %.3f ms, newest %.3f ms, %.2f times (goal %.1f, %s)\n",
                figures().oldest_ms, figures().newest_ms, ratio, kelvra::app::kOldestOverNewestGoal,
                ratio <= kelvra::app::kOldestOverNewestGoal ? "met" : "missed");
  }
  return 0;
}
