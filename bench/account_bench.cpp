// The account's own work on this device, without the service: a device-gone
// proof made from the key file and signed, and the list of 64 accounts
// known on the machine. Then the commands over the product service's fake,
// which answers at once: a sign-in of a contact known here, a first sign-in
// over a device store of about 300 MB (which moves by a rename), and the
// account's status.
//
// Everything lands in the temporary folder: run with TMPDIR on the disk
// that is to be measured.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "app/account/account_files.h"
#include "app/account/device_key.h"
#include "app/account/known_accounts.h"
#include "app/commands/service_entry.h"
#include "app/json/account_json.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/service_fixture.h"
#include "app/testing/temp_folder.h"
#include "bench/copy_store.h"
#include "bench/percentiles.h"
#include "core/json/codec_value.h"

namespace kelvra::app {
namespace {

namespace fs = std::filesystem;

constexpr int kKnownAccounts = 64;
constexpr std::int64_t kProofTime = 1700000000;

// Reads the account folder's key, signs the notice and builds its body, as
// removing another account from the device does.
void BM_device_proof_made_and_signed__goal_200us(benchmark::State& state) {
  const testing::TempFolder folder;
  const fs::path path = folder.path() / kDeviceKeyFile;
  if (!load_device_key(path)) {
    state.SkipWithError("no device key");
    return;
  }
  for (auto _ : state) {
    auto key = load_device_key(path);
    nlohmann::json body = wire_write_device_proof_value(make_device_proof(*key, "acc-0123456789ab", kProofTime));
    benchmark::DoNotOptimize(body);
  }
}

// known.json with 64 rows, each with its folder, every other one carried.
void BM_account_list_of_64__goal_1ms(benchmark::State& state) {
  const testing::TempFolder data;
  Known known;
  for (int i = 0; i < kKnownAccounts; ++i) {
    const std::string id = "acc-" + std::to_string(100000 + i);
    known.accounts.push_back(KnownAccount{id, "ana" + std::to_string(i) + "•••@example.pt", std::string(64, 'd'),
                                          static_cast<std::uint64_t>(i), 1700000000 + i % 7});
    fs::create_directories(data.path() / kAccountsFolder / id);
    if (i % 2 == 0) std::ofstream(data.path() / kAccountsFolder / id / "carried.json") << "{}";
  }
  known.current = known.accounts[kKnownAccounts / 2].id;
  if (!save_known_accounts(data.path(), known)) {
    state.SkipWithError("known.json not written");
    return;
  }
  for (auto _ : state) {
    nlohmann::json answer = core::write_json_value(account_list_answer(data.path()));
    benchmark::DoNotOptimize(answer);
  }
}

// The fake's clock runs ahead of the real one, moved on before each code so
// that one address may ask again at once.
class FakeWithClock {
 public:
  FakeWithClock() {
    fake.set_clock([this] { return unix_time_now() + ahead; });
  }
  // Asks for a code (outside the timing) and answers the sign-in's args.
  nlohmann::json code_for(testing::TestService& test, const std::string& to) {
    ahead += testing::kFakeCodeWaitSeconds + 1;
    if (!test.run("account_send_code", {{"to", to}})) return nullptr;
    return {{"to", to}, {"code", fake.code_for(to).value_or("")}, {"deviceName", "Linux"}};
  }
  std::atomic<std::int64_t> ahead{0};
  testing::ProductServiceFake fake;
};

bool signed_in_answer(const CommandAnswer& answer) { return answer && answer->value("ok", false); }

// A contact that entered here before signs in again: its key is found by
// its digest, account.json and known.json are written and synced, and the
// account's store opens.
void BM_account_sign_in_known_contact__goal_p95_25ms(benchmark::State& state) {
  FakeWithClock service;
  testing::TestService test(service.fake.settings());
  const std::string to = "ana@example.pt";
  if (!signed_in_answer(test.run("account_sign_in", service.code_for(test, to)))) {
    state.SkipWithError("the first sign-in failed");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    nlohmann::json args = service.code_for(test, to);
    state.ResumeTiming();
    if (!signed_in_answer(test.run("account_sign_in", std::move(args)))) {
      state.SkipWithError("a sign-in failed");
      return;
    }
  }
}

// A new account's first sign-in over a device store of about 300 MB: the
// store moves into the account's folder by one rename. Outside the timing,
// the device signs out and the store is put back for the next one.
void BM_first_sign_in_300MB_store__goal_60ms(benchmark::State& state) {
  FakeWithClock service;
  testing::TestService test(std::nullopt);
  {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) {
      state.SkipWithError("no device store");
      return;
    }
    bench::fill_copy_store(guard->store());
  }
  test.restart(service.fake.settings());
  const fs::path data = test.folder.path();
  int accounts = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string to = "ana" + std::to_string(++accounts) + "@example.pt";
    nlohmann::json args = service.code_for(test, to);
    state.ResumeTiming();
    const CommandAnswer entered = test.run("account_sign_in", std::move(args));
    state.PauseTiming();
    if (!signed_in_answer(entered)) {
      state.SkipWithError("a first sign-in failed");
      return;
    }
    const fs::path folder = data / kAccountsFolder / (*entered)["account"].get<std::string>();
    std::error_code failed;
    if (!test.run("account_sign_out", nlohmann::json::object())) failed = std::make_error_code(std::errc::io_error);
    if (!failed) fs::rename(folder / kNotebookDatabaseFileName, data / kNotebookDatabaseFileName, failed);
    if (failed) {
      state.SkipWithError("the store was not put back");
      return;
    }
    state.ResumeTiming();
  }
}

