// Copies of a store of about 300 MB (40 notebooks, four fifths of the bytes
// photographs) through the service's copy commands: making one with and
// without photographs, receiving it in 1 MiB chunks, reading it, restoring
// it into an empty store, and how soon a cancel ends a copy being made.
// Beside them the parts of the work, one by one: the database copy, its
// digest, the archive, the check of a received copy and its extraction
// (entering is bench/copy_enter_bench.cpp). Each benchmark reports how far
// the resident memory rose above where it began ("rss_growth_MiB").
//
// Everything lands in the temporary folder: run with TMPDIR on the disk
// that is to be measured.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/copy/copies_on_disk.h"
#include "app/copy/copy_file.h"
#include "app/document/ids.h"
#include "app/file_descriptor.h"
#include "app/store/notebook_snapshot.h"
#include "app/store/store_copy.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "app/testing/service_fixture.h"
#include "bench/copy_store.h"
#include "bench/memory_sampler.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

namespace fs = std::filesystem;
using bench::MemorySampler;
using nlohmann::json;

constexpr int kNotebooks = bench::kCopyStoreNotebooks;
constexpr int kCancelRounds = 20;

// The generated store in a service of its own, and one copy made of it.
struct CopyInputs {
  testing::TestService source;
  std::string database;
  std::string copy_path;
  std::vector<std::string> chunks;  // base64 of 1 MiB each
};

