// Listening in a live session, over the product service's fake on
// loopback: 600 sends of 3,200 bytes (a tenth of a second of compressed
// speech each) into one open stream, each send timed alone as the front end
// waits for it; and a stream whose socket has stalled, fed 64 KiB pieces
// until a send gives up, with the rise of resident memory beside the
// channel's bound of 64 pieces (the kernel's socket buffers, which take
// the first pieces, are not the process's memory).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "app/document/ids.h"
#include "app/service/live_listen.h"
#include "app/testing/fake_live.h"
#include "app/testing/signed_in_service.h"
#include "bench/memory_sampler.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

constexpr int kSends = 600;
constexpr std::size_t kSendBytes = 3'200;
constexpr std::size_t kStalledPieceBytes = kMaxListenChunkBytes;
constexpr int kMaxStalledSends = 4'000;
constexpr int kRefusedSends = 200;

std::string base64_of(const std::string& bytes) {
  return base64_text(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// A signed-in account with a live session and one open stream.
struct OpenStream {
  explicit OpenStream(std::chrono::milliseconds room_wait = std::chrono::seconds(10)) {
    if (!account.sign_in("ada@example.org")) return;
    account.test.service->listen_pace.room_wait = room_wait;
    account.test.service->listen_pace.drain = std::chrono::milliseconds(100);
    const CommandAnswer begun = account.run("account_live_begin");
    if (!begun || !begun->contains("id")) return;
    const CommandAnswer opened = account.run("account_live_listen_open", {{"session", (*begun)["id"]}});
    if (opened && opened->value("ok", false)) stream = (*opened)["stream"];
  }
  CommandAnswer send(const std::string& audio) {
    return account.run("account_live_listen_send", {{"stream", stream}, {"audio", audio}});
  }

  testing::SignedInService account;
  std::string stream;
};

void BM_live_listen_send_3200_bytes__goal_p95_2ms(benchmark::State& state) {
  std::vector<double> seconds;
  for (auto _ : state) {
    state.PauseTiming();
    OpenStream open;
    if (open.stream.empty()) {
      state.SkipWithError("no stream opened");
      return;
    }
    const std::string audio = base64_of(std::string(kSendBytes, 's'));
    state.ResumeTiming();
    for (int at = 0; at < kSends; ++at) {
      const auto started = std::chrono::steady_clock::now();
      const CommandAnswer sent = open.send(audio);
      seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
      if (!sent || !sent->value("ok", false)) {
        state.SkipWithError("a send was refused");
        return;
      }
    }
    state.PauseTiming();
    (void)open.account.run("account_live_listen_close", {{"stream", open.stream}});
    state.ResumeTiming();
  }
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  state.counters["median_ms"] = sorted[(sorted.size() - 1) / 2] * 1e3;
  state.counters["p95_ms"] = ::kelvra::bench::percentile_95(seconds) * 1e3;
  state.counters["max_ms"] = sorted.back() * 1e3;
}

void BM_live_listen_stalled_socket_memory__goal_64_chunks(benchmark::State& state) {
  for (auto _ : state) {
    OpenStream open(std::chrono::milliseconds(20));
    if (open.stream.empty()) {
      state.SkipWithError("no stream opened");
      return;
    }
    open.account.fake.live().set_socket_mode(testing::FakeSocketMode::Stall);
    const std::string audio = base64_of(std::string(kStalledPieceBytes, 'p'));
    int accepted = 0;
    bench::MemorySampler memory;
    for (; accepted < kMaxStalledSends; ++accepted) {
      const CommandAnswer sent = open.send(audio);
      if (!sent || !sent->value("ok", false)) break;
    }
    // Sends that find no room go on giving up, and nothing more is held.
    for (int refused = 0; refused < kRefusedSends; ++refused) (void)open.send(audio);
    state.counters["growth_mib"] = memory.growth_mib();
    state.counters["refused_after"] = kRefusedSends;
    state.counters["bound_mib"] =
        static_cast<double>(kListenChannelChunks * kStalledPieceBytes) / (1024.0 * 1024.0);
    state.counters["sends_taken"] = accepted;
    (void)open.account.run("account_live_listen_close", {{"stream", open.stream}});
  }
}

BENCHMARK(BM_live_listen_send_3200_bytes__goal_p95_2ms)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_live_listen_stalled_socket_memory__goal_64_chunks)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace kelvra::app
