// Entering a copy of about 300 MB (40 notebooks, four fifths of the bytes
// photographs) into an empty store: the whole of a restore's store work,
// planned from the schema and copied in one transaction with its commit.
// The copy is made once; each run starts from a fresh, empty live store.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/store/notebook_store.h"
#include "app/store/store_copy.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "bench/copy_store.h"

namespace kelvra::app {
namespace {

namespace fs = std::filesystem;

constexpr int kNotebooks = bench::kCopyStoreNotebooks;

struct EnterCopyInputs {
  testing::TempFolder copy_folder;
  testing::TempFolder keep;
  fs::path empty_store;
  std::string copy_path;
};

const EnterCopyInputs& inputs() {
  static const std::unique_ptr<EnterCopyInputs> made = [] {
    auto in = std::make_unique<EnterCopyInputs>();
    {
      testing::TempFolder empty;
      { auto store = testing::open_test_store(empty); }
      in->empty_store = in->keep.path() / "empty.sqlite3";
      fs::copy_file(empty.path() / kNotebookDatabaseFileName, in->empty_store);
    }
    auto copy = testing::open_test_store(in->copy_folder);
    bench::fill_copy_store(copy);
    in->copy_path = (in->copy_folder.path() / kNotebookDatabaseFileName).string();
    return in;
  }();
  return *made;
}

void BM_EnterCopyIntoEmptyStore(benchmark::State& state) {
  const EnterCopyInputs& in = inputs();
  state.counters["copy_MB"] = static_cast<double>(fs::file_size(in.copy_path)) / 1e6;
  for (auto _ : state) {
    state.PauseTiming();
    testing::TempFolder live_folder;
    fs::copy_file(in.empty_store, live_folder.path() / kNotebookDatabaseFileName);
    auto live = testing::open_test_store(live_folder);
    state.ResumeTiming();
    auto entered = store_enter_copy(live.connection, in.copy_path);
    if (!entered || entered->size() != kNotebooks) state.SkipWithError("the copy did not enter");
    state.PauseTiming();
    live.connection.close();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EnterCopyIntoEmptyStore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace kelvra::app
