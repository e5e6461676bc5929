// The store's side of the photographed pages a student waits on:
// - finishing the import of a 20 MiB original whose 80 chunks are staged:
//   loading and checking the assembled original, then the finish command
//   that stores it with its eight derivatives and commits (the image
//   intake itself has its own benchmark);
// - the page state of a notebook with 100 pages and 2,000 extraction
//   attempts, which every page command's answer and every opening carries;
// - reading a 20 MiB original back in its 80 slices.
// Beside the finish, the floor of its storage work: the same bytes read,
// written and freed with raw SQLite calls and the store's pragmas, with no
// digests and no records.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/pages/image_intake.h"
#include "app/store/page_imports.h"
#include "app/store/page_reads.h"
#include "app/store/page_store.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "bench/image_bytes.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

// Measures the storage work behind photographed pages: finishing a staged import, the same bytes
// moved through bare SQLite, reading the state of a large page collection, and reading an original
// back slice by slice. The finish and the bare SQLite run share the photograph from
// prepared_photograph(), so their times can be set side by side. Fixtures are built before the
// loop or while timing is paused, and a failed step ends its benchmark through SkipWithError
// instead of leaving a misleading time.
constexpr std::size_t kOriginalBytes = 20 * 1024 * 1024;
constexpr std::size_t kChunkBytes = kPageImportChunkMaxBytes;

using bench::image_bytes;

