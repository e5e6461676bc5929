// The relay of a carried-up account: a list of notebooks answered by the
// account's service (the product service's fake, over a store of 20
// notebooks), beside the same request sent straight to the fake, whose time
// is the service's own; the cutting of 2 MiB of event stream, as it arrives
// in 4 KiB pieces, into its events; and a kept answer read from a full
// window store of 2,000 rows.
//
// Everything lands in the temporary folder: run with TMPDIR on the disk
// that is to be measured.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/account/account_files.h"
#include "app/account/known_accounts.h"
#include "app/commands/service_entry.h"
#include "app/providers/event_stream.h"
#include "app/service/relay.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/service_fixture.h"
#include "app/testing/temp_folder.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

namespace fs = std::filesystem;

constexpr int kCarriedNotebooks = 20;
constexpr std::size_t kStreamBytes = 2 << 20;
constexpr std::size_t kStreamPiece = 4 << 10;
constexpr std::int64_t kKeptRows = kMaxKeptAnswers;
constexpr std::size_t kKeptValueBytes = 1 << 10;

constexpr int kWarmUpCalls = 5;

// Each call's time, with the median and the 95th percentile of the calls as
// counters (in the benchmark's unit of microseconds).
class CallTimes {
 public:
  void add(benchmark::State& state, std::chrono::nanoseconds took) {
    const double seconds = std::chrono::duration<double>(took).count();
    state.SetIterationTime(seconds);
    seconds_.push_back(seconds);
  }
  void report(benchmark::State& state) {
    if (seconds_.empty()) return;
    std::vector<double> sorted = seconds_;
    std::sort(sorted.begin(), sorted.end());
    state.counters["median_us"] = sorted[(sorted.size() - 1) / 2] * 1e6;
    state.counters["p95_us"] = bench::percentile_95(seconds_) * 1e6;
  }

 private:
  std::vector<double> seconds_;
};

// A device signed in through the fake whose account folder holds the
// carried mark, over an account store of 20 notebooks at the fake.
class CarriedDevice {
 public:
  CarriedDevice() {
    fake.set_clock([this] { return unix_time_now() + ahead; });
    ahead += testing::kFakeCodeWaitSeconds + 1;
    const std::string to = "ana@example.pt";
    if (!test.run("account_send_code", {{"to", to}})) return;
    const CommandAnswer entered =
        test.run("account_sign_in", {{"to", to}, {"code", fake.code_for(to).value_or("")}, {"deviceName", "Linux"}});
    if (!entered || !entered->value("ok", false)) return;
    const fs::path folder = test.folder.path() / kAccountsFolder / (*entered)["account"].get<std::string>();
    if (!write_carried_mark(folder, {{"at", 1}, {"notebooks", 0}, {"photographs", 0}})) return;
    for (int i = 0; i < kCarriedNotebooks; ++i) {
      if (!test.run("create_notebook", {{"commandId", "make-" + std::to_string(i)}, {"title", "Notebook"}})) return;
    }
    ready = true;
  }

  std::atomic<std::int64_t> ahead{0};
  testing::ProductServiceFake fake;
  testing::TestService test{fake.settings()};
  bool ready = false;
};

// Timed on the run time's own thread, without the hand-over from the
// benchmark's thread and back, which is the harness's cost.
Task<std::chrono::nanoseconds> timed_relay(ServiceHandle service) {
  const auto started = std::chrono::steady_clock::now();
  CommandAnswer answer = co_await run_service_command(std::move(service), "list_notebooks", nlohmann::json::object());
  const auto took = std::chrono::steady_clock::now() - started;
  benchmark::DoNotOptimize(answer);
  co_return took;
}

Task<std::chrono::nanoseconds> timed_straight(ServiceHandle service) {
  const auto started = std::chrono::steady_clock::now();
  ServiceRequest request{.method = HttpMethod::Post,
                         .path = "/v1/notebook/list_notebooks",
                         .body = nlohmann::json::object(),
                         .with_session = true,
                         .reply_limit = kMaxRelayReplyBytes};
  ServiceOutcome outcome = co_await send_service_request(service->account_client, std::move(request),
                                                         account_snapshot_state(service->account).session_token);
  const auto took = std::chrono::steady_clock::now() - started;
  benchmark::DoNotOptimize(outcome);
  co_return took;
}

