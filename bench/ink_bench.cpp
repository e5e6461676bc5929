// Handwriting on a long page: what one more stroke costs on a notebook that
// already holds 1,000 and 10,000 strokes (bound: 3 ms at 10,000), how large
// the source revisions grow in the store (they must grow with the strokes,
// not with their square), and writing that notebook's export archive
// (bound at 10,000 strokes: 1 s, with resident memory rising at most 64 MiB:
// the archive streams its records, one revision's list at a time). The
// archive writes every revision with its whole list, so its size grows with
// the square of the strokes (about 100 from 1,000 to 10,000), and so does
// its time. export_notebook's one-piece answer of the same notebook is
// printed beside it: it refuses both pages before reading them, their
// documents being too large to hold within its memory limit. Each figure is
// printed beside its bound, with the ratio between the two sizes: about 1
// for a stroke, about 10 for the store. Strokes arrive as the window
// sends them: the stroke alone, through the command applier, one
// transaction each.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/file_descriptor.h"
#include "app/json/ink_json.h"
#include "app/store/command_applier.h"
#include "app/store/notebook_archive.h"
#include "app/store/notebook_export.h"
#include "app/testing/notebook_fixture.h"
#include "bench/memory_sampler.h"
#include "bench/pen_strokes.h"
#include "core/json/codec.h"
#include "core/json/codec_value.h"

namespace kelvra::app {
namespace {

constexpr int kSmallPage = 1'000;
constexpr int kLongPage = 10'000;
constexpr int kMeasuredStrokes = 200;
constexpr std::size_t kSamplesPerStroke = 40;
constexpr double kStrokeBoundMs = 3.0;
constexpr double kExportBoundMs = 1000.0;
constexpr double kExportBoundMiB = 64.0;

nlohmann::json stroke_value(int index) { return bench::pen_stroke_value(index, kSamplesPerStroke); }

struct InkPage {
  testing::TestNotebook notebook;
  std::int64_t revision = 0;
  int strokes = 0;

  InkPage() {
    revision = store_query_value<std::int64_t>(notebook.connection(), "SELECT revision FROM notebooks WHERE id=?1",
                                               {notebook.notebook_id})
                   .value();
  }

  bool add_stroke() {
    nlohmann::json args = {{"commandId", "ink-" + std::to_string(strokes)},
                           {"notebookId", notebook.notebook_id},
                           {"expectedRevision", revision},
                           {"payload", {{"addStroke", stroke_value(strokes)}}}};
    auto answer = apply_notebook_command(notebook.store, "apply_ink_edit", read_received_mutation(std::move(args)));
    if (!answer) return false;
    ++revision;
    ++strokes;
    return true;
  }

  bool grow_to(int count) {
    while (strokes < count) {
      if (!add_stroke()) return false;
    }
    return true;
  }

