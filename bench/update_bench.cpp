// The updater's waits, against a loopback fake in a process of its own (so
// its copy of the package is not counted here):
// - a 256 MiB package downloaded to disk and verified (bound: 1.0 s for the
//   download, memory growth at most 8 MiB), and verifying it alone (0.4 s);
// - unpacking a 64 MiB program beside the installed one, every file synced
//   (0.3 s);
// - update_apply until the restarted program's first output (150 ms);
// - update_status while a download runs (5 µs).

#include <benchmark/benchmark.h>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/providers/provider_http_client.h"
#include "app/run_time/run_time.h"
#include "app/testing/fake_http_server.h"
#include "app/testing/temp_folder.h"
#include "desktop/testing/update_packages.h"
#include "desktop/updates/update_commands.h"
#include "desktop/updates/update_install.h"

namespace kelvra::desktop {
namespace {

namespace fs = std::filesystem;
constexpr std::size_t kMiB = 1024 * 1024;
constexpr std::size_t kPackageMiB = 256;
constexpr std::size_t kProgramMiB = 64;

// A xorshift generator: the same length and seed give the same bytes in every run. The + 1 turns
// seed 0 into a state of 1, because shifts and xors can never leave a state of zero. From 1 the
// first round gives 8193, 8193 and 270369 (0x42021), so the first byte is 0x21.
std::string piece(std::size_t length, std::uint32_t seed) {
  std::string bytes(length, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // The cast keeps just the lowest 8 bits of the 32-bit state.
    c = static_cast<char>(x);
  }
  return bytes;
}

// The package file of `mib` MiB, written a MiB at a time.
void write_package_file(const fs::path& path, std::size_t mib) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < mib; ++i) {
    // Holding one MiB at a time matters for the memory counter: a package built whole in memory
    // would lift the process's peak before the download, and the download's own growth would hide
    // beneath it. The index as seed makes the blocks differ.
    const std::string bytes = piece(kMiB, static_cast<std::uint32_t>(i));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
}

// ru_maxrss is a high-water mark, in KiB on Linux. It never falls, so the difference of two
// readings shows only growth above the earlier peak. RUSAGE_SELF leaves out child processes.
long peak_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The fake in a child: it serves `file` to every request and stops when
// the pipe it was given closes. Answers its port, and the pid and pipe.
struct FakeChild {
  // Stays -1 when no child was forked; the destructor then has nothing to close or wait for.
  pid_t pid = -1;
  // The parent's write end of the child's pipe. No byte is sent through it: its closing is the
  // signal.
  int keep_alive = -1;
  // 0 means that the fake did not start, which the caller must check.
  std::uint16_t port = 0;

  explicit FakeChild(const fs::path& file) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    pid = fork();
    if (pid == 0) {
      // The child must drop its own copy of the write end, or its read below would never see the
      // end of the pipe after the parent closes its end.
      close(to_child[1]);
      close(from_child[0]);
      std::vector<std::string> chunks;
      {
        std::ifstream in(file, std::ios::binary);
        std::string bytes(kMiB, '\0');
        // The last read may come up short and fail while still having delivered bytes, hence the
        // gcount test. A file of 2.5 MiB gives chunks of 1, 1 and 0.5 MiB, and then a count of 0
        // ends the loop.
        while (in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.gcount() > 0) {
          chunks.emplace_back(bytes.data(), static_cast<std::size_t>(in.gcount()));
        }
      }
      app::testing::FakeHttpServer server;
      server.handle_unscripted([&chunks](const app::testing::RecordedRequest&) {
        app::testing::FakeResponse response;
        response.headers = {{"ETag", "\"bench\""}};
        response.chunks = chunks;
        return response;
      });
      // The port is sent once the chunks are loaded and the handler is set, so neither reading the
      // file nor starting the server falls into the parent's timed download.
      const std::uint16_t port = server.port();
      (void)write(from_child[1], &port, sizeof port);
      char sink = 0;
      // Blocks until every write end is closed, which also happens when the parent dies, so the
      // child does not outlive it.
      while (read(to_child[0], &sink, 1) > 0) {
      }
      // _exit skips the exit handlers and the unflushed stdio buffers that the fork copied from
      // the benchmark process.
      _exit(0);
    }
    close(to_child[0]);
    // With the parent's copy closed, a child that dies before sending its port makes the read
    // below return 0 instead of waiting forever.
    close(from_child[1]);
    keep_alive = to_child[1];
    if (read(from_child[0], &port, sizeof port) != sizeof port) port = 0;
    close(from_child[0]);
  }
  // The close must come before the wait: the child leaves its read loop only when the pipe ends.
  ~FakeChild() {
    if (pid <= 0) return;
    close(keep_alive);
    waitpid(pid, nullptr, 0);
  }
};