void BM_RelayedListNotebooks__goal_3ms_above_the_fake(benchmark::State& state) {
  CarriedDevice device;
  if (!device.ready) {
    state.SkipWithError("no carried account");
    return;
  }
  for (int i = 0; i < kWarmUpCalls; ++i) (void)device.test.run_time.run(timed_relay(device.test.service));
  CallTimes times;
  for (auto _ : state) times.add(state, device.test.run_time.run(timed_relay(device.test.service)));
  times.report(state);
}

// The same request, straight from a client to the fake: the fake's own time.
void BM_FakeListNotebooks(benchmark::State& state) {
  CarriedDevice device;
  if (!device.ready) {
    state.SkipWithError("no carried account");
    return;
  }
  for (int i = 0; i < kWarmUpCalls; ++i) (void)device.test.run_time.run(timed_straight(device.test.service));
  CallTimes times;
  for (auto _ : state) times.add(state, device.test.run_time.run(timed_straight(device.test.service)));
  times.report(state);
}

void BM_TakeStreamEvents2MiB__goal_20ms(benchmark::State& state) {
  std::string stream;
  for (int n = 0; stream.size() < kStreamBytes; ++n) {
    stream += "id: " + std::to_string(n) + "\ndata: {\"kind\":\"pagesChanged\",\"notebookId\":\"nb-" +
              std::to_string(n % 17) + "\",\"requestId\":\"req-" + std::to_string(n) +
              "\",\"pages\":[1,2,3],\"note\":\"" + std::string(n % 200, 'x') + "\"}\n\n";
    if (n % 50 == 0) stream += ": keep-alive\n\n";
  }
  CallTimes times;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    StreamBuffer buffer;
    std::size_t events = 0;
    for (std::size_t at = 0; at < stream.size(); at += kStreamPiece) {
      buffer.bytes.append(stream, at, kStreamPiece);
      events += take_stream_events(buffer).size();
    }
    benchmark::DoNotOptimize(events);
    times.add(state, std::chrono::steady_clock::now() - started);
  }
  times.report(state);
}

void BM_KeptAnswerAmong2000__goal_1ms(benchmark::State& state) {
  const testing::TempFolder folder;
  const std::string value = nlohmann::json{{"notes", std::string(kKeptValueBytes, 'v')}}.dump();
  {
    auto store = open_window_store(folder.path());
    if (!store) {
      state.SkipWithError("no window store");
      return;
    }
    auto writing = store_begin_immediate(*store);
    if (!writing) {
      state.SkipWithError("the window store is not written");
      return;
    }
    for (std::int64_t row = 0; row < kKeptRows; ++row) {
      (void)store_execute(*store, "INSERT INTO answers VALUES(?1, ?2, ?3)",
                          {"read_notebook {\"notebookId\":\"nb-" + std::to_string(row) + "\"}", value, row});
    }
    if (!store_commit(std::move(*writing))) {
      state.SkipWithError("rows not written");
      return;
    }
  }
  const std::string key = "read_notebook {\"notebookId\":\"nb-1234\"}";
  CallTimes times;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    auto kept = read_kept_answer(folder.path(), key);
    const auto took = std::chrono::steady_clock::now() - started;
    if (!kept) {
      state.SkipWithError("the kept answer was not read");
      return;
    }
    benchmark::DoNotOptimize(kept);
    times.add(state, took);
  }
  times.report(state);
}

// One set-up, then each call timed alone: the counters give the median and
// the 95th percentile over the calls.
#define KELVRA_RELAY_BENCHMARK(name, calls) \
  BENCHMARK(name)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(calls)

KELVRA_RELAY_BENCHMARK(BM_RelayedListNotebooks__goal_3ms_above_the_fake, 400);
KELVRA_RELAY_BENCHMARK(BM_FakeListNotebooks, 400);
KELVRA_RELAY_BENCHMARK(BM_TakeStreamEvents2MiB__goal_20ms, 40);
KELVRA_RELAY_BENCHMARK(BM_KeptAnswerAmong2000__goal_1ms, 400);

}  // namespace
}  // namespace kelvra::app