  double source_megabytes() {
    return static_cast<double>(store_query_value<std::int64_t>(notebook.connection(),
                                                               "SELECT COALESCE(SUM(length(data)),0) FROM sources "
                                                               "WHERE notebook_id=?1",
                                                               {notebook.notebook_id})
                                   .value()) /
           1e6;
  }
};

double milliseconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The mean time of the next strokes on a page of `size` strokes.
double stroke_ms(benchmark::State& state, InkPage& page, int size) {
  if (!page.grow_to(size)) state.SkipWithError("a stroke was refused while the page was filled");
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kMeasuredStrokes; ++i) {
    if (!page.add_stroke()) state.SkipWithError("a measured stroke was refused");
  }
  return milliseconds_since(start) / kMeasuredStrokes;
}

void BM_ink_stroke_on_long_pages(benchmark::State& state) {
  for (auto _ : state) {
    InkPage page;
    const double small = stroke_ms(state, page, kSmallPage);
    const double small_store = page.source_megabytes();
    const double long_page = stroke_ms(state, page, kLongPage);
    const double long_store = page.source_megabytes();
    state.counters["stroke_ms_1k"] = small;
    state.counters["stroke_ms_10k"] = long_page;
    state.counters["stroke_bound_ms"] = kStrokeBoundMs;
    state.counters["stroke_ratio"] = long_page / small;
    state.counters["sources_MB_1k"] = small_store;
    state.counters["sources_MB_10k"] = long_store;
    state.counters["store_ratio"] = long_store / small_store;
    std::printf("stroke: %.3f ms at 1,000 strokes, %.3f ms at 10,000 (bound %.1f ms), ratio %.2f\n", small,
                long_page, kStrokeBoundMs, long_page / small);
    std::printf("source revisions: %.3f MB at 1,000 strokes, %.3f MB at 10,000, ratio %.2f (linear: about 10)\n",
                small_store, long_store, long_store / small_store);
  }
}
BENCHMARK(BM_ink_stroke_on_long_pages)->Unit(benchmark::kSecond)->Iterations(1);

struct ExportFigure {
  double ms = 0.0;
  double mib = 0.0;
  double megabytes = 0.0;
};

ExportFigure export_page(benchmark::State& state, InkPage& page) {
  const std::string path = page.notebook.folder.file("export.partial");
  FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  bench::MemorySampler memory;
  const auto start = std::chrono::steady_clock::now();
  auto snapshot = store_open_export_snapshot(page.notebook.store, page.notebook.notebook_id,
                                             std::make_shared<std::atomic<bool>>(false), {});
  if (fd.get() < 0 || !snapshot) {
    state.SkipWithError("the export could not start");
    return {};
  }
  auto written = store_write_notebook_archive(std::move(*snapshot), fd.get());
  ExportFigure figure{milliseconds_since(start), memory.growth_mib(),
                      static_cast<double>(::lseek(fd.get(), 0, SEEK_END)) / 1e6};
  ::unlink(path.c_str());
  if (!written) state.SkipWithError(written.error().message.c_str());
  return figure;
}

// The same notebook answered by export_notebook: one JSON value, written
// out as the window receives it; a notebook past the document's memory limit
// is refused before it is read, and its figure is that of the refusal.
struct DocumentFigure {
  ExportFigure figure;
  bool refused = false;
};

DocumentFigure export_document(benchmark::State& state, InkPage& page) {
  bench::MemorySampler memory;
  const auto start = std::chrono::steady_clock::now();
  auto document = store_read_notebook_export(page.notebook.connection(), page.notebook.notebook_id);
  if (!document) {
    if (document.error().code == "export_limit") return {{milliseconds_since(start), memory.growth_mib(), 0.0}, true};
    state.SkipWithError(document.error().message.c_str());
    return {};
  }
  const std::string text = document->dump();
  return {{milliseconds_since(start), memory.growth_mib(), static_cast<double>(text.size()) / 1e6}, false};
}

void print_document(const char* size, const DocumentFigure& document) {
  const double bound = static_cast<double>(kMaxExportDocumentMemory) / (1 << 20);
  if (document.refused) {
    std::printf("export_notebook answer at %s strokes: refused before reading in %.1f ms, +%.1f MiB (bound %.0f MiB)\n",
                size, document.figure.ms, document.figure.mib, bound);
  } else {
    std::printf("export_notebook answer at %s strokes: %.1f ms, %.1f MB, +%.1f MiB (bound %.0f MiB)\n", size,
                document.figure.ms, document.figure.megabytes, document.figure.mib, bound);
  }
}

void BM_ink_export_long_pages(benchmark::State& state) {
  for (auto _ : state) {
    InkPage page;
    if (!page.grow_to(kSmallPage)) state.SkipWithError("a stroke was refused while the page was filled");
    const ExportFigure small = export_page(state, page);
    const DocumentFigure small_document = export_document(state, page);
    if (!page.grow_to(kLongPage)) state.SkipWithError("a stroke was refused while the page was filled");
    const ExportFigure long_page = export_page(state, page);
    state.counters["export_ms_1k"] = small.ms;
    state.counters["export_ms_10k"] = long_page.ms;
    state.counters["export_MiB_10k"] = long_page.mib;
    state.counters["export_time_ratio"] = long_page.ms / small.ms;
    std::printf("export: %.1f ms and %.1f MB at 1,000 strokes, %.1f ms and %.1f MB at 10,000 (bound %.0f ms), "
                "ratio %.2f\n",
                small.ms, small.megabytes, long_page.ms, long_page.megabytes, kExportBoundMs, long_page.ms / small.ms);
    std::printf("export memory: +%.1f MiB at 1,000 strokes, +%.1f MiB at 10,000 (goal %.0f MiB)\n", small.mib,
                long_page.mib, kExportBoundMiB);
    const DocumentFigure long_document = export_document(state, page);
    state.counters["document_MiB_1k"] = small_document.figure.mib;
    state.counters["document_MiB_10k"] = long_document.figure.mib;
    print_document("1,000", small_document);
    print_document("10,000", long_document);
  }
}
BENCHMARK(BM_ink_export_long_pages)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace kelvra::app