// Only the fetch counts as iteration time; verifying the package again is timed by hand while the
// benchmark's clock is paused. The fake is forked before the run time and the client exist, so the
// child inherits neither.
void BM_download_256_mib_package__goal_1s_8MiB_verify_400ms(benchmark::State& state) {
  app::testing::TempFolder folder;
  const testing::MinisignTestKey key(folder.path(), "bench");
  const fs::path source = folder.path() / "0.1.8.zip";
  write_package_file(source, kPackageMiB);
  const std::string signature = key.sign(source, update_trusted_comment("0.1.8"));
  FakeChild fake(source);
  if (fake.port == 0) {
    state.SkipWithError("the fake did not start");
    return;
  }
  app::ServiceRunTime run_time(1, 2);
  auto client = app::build_provider_http_client(app::ProviderHttpClientOptions{.allow_plain_loopback = true});
  const fs::path cache = update_cache_folder(folder.path() / "cache").value();
  // Read after the package is written and signed, so the peak of that preparation is not counted
  // as growth.
  const long before = peak_resident_kib();
  double verify_seconds = 0;
  for (auto _ : state) {
    UpdateDownloadRequest request;
    request.client = client;
    request.release = UpdateRelease{.version = "0.1.8",
                                    .notes = "",
                                    .size = kPackageMiB * kMiB,
                                    .url = "http://127.0.0.1:" + std::to_string(fake.port) + "/package.zip",
                                    .signature = signature};
    request.folder = cache;
    request.key = *read_minisign_public_key(key.public_text());
    const UpdateDownloadOutcome outcome = run_time.run(fetch_update_package(std::move(request)));
    if (!outcome.package) {
      state.SkipWithError(std::string(outcome.why).c_str());
      return;
    }
    state.PauseTiming();
    const auto started = std::chrono::steady_clock::now();
    if (!update_package_verified(*outcome.package, *read_minisign_public_key(key.public_text()),
                                 UpdateRelease{.version = "0.1.8", .notes = "", .size = {}, .url = "",
                                               .signature = signature})) {
      state.SkipWithError("the package did not verify");
    }
    verify_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Each iteration starts without the package of the one before.
    fs::remove(*outcome.package);
    state.ResumeTiming();
  }
  // KiB to MiB: a peak 8192 KiB higher reports 8.
  state.counters["memory_growth_MiB"] = static_cast<double>(peak_resident_kib() - before) / 1024.0;
  state.counters["verify_s"] = verify_seconds / static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPackageMiB * kMiB));
}
// Real time, because waiting on the socket and on other threads hardly shows in this thread's CPU
// time.
BENCHMARK(BM_download_256_mib_package__goal_1s_8MiB_verify_400ms)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The package is built once, outside the timed loop. Its pseudo-random program bytes leave a
// compressor almost nothing to gain.
void BM_unpack_64_mib_program__goal_300ms(benchmark::State& state) {
  app::testing::TempFolder folder;
  const fs::path package = folder.path() / "0.1.8.zip";
  app::testing::write_zip_archive(package, {{"kelvra", piece(kProgramMiB * kMiB, 7)}, {"LICENSE", "text"}});
  const fs::path program = folder.path() / "program";
  fs::create_directories(program);
  for (auto _ : state) {
    if (!unpack_update_package(package, program, "0.1.8")) state.SkipWithError("the package did not unpack");
  }
}
// Waiting for the disk to sync costs no CPU time, so real time is measured.
BENCHMARK(BM_unpack_64_mib_program__goal_300ms)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Each iteration forks a process that plays the running program and applies an update already
// marked as ready. The time runs from just before the fork to the first byte on the child's
// standard output.
void BM_update_apply_to_first_output__goal_150ms(benchmark::State& state) {
  app::testing::TempFolder folder;
  const testing::MinisignTestKey key(folder.path(), "bench");
  const fs::path program = folder.path() / "program";
  fs::create_directories(program);
  // The installed program, which the restart starts: a stand-in that says
  // so at once.
  testing::write_test_file(program / "kelvra", "#!/bin/sh\necho started\n");
  // The script needs its execute bit to be started as a program.
  fs::permissions(program / "kelvra", fs::perms::owner_all);
  const auto signed_package = testing::make_signed_package(
      key, folder.path() / "0.1.8.zip", "0.1.8", {{"kelvra", "#!/bin/sh\necho new\n" + piece(kMiB, 3)}});
  for (auto _ : state) {
    int output[2];
    if (pipe(output) != 0) break;
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      // Standard output stays redirected across an exec, so what the restarted program prints
      // reaches the parent's pipe.
      dup2(output[1], STDOUT_FILENO);
      close(output[0]);
      UpdateService service;
      UpdaterRegistration registration;
      registration.key_setting = key.setting();
      registration.program = program / "kelvra";
      service.registration = std::move(registration);
      auto held = service.updates.state.lock();
      (*held)->status.stage = UpdateStage::Ready;
      (*held)->release = UpdateRelease{.version = "0.1.8", .notes = "", .size = {}, .url = "",
                                       .signature = signed_package.signature};
      (*held)->package = signed_package.path;
      // Lets go of the state's lock before the same service is handed to update_apply.
      held.reset();
      (void)update_apply(service, {});
      // Reached only if update_apply returns. The exit closes the pipe with nothing written, which
      // the parent sees as a failed read.
      _exit(3);
    }
    // While the parent held this end open, a child that ended silently would leave the read below
    // blocked.
    close(output[1]);
    char first = 0;
    const bool said = read(output[0], &first, 1) == 1;
    // Taken before the wait, so the child's ending is not part of the time.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    close(output[0]);
    waitpid(child, nullptr, 0);
    if (!said) state.SkipWithError("the stand-in said nothing");
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_update_apply_to_first_output__goal_150ms)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->UseManualTime();

// No download runs: the state is set by hand to a fetch about 46% done (123456789 of 268435456
// bytes), and only the status call is timed.
void BM_update_status_mid_download__goal_5us(benchmark::State& state) {
  UpdateService service;
  {
    // The enclosing block ends the lock before the loop starts calling update_status.
    auto held = service.updates.state.lock();
    (*held)->status.stage = UpdateStage::Fetching;
    (*held)->status.version = "0.1.8";
    (*held)->status.received = 123456789;
    (*held)->status.total = 268435456;
  }
  // DoNotOptimize keeps the otherwise unused result from being optimized away.
  for (auto _ : state) benchmark::DoNotOptimize(update_status(service));
}
BENCHMARK(BM_update_status_mid_download__goal_5us)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvra::desktop
