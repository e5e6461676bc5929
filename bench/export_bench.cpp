// Writing a notebook's export archive, the wait between Export and the
// file in Downloads:
// - a notebook of about 300 MB of photographs (fourteen 20 MiB originals and
//   twenty 1 MiB ones) written into a new file (bound: 1.5 s);
// - the cost per byte of one 20 MiB image against one 1 MiB image: the
//   slices come through the incremental blob reader, so a large image must
//   cost no more per byte than a small one.
// Each run writes a fresh file and removes it afterwards, as the shell's
// temporary file is.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/document/ids.h"
#include "app/file_descriptor.h"
#include "app/json/page_json.h"
#include "app/store/notebook_archive.h"
#include "app/testing/notebook_fixture.h"
#include "bench/image_bytes.h"
#include "core/json/codec.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

constexpr std::size_t kMiB = 1024 * 1024;

using bench::image_bytes;

void add_image(testing::TestNotebook& notebook, std::size_t length, std::uint32_t seed) {
  const auto bytes = image_bytes(length, seed);
  const ImageAsset asset{.id = new_uuid_text(),
                         .notebook_id = notebook.notebook_id,
                         .sha256 = core::sha256_hex(std::span<const std::uint8_t>(bytes)),
                         .mime = "image/jpeg",
                         .byte_length = length,
                         .width = 4000,
                         .height = 3000};
  auto inserted = store_execute(notebook.connection(), "INSERT INTO image_assets VALUES(?1,?2,?3,?4,?5)",
                                {asset.id, asset.notebook_id, asset.sha256, core::write_json_text(asset).value(),
                                 SqlBytes(bytes)});
  if (!inserted) std::abort();
}

// Writes one archive of the notebook into a new file beside its store and
// answers the file's size; 0 after a failure (reported to the benchmark).
std::uint64_t export_once(benchmark::State& state, testing::TestNotebook& notebook) {
  const std::string path = notebook.folder.file("export.partial");
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  auto snapshot =
      store_open_export_snapshot(notebook.store, notebook.notebook_id, std::make_shared<std::atomic<bool>>(false), {});
  if (fd.get() < 0 || !snapshot) {
    state.SkipWithError("the export could not start");
    return 0;
  }
  auto written = store_write_notebook_archive(std::move(*snapshot), fd.get());
  const off_t size = ::lseek(fd.get(), 0, SEEK_END);
  ::unlink(path.c_str());
  if (!written) {
    state.SkipWithError(written.error().message.c_str());
    return 0;
  }
  return static_cast<std::uint64_t>(size);
}

void BM_export_300mb_notebook(benchmark::State& state) {
  testing::TestNotebook notebook;
  std::uint32_t seed = 1;
  for (int i = 0; i < 14; ++i) add_image(notebook, 20 * kMiB, seed++);
  for (int i = 0; i < 20; ++i) add_image(notebook, 1 * kMiB, seed++);
  std::uint64_t bytes = 0;
  for (auto _ : state) bytes += export_once(state, notebook);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_export_300mb_notebook)->Unit(benchmark::kMillisecond)->Iterations(5);

// One image of `range(0)` MiB; compare the bytes per second of the sizes.
void BM_export_one_image(benchmark::State& state) {
  testing::TestNotebook notebook;
  add_image(notebook, static_cast<std::size_t>(state.range(0)) * kMiB, 7);
  std::uint64_t bytes = 0;
  for (auto _ : state) bytes += export_once(state, notebook);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_export_one_image)->Arg(1)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app
