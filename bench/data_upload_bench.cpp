// Uploading a table into the data workspace and reading its original back,
// as the student waits on them, through the notebook service on a real
// store. Every benchmark's name carries its goal.
//
// Uploading the data engine's table T (bench/data_table_t.h, about 8 MB) as
// the front end does: begin_data_import, 128 write_data_import_chunk
// commands of equal size and finish_data_import, each through the service:
// - the whole upload, in a notebook of its own;
// - one chunk command, the first of an upload into an empty notebook and
//   the last of one into a notebook already holding 64 MiB of data records
//   (three uploads of T, about 87 MiB): the notebook's data room is summed
//   in bytes over all its data records before each new one is inserted, so
//   the ratio shows what that sum costs once the room fills;
// - all 128 windows of 65,536 bytes of the sealed T read in order
//   (store_read_data_original), the first verifying the whole file.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/service/notebook_service.h"
#include "app/store/domains/data_imports.h"
#include "app/testing/service_fixture.h"
#include "bench/data_table_t.h"
#include "bench/percentiles.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::TestService;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kUploadChunks = 128;
constexpr std::int64_t kFilledRoomBytes = 64LL * 1024 * 1024;

double upload_seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// T cut into 128 chunk payloads of equal size (the last one shorter).
const std::vector<json>& table_t_chunks() {
  static const std::vector<json> chunks = [] {
    const std::string& table = bench::data_table_t();
    const std::size_t size = (table.size() + kUploadChunks - 1) / kUploadChunks;
    std::vector<json> made;
    for (std::size_t offset = 0; offset < table.size(); offset += size) {
      const std::size_t end = std::min(table.size(), offset + size);
      made.push_back({{"offset", offset}, {"bytes", std::vector<std::uint8_t>(table.begin() + offset, table.begin() + end)}});
    }
    return made;
  }();
  return chunks;
}

// A refused command ends the run, saying why.
void run_or_abort(TestService& service, const std::string& command, const json& args) {
  auto answer = service.run(command, args);
  if (answer) return;
  std::fprintf(stderr, "%s: %s\n", command.c_str(), answer.error().message.c_str());
  std::abort();
}

// Runs one command of an upload and answers how long it took.
double timed_command(TestService& service, const std::string& notebook_id, const std::string& command,
                     json payload) {
  const json args = service.edit(notebook_id, std::move(payload));
  const auto start = Clock::now();
  run_or_abort(service, command, args);
  return upload_seconds_since(start);
}

json chunk_payload(const std::string& import_id, std::size_t index) {
  json payload = table_t_chunks()[index];
  payload["importId"] = import_id;
  return payload;
}

// Uploads T as `import_id`; answers the seconds of every command and, in
// `chunk_seconds` when given, those of each chunk command.
double upload_table_t(TestService& service, const std::string& notebook_id, const std::string& import_id,
                      std::vector<double>* chunk_seconds = nullptr) {
  const std::string& table = bench::data_table_t();
  double seconds = timed_command(service, notebook_id, "begin_data_import",
                                 {{"importId", import_id}, {"byteLength", table.size()}, {"name", "T.csv"}});
  for (std::size_t index = 0; index < table_t_chunks().size(); ++index) {
    const double chunk = timed_command(service, notebook_id, "write_data_import_chunk", chunk_payload(import_id, index));
    if (chunk_seconds != nullptr) chunk_seconds->push_back(chunk);
    seconds += chunk;
  }
  return seconds + timed_command(service, notebook_id, "finish_data_import",
                                 {{"importId", import_id}, {"sha256", core::sha256_hex(table)}});
}

std::int64_t stored_data_bytes(TestService& service, const std::string& notebook_id) {
  return service.count(notebook_id,
                       "SELECT coalesce(sum(length(CAST(data AS BLOB))),0) FROM (SELECT data FROM data_assets WHERE "
                       "notebook_id=?1 UNION ALL SELECT data FROM data_asset_chunks WHERE notebook_id=?1 UNION ALL "
                       "SELECT data FROM data_imports WHERE notebook_id=?1)");
}