// One command timed on the run time's own thread, without the hand-over
// from the benchmark's thread and back, which is the harness's cost and not
// the command's.
Task<std::chrono::nanoseconds> timed_command(ServiceHandle service, std::string name) {
  const auto started = std::chrono::steady_clock::now();
  CommandAnswer answer = co_await run_service_command(std::move(service), std::move(name), nlohmann::json::object());
  const auto took = std::chrono::steady_clock::now() - started;
  benchmark::DoNotOptimize(answer);
  co_return took;
}

// The status of a signed-in device, as the window asks for it.
void BM_account_status__goal_20us(benchmark::State& state) {
  FakeWithClock service;
  testing::TestService test(service.fake.settings());
  if (!signed_in_answer(test.run("account_sign_in", service.code_for(test, "ana@example.pt")))) {
    state.SkipWithError("the sign-in failed");
    return;
  }
  for (auto _ : state) {
    const std::chrono::nanoseconds took = test.run_time.run(timed_command(test.service, "account_status"));
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
}

#define KELVRA_ACCOUNT_BENCHMARK(name, unit)                     \
  BENCHMARK(name)                                                \
      ->Unit(unit)                                               \
      ->Repetitions(10)                                          \
      ->ComputeStatistics("p95", ::kelvra::bench::percentile_95) \
      ->ReportAggregatesOnly(true)

KELVRA_ACCOUNT_BENCHMARK(BM_device_proof_made_and_signed__goal_200us, benchmark::kMicrosecond);
KELVRA_ACCOUNT_BENCHMARK(BM_account_list_of_64__goal_1ms, benchmark::kMicrosecond);
KELVRA_ACCOUNT_BENCHMARK(BM_account_sign_in_known_contact__goal_p95_25ms, benchmark::kMillisecond);
KELVRA_ACCOUNT_BENCHMARK(BM_first_sign_in_300MB_store__goal_60ms, benchmark::kMillisecond)->Iterations(4);
KELVRA_ACCOUNT_BENCHMARK(BM_account_status__goal_20us, benchmark::kMicrosecond)->UseManualTime();

}  // namespace
}  // namespace kelvra::app