// A prepared photograph as image intake answers it: the original and, per
// quarter turn, a thumbnail and a preview of typical sizes.
const PreparedPageImage& prepared_photograph() {
  // Built on the first call and kept for the whole process, so callers may hold the reference, and
  // generating the bytes is paid for once. Being const, it must be copied by a caller that wants
  // to give it away.
  static const PreparedPageImage image = [] {
    PreparedPageImage made;
    made.original = {image_bytes(kOriginalBytes, 1), "image/jpeg", 5000, 4000};
    // Four turns with a thumbnail and a preview each make eight derivatives. The preview swaps its
    // sides on odd turns: 3072 by 2304 for turns 0 and 2, 2304 by 3072 for turns 1 and 3.
    for (std::uint8_t turns = 0; turns < 4; ++turns) {
      const bool upright = turns % 2 == 0;
      const std::uint32_t long_side = 3072;
      const std::uint32_t short_side = 2304;
      made.derivatives.push_back({"thumbnail", turns, {image_bytes(30'000, 10u + turns), "image/jpeg", 384, 288}});
      made.derivatives.push_back({"preview",
                                  turns,
                                  {image_bytes(1'300'000, 20u + turns), "image/jpeg",
                                   upright ? long_side : short_side, upright ? short_side : long_side}});
    }
    return made;
  }();
  return image;
}

// Begins the import and stages the whole original in 256 KiB chunks;
// answers the publication token.
std::string stage_original(testing::TestNotebook& notebook, const std::vector<std::uint8_t>& original) {
  // The import declares the digest and length of the whole original up front, while each chunk
  // below carries a digest of its own bytes.
  const std::string digest = core::sha256_hex(std::span<const std::uint8_t>(original));
  auto begun = store_run_page_import_command(
      notebook.connection(), read_page_import_arguments("begin_page_import", {{"notebookId", notebook.notebook_id},
                                                                              {"importId", "photo"},
                                                                              {"byteLength", original.size()},
                                                                              {"name", "Page 1"},
                                                                              {"mime", "image/jpeg"},
                                                                              {"origin", "camera"},
                                                                              {"sha256", digest}}));
  // A refused command, here or in the loop, ends the staging with an empty string in place of the
  // token.
  if (!begun) return {};
  for (std::size_t offset = 0; offset < original.size(); offset += kChunkBytes) {
    // With 256 KiB chunks the offsets run 0, 262144 and so on up to 20709376, which makes 80. The
    // minimum would shorten the last chunk if the original's size were not a multiple of the chunk
    // size.
    const std::span<const std::uint8_t> chunk(original.data() + offset,
                                              std::min(kChunkBytes, original.size() - offset));
    auto written = store_run_page_import_command(
        notebook.connection(),
        read_page_import_arguments("write_page_import_chunk", {{"notebookId", notebook.notebook_id},
                                                               {"importId", "photo"},
                                                               {"offset", offset},
                                                               {"bytes", base64_text(chunk)},
                                                               {"sha256", core::sha256_hex(chunk)}}));
    if (!written) return {};
  }
  return (*begun)["publicationToken"].get<std::string>();
}

// The library's timer covers loading and applying together; the two durations split that total.
// Each iteration needs a new notebook with a freshly staged import, because finishing uses the
// staged one up.
void BM_finish_20mib_import(benchmark::State& state) {
  const PreparedPageImage& photograph = prepared_photograph();
  using Clock = std::chrono::steady_clock;
  Clock::duration loading{};
  Clock::duration applying{};
  for (auto _ : state) {
    // Creating the notebook, staging 80 chunks and copying the photograph stay outside the
    // measured time.
    state.PauseTiming();
    auto notebook = std::make_unique<testing::TestNotebook>();
    const std::string token = stage_original(*notebook, photograph.original.bytes);
    PreparedPageImage image = photograph;  // the finish takes its image over
    // Both steps read this same object: loading takes its finish arguments from it, and applying
    // takes its mutation from it.
    const nlohmann::json args = {{"commandId", "finish"},
                                 {"notebookId", notebook->notebook_id},
                                 {"expectedRevision", 1},
                                 {"payload", {{"importId", "photo"}, {"publicationToken", token}}}};
    state.ResumeTiming();

    const auto started = Clock::now();
    auto original = store_load_finished_import(notebook->connection(), read_finish_page_import_arguments(args));
    if (!original) {
      state.SkipWithError(original.error().message.c_str());
      return;
    }
    // The loaded bytes are not used afterwards, so this keeps the compiler from treating the
    // load's result as unneeded.
    benchmark::DoNotOptimize(original->data());
    const auto loaded = Clock::now();
    auto answer =
        apply_finish_page_import(notebook->store, "finish_page_import", read_received_mutation(args), std::move(image));
    loading += loaded - started;
    applying += Clock::now() - loaded;
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      return;
    }

    state.PauseTiming();
    const auto assets = store_query_value<std::int64_t>(notebook->connection(), "SELECT COUNT(*) FROM image_assets");
    // One original and eight derivatives make nine. A failed query counts as 0 and so ends the
    // benchmark too.
    if (assets.value_or(0) != 9) {
      state.SkipWithError("the finish did not store nine images");
      return;
    }
    // Dropped by hand while the timer is paused; left to the end of the scope, the notebook's
    // teardown would be counted in the iteration.
    notebook.reset();
    state.ResumeTiming();
  }
  // Turns a sum over all iterations into a mean: 800 ms over the 10 iterations gives 80.
  const auto per_iteration_ms = [&](Clock::duration total) {
    return std::chrono::duration<double, std::milli>(total).count() / static_cast<double>(state.iterations());
  };
  state.counters["load_ms"] = per_iteration_ms(loading);
  state.counters["apply_ms"] = per_iteration_ms(applying);
}
BENCHMARK(BM_finish_20mib_import)->Unit(benchmark::kMillisecond)->Iterations(10);

// One string may hold several statements. sqlite3_exec stops at the first that fails, so true
// means that all of them ran.
bool run_sql(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// SQLITE_STATIC makes SQLite read the caller's bytes without copying them, so they must stay alive
// until the step is done, which holds because binding and stepping happen in this one call. The
// reset makes the statement ready for its next row.
bool insert_blob(sqlite3_stmt* insert, std::int64_t key, std::span<const std::uint8_t> bytes) {
  sqlite3_bind_int64(insert, 1, key);
  sqlite3_bind_blob(insert, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  const bool done = sqlite3_step(insert) == SQLITE_DONE;
  sqlite3_reset(insert);
  return done;
}

// The timed part mirrors a finish in plain SQL: read the chunks into one buffer, insert nine
// images, delete the chunks, commit once. Staging the chunks is preparation and is not timed.
void BM_raw_sqlite_20mib_floor(benchmark::State& state) {
  const PreparedPageImage& photograph = prepared_photograph();
  const auto& original = photograph.original.bytes;
  for (auto _ : state) {
    state.PauseTiming();
    testing::TempFolder folder;
    sqlite3* db = nullptr;
    sqlite3_open(folder.file("raw.sqlite3").c_str(), &db);
    // Declared after the folder, so the connection is closed before the folder's destructor runs.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close_v2);
    sqlite3_stmt* chunk = nullptr;
    sqlite3_stmt* asset = nullptr;
    // The tables come first in the chain because an insert cannot be prepared until its table
    // exists. The first failure stops the chain and also keeps the staging loop from starting.
    bool ready = run_sql(db,
                         "PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL;PRAGMA foreign_keys=ON;"
                         "CREATE TABLE chunks(offset INTEGER PRIMARY KEY,bytes BLOB NOT NULL);"
                         "CREATE TABLE assets(id INTEGER PRIMARY KEY,bytes BLOB NOT NULL);") &&
                 sqlite3_prepare_v2(db, "INSERT INTO chunks VALUES(?1,?2)", -1, &chunk, nullptr) == SQLITE_OK &&
                 sqlite3_prepare_v2(db, "INSERT INTO assets VALUES(?1,?2)", -1, &asset, nullptr) == SQLITE_OK;
    for (std::size_t offset = 0; ready && offset < original.size(); offset += kChunkBytes) {
      // Each chunk gets a transaction of its own, so the staged data arrives in 80 commits.
      ready = run_sql(db, "BEGIN") &&
              insert_blob(chunk, static_cast<std::int64_t>(offset),
                          std::span(original).subspan(offset, std::min(kChunkBytes, original.size() - offset))) &&
              run_sql(db, "COMMIT");
    }
    if (!ready) {
      state.SkipWithError(sqlite3_errmsg(db));
      return;
    }
    state.ResumeTiming();

    std::vector<std::uint8_t> assembled;
    // Reserving the full size up front avoids regrowing the buffer, and copying it again, as the
    // chunks are appended.
    assembled.reserve(original.size());
    sqlite3_stmt* read = nullptr;
    bool done = sqlite3_prepare_v2(db, "SELECT bytes FROM chunks ORDER BY offset", -1, &read, nullptr) == SQLITE_OK;
    while (done && sqlite3_step(read) == SQLITE_ROW) {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(read, 0));
      // The blob pointer is valid only until the next step or the finalize, so each chunk is
      // copied out at once.
      assembled.insert(assembled.end(), bytes, bytes + sqlite3_column_bytes(read, 0));
    }
    sqlite3_finalize(read);
    // A short read stops here, before the transaction opens. The original takes key 0 and the
    // derivatives take keys 1 to 8, so no primary key repeats.
    done = done && assembled.size() == original.size() && run_sql(db, "BEGIN") && insert_blob(asset, 0, assembled);
    for (std::size_t i = 0; done && i < photograph.derivatives.size(); ++i) {
      done = insert_blob(asset, static_cast<std::int64_t>(i + 1), photograph.derivatives[i].image.bytes);
    }
    // Deleting the chunks shares the transaction with the inserts: the images appear and the
    // staged bytes go in one commit.
    done = done && run_sql(db, "DELETE FROM chunks") && run_sql(db, "COMMIT");
    if (!done) {
      state.SkipWithError(sqlite3_errmsg(db));
      return;
    }

    state.PauseTiming();
    sqlite3_finalize(chunk);
    sqlite3_finalize(asset);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_raw_sqlite_20mib_floor)->Unit(benchmark::kMillisecond)->Iterations(10);

// 100 pages with 20 attempts each give the 2,000 attempts. The fixture is built once before the
// loop, so the iterations time reads alone.
void BM_pages_state_100_pages_2000_attempts(benchmark::State& state) {
  testing::TestNotebook notebook;
  auto& connection = notebook.connection();
  std::vector<PageEntry> entries;
  auto transaction = store_begin(connection);  // one commit for the whole fixture
  if (!transaction) {
    state.SkipWithError("the fixture's transaction did not begin");
    return;
  }
  for (int page = 0; page < 100; ++page) {
    const auto added = testing::add_test_page(connection, notebook.notebook_id);
    entries.push_back({added.page_id, added.version.id, static_cast<std::uint8_t>(page % 4)});
    for (int attempt = 0; attempt < 20; ++attempt) {
      // Alternates the outcome, giving each page ten complete and ten failed attempts, numbered 1
      // to 20.
      testing::add_test_extraction_attempt(connection, notebook.notebook_id, added.version.id,
                                           attempt % 2 == 0 ? "complete" : "failed", "hash", attempt + 1);
    }
  }
  // The collection is saved after the pages it lists have been added. The commit is tried only if
  // that save succeeded, and it takes the transaction over.
  if (!store_save_page_collection(connection, notebook.notebook_id, entries, 2) ||
      !store_commit(std::move(*transaction))) {
    state.SkipWithError("the collection was not saved");
    return;
  }
  for (auto _ : state) {
    auto pages = store_read_pages_state(connection, notebook.notebook_id);
    if (!pages) {
      state.SkipWithError(pages.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(pages);
  }
}
BENCHMARK(BM_pages_state_100_pages_2000_attempts)->Unit(benchmark::kMillisecond);

// The asset is saved once before the loop; each iteration then reads it from start to end, one
// command per slice.
void BM_read_20mib_asset_in_slices(benchmark::State& state) {
  testing::TestNotebook notebook;
  const auto original = image_bytes(kOriginalBytes, 3);
  auto asset =
      store_save_image_asset(notebook.connection(), notebook.notebook_id, original, "image/jpeg", 5000, 4000);
  if (!asset) {
    state.SkipWithError(asset.error().message.c_str());
    return;
  }
  std::size_t slices = 0;
  for (auto _ : state) {
    // Reset for each pass, so the counter reports the slices of one full read and not a sum over
    // the iterations.
    slices = 0;
    // The offset moves by the fixed slice size, not by the length of the answer, so the slice
    // count follows from the original's size alone: 20 MiB in 256 KiB steps is 80.
    for (std::uint64_t offset = 0; offset < original.size(); offset += kPageAssetSliceBytes) {
      auto slice = store_run_page_read_command(
          notebook.connection(),
          read_page_read_arguments("read_page_asset",
                                   {{"notebookId", notebook.notebook_id}, {"assetId", asset->id}, {"offset", offset}}));
      if (!slice) {
        state.SkipWithError(slice.error().message.c_str());
        return;
      }
      benchmark::DoNotOptimize(slice);
      ++slices;
    }
  }
  state.counters["slices"] = static_cast<double>(slices);
}
BENCHMARK(BM_read_20mib_asset_in_slices)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app
