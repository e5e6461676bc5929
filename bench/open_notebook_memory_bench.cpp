// open_notebook on a notebook of 2,600 strokes (an answer of about 5.7 MiB)
// and of 8,000 strokes, answered and written out as
// the window receives it: how far resident memory rises above its level
// before the call (the notebook opened once already), beside the answer's size (goal: at most about twice the
// answer), once alone and with 16 opens at once, which are built a few at a
// time (kLargeAnswerPermits).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <future>
#include <string>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/testing/service_fixture.h"
#include "bench/memory_sampler.h"
#include "bench/pen_strokes.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

constexpr std::size_t kSamplesPerStroke = 40;
constexpr int kConcurrentOpens = 16;
constexpr double kGoalRatio = 2.0;

nlohmann::json stroke_value(int index) { return bench::pen_stroke_value(index, kSamplesPerStroke); }

// The reply's text, as the shell writes it from the answer.
Task<std::size_t> open_and_write(ServiceHandle service, std::string notebook) {
  // Named, not a temporary of the co_await expression, which GCC 12 mishandles.
  nlohmann::json args = {{"notebookId", std::move(notebook)}};
  CommandAnswer answer = co_await run_service_command(std::move(service), "open_notebook", std::move(args));
  if (!answer) co_return 0;
  auto text = core::print_json_reply(*answer);
  co_return text ? text->size() : 0;
}

void BM_open_notebook_memory(benchmark::State& state) {
  const auto strokes = static_cast<int>(state.range(0));
  testing::TestService test;
  const std::string notebook = test.create_notebook("Long page");
  for (int stroke = 0; stroke < strokes; ++stroke) {
    if (!test.run("apply_ink_edit", test.edit(notebook, {{"addStroke", stroke_value(stroke)}}))) {
      state.SkipWithError("a stroke was refused while the page was filled");
      return;
    }
  }
  // Once before measuring, so that the store's own cache of the pages read
  // is part of the level the figures rise from.
  if (test.run_time.run(open_and_write(test.service, notebook)) == 0) {
    state.SkipWithError("the notebook did not open");
    return;
  }
  for (auto _ : state) {
    double alone_mib = 0.0;
    std::size_t bytes = 0;
    {
      bench::MemorySampler memory;
      bytes = test.run_time.run(open_and_write(test.service, notebook));
      alone_mib = memory.growth_mib();
    }
    double together_mib = 0.0;
    {
      bench::MemorySampler memory;
      std::vector<std::future<std::size_t>> opens;
      for (int k = 0; k < kConcurrentOpens; ++k) {
        opens.push_back(boost::asio::co_spawn(test.run_time.tasks(), open_and_write(test.service, notebook),
                                              boost::asio::use_future));
      }
      for (auto& open : opens) open.wait();
      together_mib = memory.growth_mib();
    }
    const double answer_mib = static_cast<double>(bytes) / (1 << 20);
    state.counters["answer_MiB"] = answer_mib;
    state.counters["alone_MiB"] = alone_mib;
    state.counters["together_MiB"] = together_mib;
    std::printf(
        "open_notebook at %d strokes: answer %.1f MiB; alone +%.1f MiB (%.2f times the answer, goal <= %.0f); "
        "%d at once +%.1f MiB (%.2f times one answer)\n",
        strokes, answer_mib, alone_mib, alone_mib / answer_mib, kGoalRatio, kConcurrentOpens, together_mib,
        together_mib / answer_mib);
  }
}
BENCHMARK(BM_open_notebook_memory)->Arg(2'600)->Arg(8'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app