CopyInputs& inputs() {
  static const std::unique_ptr<CopyInputs> made = [] {
    auto in = std::make_unique<CopyInputs>();
    {
      auto guard = lock_notebook_store(*in->source.service);
      if (!guard) std::abort();
      bench::fill_copy_store(guard->store());
      in->database = store_database_path(guard->store());
    }
    auto made_copy = in->source.run("copy_make", {{"day", "2026-12-20"}, {"id", "bench-inputs"}});
    if (!made_copy) std::abort();
    in->copy_path = (*made_copy)["path"].get<std::string>();
    std::ifstream file(in->copy_path, std::ios::binary);
    std::vector<std::uint8_t> chunk(kReceivedChunkLimit);
    while (file) {
      file.read(reinterpret_cast<char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
      const auto got = static_cast<std::size_t>(file.gcount());
      if (got == 0) break;
      in->chunks.push_back(base64_text(std::span<const std::uint8_t>(chunk.data(), got)));
    }
    return in;
  }();
  return *made;
}

// Sends the copy in chunks as the front end does; answers the id.
std::string receive(testing::TestService& test, const std::vector<std::string>& chunks) {
  std::string id;
  std::uint64_t offset = 0;
  for (const std::string& chunk : chunks) {
    auto answer = test.run("copy_receive", {{"id", id}, {"offset", offset}, {"bytes", chunk}});
    if (!answer || (*answer)["ok"] != true) std::abort();
    id = (*answer)["id"].get<std::string>();
    offset = (*answer)["received"].get<std::uint64_t>();
  }
  return id;
}

void BM_CopyMake(benchmark::State& state) {
  CopyInputs& in = inputs();
  const bool with_photographs = state.range(0) != 0;
  MemorySampler memory;
  for (auto _ : state) {
    auto made = in.source.run("copy_make", {{"withPhotographs", with_photographs}, {"day", "2026-12-20"}});
    if (!made) {
      state.SkipWithError(made.error().message.c_str());
      break;
    }
    state.PauseTiming();
    state.counters["copy_MB"] = (*made)["bytes"].get<double>() / 1e6;
    fs::remove_all(fs::path((*made)["path"].get<std::string>()).parent_path());
    state.ResumeTiming();
  }
  state.counters["store_MB"] = static_cast<double>(fs::file_size(in.database)) / 1e6;
  state.counters["rss_growth_MiB"] = memory.growth_mib();
}
BENCHMARK(BM_CopyMake)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CopyReceive(benchmark::State& state) {
  CopyInputs& in = inputs();
  testing::TestService target;
  MemorySampler memory;
  for (auto _ : state) {
    const std::string id = receive(target, in.chunks);
    state.PauseTiming();
    copy_remove_received(copy_received_path_in_base(id).value());
    state.ResumeTiming();
  }
  state.counters["chunks"] = static_cast<double>(in.chunks.size());
  state.counters["rss_growth_MiB"] = memory.growth_mib();
}
BENCHMARK(BM_CopyReceive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CopyRead(benchmark::State& state) {
  CopyInputs& in = inputs();
  testing::TestService target;
  const std::string id = receive(target, in.chunks);
  MemorySampler memory;
  for (auto _ : state) {
    auto read = target.run("copy_read", {{"id", id}});
    if (!read || (*read)["missing"] != kNotebooks) state.SkipWithError("the copy did not read");
  }
  state.counters["rss_growth_MiB"] = memory.growth_mib();
  copy_remove_received(copy_received_path_in_base(id).value());
}
BENCHMARK(BM_CopyRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CopyRestoreIntoAnEmptyStore(benchmark::State& state) {
  CopyInputs& in = inputs();
  double growth = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<testing::TestService>();
    const std::string id = receive(*target, in.chunks);
    MemorySampler memory;
    state.ResumeTiming();
    auto restored = target->run("copy_restore", {{"id", id}});
    if (!restored || (*restored)["entered"] != kNotebooks) state.SkipWithError("the copy did not enter");
    state.PauseTiming();
    growth = std::max(growth, memory.growth_mib());
    target.reset();
    state.ResumeTiming();
  }
  state.counters["rss_growth_MiB"] = growth;
}
BENCHMARK(BM_CopyRestoreIntoAnEmptyStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A copy is called off at a point of its making (the argument: per cent of
// a whole make's time, so early lands in the database copy and late in
// the archive); reports the worst and the mean time from the cancel to the
// answer over kCancelRounds.
void BM_CopyCancel(benchmark::State& state) {
  CopyInputs& in = inputs();
  const auto started = std::chrono::steady_clock::now();
  auto whole = in.source.run("copy_make", {{"day", "2026-12-20"}, {"id", "bench-whole"}});
  if (!whole) std::abort();
  const auto make_time = std::chrono::steady_clock::now() - started;
  fs::remove_all(fs::path((*whole)["path"].get<std::string>()).parent_path());
  const auto delay = make_time * state.range(0) / 100;
  double worst_ms = 0;
  double total_ms = 0;
  int canceled = 0;
  for (auto _ : state) {
    for (int round = 0; round < kCancelRounds; ++round) {
      CommandAnswer answer;
      std::thread maker([&] { answer = in.source.run("copy_make", {{"id", "bench-cancel"}, {"day", "2026-12-20"}}); });
      std::this_thread::sleep_for(delay);
      const auto cancel_at = std::chrono::steady_clock::now();
      (void)in.source.run("copy_cancel", {{"id", "bench-cancel"}});
      maker.join();
      const double took =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - cancel_at).count();
      if (answer) {
        fs::remove_all(fs::path((*answer)["path"].get<std::string>()).parent_path());
        continue;
      }
      if (answer.error().code != kCopyCanceledCode) state.SkipWithError(answer.error().message.c_str());
      ++canceled;
      worst_ms = std::max(worst_ms, took);
      total_ms += took;
    }
  }
  state.counters["canceled"] = canceled;
  state.counters["worst_ms"] = worst_ms;
  state.counters["mean_ms"] = canceled > 0 ? total_ms / canceled : 0;
  state.counters["at_ms"] = std::chrono::duration<double, std::milli>(delay).count();
}
BENCHMARK(BM_CopyCancel)->Arg(5)->Arg(30)->Arg(60)->Arg(90)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The parts of making and taking in a copy.

void BM_PartCopyDatabase(benchmark::State& state) {
  CopyInputs& in = inputs();
  const testing::TempFolder folder;
  const std::string target = (folder.path() / "copy.sqlite3").string();
  const std::atomic<bool> go{false};
  for (auto _ : state) {
    if (!store_make_copy_database(in.database, target, state.range(0) != 0, go)) state.SkipWithError("no copy");
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PartCopyDatabase)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PartHashDatabase(benchmark::State& state) {
  CopyInputs& in = inputs();
  std::vector<std::uint8_t> buffer = copy_new_chunk_buffer();
  for (auto _ : state) {
    const FileDescriptor fd(::open(in.database.c_str(), O_RDONLY | O_CLOEXEC));
    core::Sha256Stream digest;
    for (;;) {
      const ssize_t got = ::read(fd.get(), buffer.data(), buffer.size());
      if (got <= 0) break;
      digest.add(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
    }
    benchmark::DoNotOptimize(digest.finish());
  }
}
BENCHMARK(BM_PartHashDatabase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PartWriteArchive(benchmark::State& state) {
  CopyInputs& in = inputs();
  const testing::TempFolder folder;
  const First first = copy_read_manifest(in.copy_path).value();
  const std::atomic<bool> go{false};
  for (auto _ : state) {
    const fs::path target = folder.path() / "copy.kelvra";
    if (!copy_write_archive(target, first, in.database, {}, go)) state.SkipWithError("no archive");
    state.PauseTiming();
    fs::remove(target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PartWriteArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PartCheckReceivedCopy(benchmark::State& state) {
  CopyInputs& in = inputs();
  for (auto _ : state) {
    if (!copy_verify_file(in.copy_path, "")) state.SkipWithError("the copy did not check");
  }
}
BENCHMARK(BM_PartCheckReceivedCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PartCheckAndExtract(benchmark::State& state) {
  CopyInputs& in = inputs();
  const testing::TempFolder base;
  for (auto _ : state) {
    auto opened = copy_open_for_restore(in.copy_path, "", base.path());
    if (!opened) {
      state.SkipWithError("the copy did not open");
      break;
    }
    state.PauseTiming();
    fs::remove_all(opened->work_folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PartCheckAndExtract)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kelvra::app