void BM_upload_T_in_128_chunks__goal_1500ms(benchmark::State& state) {
  TestService service;
  int round = 0;
  for (auto _ : state) {
    const std::string notebook_id = service.create_notebook("Upload");
    state.SetIterationTime(upload_table_t(service, notebook_id, "T" + std::to_string(++round)));
  }
}

// The first chunk command of T into an empty notebook, and the last one into
// a notebook already holding 64 MiB of data records.
void BM_upload_chunk_first_into_empty_and_last_with_64MiB_stored__goal_ratio_2(benchmark::State& state) {
  TestService service;
  const std::string filled = service.create_notebook("Filled");
  for (int upload = 0; stored_data_bytes(service, filled) < kFilledRoomBytes; ++upload) {
    upload_table_t(service, filled, "fill" + std::to_string(upload));
  }
  const double stored_mib = static_cast<double>(stored_data_bytes(service, filled)) / (1024.0 * 1024.0);
  const std::string& table = bench::data_table_t();
  const std::size_t last = table_t_chunks().size() - 1;
  std::vector<double> first_ms;
  std::vector<double> last_ms;
  int round = 0;
  for (auto _ : state) {
    const std::string empty = service.create_notebook("Empty");
    const std::string import_id = "round" + std::to_string(++round);
    const std::string first_id = "first-" + import_id;
    run_or_abort(service, "begin_data_import",
                 service.edit(empty, {{"importId", first_id}, {"byteLength", table.size()}}));
    const double first = timed_command(service, empty, "write_data_import_chunk", chunk_payload(first_id, 0));

    // The last chunk goes in right after its predecessors: they are written
    // untimed, straight through the service.
    run_or_abort(service, "begin_data_import",
                 service.edit(filled, {{"importId", import_id}, {"byteLength", table.size()}}));
    for (std::size_t index = 0; index < last; ++index) {
      run_or_abort(service, "write_data_import_chunk", service.edit(filled, chunk_payload(import_id, index)));
    }
    const double final_chunk = timed_command(service, filled, "write_data_import_chunk", chunk_payload(import_id, last));
    run_or_abort(service, "discard_data_import", service.edit(filled, {{"importId", import_id}}));
    first_ms.push_back(first * 1000);
    last_ms.push_back(final_chunk * 1000);
    state.SetIterationTime(final_chunk);
  }
  std::sort(first_ms.begin(), first_ms.end());
  std::sort(last_ms.begin(), last_ms.end());
  state.counters["first_chunk_median_ms"] = first_ms[first_ms.size() / 2];
  state.counters["last_chunk_median_ms"] = last_ms[last_ms.size() / 2];
  state.counters["ratio"] = last_ms[last_ms.size() / 2] / first_ms[first_ms.size() / 2];
  state.counters["stored_MiB"] = stored_mib;
}

void BM_read_data_original_all_128_windows_of_T__goal_300ms(benchmark::State& state) {
  TestService service;
  const std::string notebook_id = service.create_notebook("Original");
  upload_table_t(service, notebook_id, "T");
  const std::uint64_t size = bench::data_table_t().size();
  for (auto _ : state) {
    auto guard = lock_notebook_store(*service.service);
    if (!guard) std::abort();
    std::uint64_t read = 0;
    const auto start = Clock::now();
    for (std::uint64_t offset = 0; offset < size; offset += kDataOriginalWindowMaxBytes) {
      auto window = store_read_data_original(
          guard->connection(),
          read_data_original_arguments({{"notebookId", notebook_id}, {"assetId", "T"}, {"offset", offset}}));
      if (!window) {
        std::fprintf(stderr, "read_data_original: %s\n", window.error().message.c_str());
        std::abort();
      }
      read += (*window)["bytes"].size();
    }
    state.SetIterationTime(upload_seconds_since(start));
    if (read != size) std::abort();
  }
}

// Five repetitions: each upload stores about 30 MB of chunk records.
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_upload_T_in_128_chunks__goal_1500ms)->Repetitions(5);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_upload_chunk_first_into_empty_and_last_with_64MiB_stored__goal_ratio_2)
    ->Repetitions(5);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_data_original_all_128_windows_of_T__goal_300ms)->Repetitions(5);

}  // namespace
}  // namespace kelvra::app
