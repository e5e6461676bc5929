// The account's own work on this device, without the service: a device-gone
// proof made from the key file and signed, and the list of 64 accounts
// known on the machine.
//
// Everything lands in the temporary folder: run with TMPDIR on the disk
// that is to be measured.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/account/device_key.h"
#include "app/account/known_accounts.h"
#include "app/json/account_json.h"
#include "app/testing/temp_folder.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

namespace fs = std::filesystem;

constexpr int kKnownAccounts = 64;
constexpr std::int64_t kProofTime = 1700000000;

// Reads the account folder's key, signs the notice and builds its body, as
// removing another account from the device does.
void BM_DeviceProofMadeAndSigned(benchmark::State& state) {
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
void BM_AccountList64(benchmark::State& state) {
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
    nlohmann::json answer = account_list_answer(data.path());
    benchmark::DoNotOptimize(answer);
  }
}

#define KELVRA_ACCOUNT_BENCHMARK(name, unit)           \
  BENCHMARK(name)                                      \
      ->Unit(unit)                                     \
      ->Repetitions(10)                                \
      ->ComputeStatistics("p95", bench::percentile_95) \
      ->ReportAggregatesOnly(true)

KELVRA_ACCOUNT_BENCHMARK(BM_DeviceProofMadeAndSigned, benchmark::kMicrosecond);
KELVRA_ACCOUNT_BENCHMARK(BM_AccountList64, benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvra::app
