// Small requests beside heavy markings: 2, 4 and 8 clients mark working
// after working of 100 lines of 1,024 characters (each working new, so no
// kept marking answers it) while a one-line mark_lines and a
// validate_expression are sent one after the other, at least 200 times and
// until every heavy client has marked twice meanwhile; the markings are
// timed. The goal, printed with each row: the one-line marking answers
// within 20 ms at the 99th percentile, and no expression check is refused
// as busy.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/use_future.hpp>
#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

constexpr std::size_t kHeavyLines = 100;
constexpr std::size_t kHeavyLineCharacters = 1024;
constexpr int kSmallCalls = 200;
constexpr double kGoalP99Milliseconds = 20.0;

// A right line of a linear equation (2x = 4 once its products are expanded
// and its terms gathered), padded towards the bound with products that
// cancel, each line's and each working's own so that nothing judged before
// answers it.
std::string long_line(std::size_t tag, std::size_t at) {
  const std::size_t seed = tag * kHeavyLines + at;
  const std::string tail = " = 4";
  std::string text = "2x";
  for (std::size_t k = 1;; ++k) {
    const std::string constant = std::to_string(100'000'000'007ULL * (seed % 97 + 1) + k);
    const std::string block = " + (x + " + constant + ")(x - " + constant + ") - x^2 + " + constant + "^2";
    if (text.size() + block.size() + tail.size() > kHeavyLineCharacters) break;
    text += block;
  }
  return text + tail;
}

json heavy_working(std::size_t tag) {
  json lines = json::array();
  for (std::size_t at = 0; at < kHeavyLines; ++at) lines.push_back({{"text", long_line(tag, at)}});
  return {{"lines", std::move(lines)}, {"notation", "en"}};
}

// What the heavy clients did: markings answered, and refused.
struct HeavyCounts {
  std::atomic<int> marked{0};
  std::atomic<int> refused{0};
};

// One client marking heavy workings until told to stop.
Task<void> mark_heavily(ServiceHandle service, std::shared_ptr<std::atomic<bool>> stop,
                        std::shared_ptr<HeavyCounts> counts, std::size_t client) {
  for (std::size_t round = 0; !stop->load(); ++round) {
    auto marked = co_await run_service_command(service, "mark_lines", heavy_working(client * 100'000 + round));
    ++(marked ? counts->marked : counts->refused);
  }
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

void BM_small_requests_beside_heavy_markings(benchmark::State& state) {
  const auto heavy = static_cast<std::size_t>(state.range(0));
  testing::TestService test;
  // One heavy marking alone, for scale.
  const auto alone = std::chrono::steady_clock::now();
  if (auto marked = test.run("mark_lines", heavy_working(999'999)); !marked) {
    state.SkipWithError(marked.error().message.c_str());
    return;
  }
  const double alone_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - alone).count();

  auto stop = std::make_shared<std::atomic<bool>>(false);
  auto counts = std::make_shared<HeavyCounts>();
  std::vector<std::future<void>> clients;
  for (std::size_t client = 0; client < heavy; ++client) {
    clients.push_back(boost::asio::co_spawn(test.run_time.tasks(), mark_heavily(test.service, stop, counts, client),
                                            boost::asio::use_future));
  }
  // The heavy markings hold both computation permits before anything is timed.
  while (test.service->computation_permits->available() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  std::vector<double> marking_ms;
  int refused = 0;
  int call = 0;
  for (auto _ : state) {
    // At least kSmallCalls, and on until every heavy client has marked twice
    // meanwhile, so that the calls meet the heavy markings at every stage.
    const int marked_before = counts->marked.load();
    for (int k = 0; k < kSmallCalls || counts->marked.load() - marked_before < 2 * static_cast<int>(heavy);
         ++k, ++call) {
      const json one_line = {{"lines", {{{"text", "2x = " + std::to_string(2 * call + 2)}}}}, {"notation", "en"}};
      const auto start = std::chrono::steady_clock::now();
      auto marked = test.run("mark_lines", one_line);
      marking_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      if (!marked) {
        state.SkipWithError(marked.error().message.c_str());
        break;
      }
      auto checked = test.run("validate_expression", {{"expression", "x^2 - " + std::to_string(call)}});
      if (!checked && checked.error().code == "computation_busy") ++refused;
    }
  }
  stop->store(true);
  for (auto& client : clients) client.wait();

  const double p50 = percentile(marking_ms, 0.50);
  const double p99 = percentile(marking_ms, 0.99);
  state.counters["mark_p50_ms"] = p50;
  state.counters["mark_p99_ms"] = p99;
  state.counters["validate_refused"] = refused;
  state.counters["heavy_marked"] = counts->marked.load();
  state.counters["heavy_refused"] = counts->refused.load();
  const bool met = p99 <= kGoalP99Milliseconds && refused == 0;
  state.SetLabel(std::string("goal: p99 <= 20 ms, 0 refused: ") + (met ? "met" : "missed"));
  state.counters["heavy_alone_ms"] = alone_ms;
  std::printf(
      "%zu heavy markings (one alone takes %.0f ms): one-line mark_lines p50 %.2f ms, p99 %.2f ms (goal <= %.0f ms); "
      "validate_expression refused %d of %d (goal 0)\n",
      heavy, alone_ms, p50, p99, kGoalP99Milliseconds, refused, static_cast<int>(marking_ms.size()));
}
BENCHMARK(BM_small_requests_beside_heavy_markings)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app
