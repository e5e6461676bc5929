// Carrying a store of about 500 MB (64 notebooks, four fifths of the bytes
// photographs) up to the product service's fake on the loopback: the whole
// carry-up from its start to the carried event, and beside it its first two
// steps alone, the copy of the store and its digest (the rest is the
// upload). The fake runs in a process of its own, so that the resident
// memory measured ("rss_growth_MiB") is the carrying program's alone.
//
// Everything lands in the temporary folder: run with TMPDIR on the disk
// that is to be measured.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/carry_marks.h"
#include "app/account/known_accounts.h"
#include "app/commands/service_entry.h"
#include "app/providers/account_requests.h"
#include "app/providers/carry_upload.h"
#include "app/service/notebook_service.h"
#include "app/store/store_copy.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/temp_folder.h"
#include "bench/copy_store.h"
#include "bench/memory_sampler.h"
#include "bench/percentiles.h"
#include "core/json/parse.h"

namespace kelvra::app {
namespace {

namespace fs = std::filesystem;
using bench::MemorySampler;
using nlohmann::json;

constexpr int kNotebooks = 64;
constexpr std::string_view kAddress = "ada@example.org";
constexpr std::string_view kAddressInQuery = "ada%40example.org";
constexpr auto kCarryTimeout = std::chrono::minutes(5);

// The fake in a child process that dies with this one; answers its
// settings.
ServiceSettings start_fake_process() {
  int line[2];
  if (pipe(line) != 0) std::abort();
  const pid_t parent = getpid();
  if (fork() == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    close(line[0]);
    testing::ProductServiceFake fake;
    const std::string text = testing::fake_service_line(fake) + "\n";
    if (write(line[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(1);
    for (;;) pause();
  }
  close(line[1]);
  std::string text;
  char c = 0;
  while (read(line[0], &c, 1) == 1 && c != '\n') text += c;
  close(line[0]);
  const auto parsed = core::parse_json_value(text);
  if (!parsed || !parsed->is_object()) std::abort();
  return ServiceSettings{(*parsed)["origin"].get<std::string>(), (*parsed)["publicKey"].get<std::string>(), true};
}

// A signed-in account whose folder holds the generated store, the
// question answered.
struct CarryInputs {
  ServiceSettings settings = start_fake_process();
  testing::TempFolder data;
  std::mutex mutex;
  std::condition_variable changed;
  std::string last;  // "carried" or the failed code
  ServiceRunTime run_time;
  ServiceHandle service;
  fs::path folder;

  CarryInputs() {
    {
      ServiceRunTime device_run_time;
      auto device = build_notebook_service(data.path(), EventSink([](const json&) {}), device_run_time, std::nullopt);
      if (!device) std::abort();
      auto guard = lock_notebook_store(**device);
      if (!guard) std::abort();
      bench::fill_copy_store(guard->store(), kNotebooks);
    }
    auto built = build_notebook_service(data.path(), EventSink([this](const json& event) {
                                          const std::string kind = event.value("kind", "");
                                          const bool failed = kind == "carry" && event.value("stage", "") == "failed";
                                          if (kind != "carried" && !failed) return;
                                          std::lock_guard lock(mutex);
                                          last = failed ? event.value("code", "failed") : "carried";
                                          changed.notify_all();
                                        }),
                                        run_time, settings);
    if (!built) std::abort();
    service = std::move(*built);
    if (!run_time.run(run_service_command(service, "account_send_code", {{"to", kAddress}}))) std::abort();
    const ServiceRequest asked{.method = HttpMethod::Get,
                               .path = "/fake/code?to=" + std::string(kAddressInQuery),
                               .body = std::nullopt,
                               .timeout = kServiceRequestTimeout,
                               .with_session = false};
    const ServiceOutcome code = run_time.run(send_service_request(service->account_client, asked, std::nullopt));
    if (!code || code->status != 200) std::abort();
    const json args{{"to", kAddress}, {"code", code->body->value("code", "")}, {"deviceName", "Linux"}};
    auto entered = run_time.run(run_service_command(service, "account_sign_in", args));
    if (!entered || entered->value("ok", false) != true) std::abort();
    folder = *current_account_folder(service->account);
    fs::remove(folder / "carry-ask");
  }

  fs::path store() const { return folder / kNotebookDatabaseFileName; }

  // The store back in place without the mark, open in the service.
  void uncarry() {
    const auto text = read_account_file(folder / "carried.json");
    if (!text) return;
    const std::string kept = core::parse_json_value(*text)->value("keptAs", "");
    fs::remove(folder / "carried.json");
    fs::rename(folder / kept, store());
    if (!align_store_with_account(*service)) std::abort();
  }

  // One carry-up from its start to its end; false when it failed.
  bool carry_up() {
    {
      std::lock_guard lock(mutex);
      last.clear();
    }
    start_carry_up(service);
    std::unique_lock lock(mutex);
    changed.wait_for(lock, kCarryTimeout, [this] { return !last.empty(); });
    const bool carried = last == "carried";
    lock.unlock();
    while (service->carry_running.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return carried;
  }
};

CarryInputs& inputs() {
  static const std::unique_ptr<CarryInputs> made = std::make_unique<CarryInputs>();
  return *made;
}

void BM_carry_up_500MB_store__goal_6s_16MiB(benchmark::State& state) {
  CarryInputs& in = inputs();
  double growth = 0;
  for (auto _ : state) {
    in.uncarry();
    state.counters["store_MB"] = static_cast<double>(fs::file_size(in.store())) / 1e6;
    MemorySampler memory;
    const auto started = std::chrono::steady_clock::now();
    if (!in.carry_up()) {
      state.SkipWithError("the store was not carried up");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    growth = std::max(growth, memory.growth_mib());
  }
  state.counters["rss_growth_MiB"] = growth;
}

// The carry-up's copy of the store, as its first step makes it.
void BM_carry_up_copy_of_500MB_store(benchmark::State& state) {
  CarryInputs& in = inputs();
  in.uncarry();
  const fs::path snapshot = in.folder / kCarrySnapshotFile;
  const std::atomic<bool> cancel{false};
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    if (!store_make_copy_database(in.store().string(), snapshot.string(), true, cancel)) {
      state.SkipWithError("no copy");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    remove_carry_snapshots(in.folder);
  }
}

// Its digest of the copy.
void BM_carry_up_digest_of_500MB_copy(benchmark::State& state) {
  CarryInputs& in = inputs();
  in.uncarry();
  const fs::path snapshot = in.folder / kCarrySnapshotFile;
  const std::atomic<bool> cancel{false};
  if (!store_make_copy_database(in.store().string(), snapshot.string(), true, cancel)) std::abort();
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    auto digest = sha256_file_digest(snapshot);
    if (!digest) {
      state.SkipWithError("no digest");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    state.counters["copy_MB"] = static_cast<double>(digest->size) / 1e6;
  }
  remove_carry_snapshots(in.folder);
}

BENCHMARK(BM_carry_up_500MB_store__goal_6s_16MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ComputeStatistics("p95", kelvra::bench::percentile_95);
BENCHMARK(BM_carry_up_copy_of_500MB_store)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_carry_up_digest_of_500MB_copy)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace
}  // namespace kelvra::app
