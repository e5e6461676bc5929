// What one notebook edit costs: 1,000 small expression-draft commands
// through the command applier (replay check, revision check, before and
// after state, the draft rows, the answer and its receipt, one transaction
// each), beside 1,000 raw SQLite inserts of rows of the same size with the
// same pragmas and one transaction each. Both pay one synchronous commit per
// command; the difference is the applier's own work.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "app/store/command_applier.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app {
namespace {

constexpr int kCommandsPerRun = 1000;

std::string draft_text(int index) { return "x^2 + " + std::to_string(index) + "x - 3"; }

void BM_applier_draft_commands(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto fixture = std::make_unique<testing::TestNotebook>();
    state.ResumeTiming();
    for (int i = 0; i < kCommandsPerRun; ++i) {
      nlohmann::json args = {{"commandId", "bench-" + std::to_string(i)},
                             {"notebookId", fixture->notebook_id},
                             {"expectedRevision", i + 1},  // every new draft version raises it
                             {"payload", {{"expression", draft_text(i)}}}};
      auto answer = apply_notebook_command(fixture->store, "save_expression_draft", std::move(args));
      if (!answer) {
        state.SkipWithError(answer.error().message.c_str());
        return;
      }
      benchmark::DoNotOptimize(answer);
    }
    state.PauseTiming();
    fixture.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCommandsPerRun);
}
BENCHMARK(BM_applier_draft_commands)->Unit(benchmark::kMillisecond);

// The same pragmas as the notebook store, a table shaped like draft_versions
// and a row as large as a draft version's JSON text.
void BM_raw_sqlite_inserts(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    testing::TempFolder folder;
    sqlite3* db = nullptr;
    sqlite3_open(folder.file("raw.sqlite3").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL;PRAGMA synchronous=FULL;PRAGMA foreign_keys=ON;"
                 "CREATE TABLE rows(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL,parent_id TEXT,data TEXT NOT "
                 "NULL,ordinal INTEGER NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO rows VALUES(?1,?2,?3,?4,?5)", -1, &insert, nullptr);
    const std::string notebook_id(36, 'n');
    state.ResumeTiming();
    for (int i = 0; i < kCommandsPerRun; ++i) {
      std::string id = "row-" + std::to_string(i);
      std::string data = R"({"id":")" + std::string(36, 'd') + R"(","notebookId":")" + notebook_id +
                         R"(","parentId":")" + std::string(36, 'p') + R"(","text":")" + draft_text(i) +
                         R"(","origin":{"kind":"typed"}})";
      sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
      sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, notebook_id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_null(insert, 3);
      sqlite3_bind_text(insert, 4, data.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert, 5, i);
      if (sqlite3_step(insert) != SQLITE_DONE) {
        state.SkipWithError(sqlite3_errmsg(db));
        return;
      }
      sqlite3_reset(insert);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    state.PauseTiming();
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCommandsPerRun);
}
BENCHMARK(BM_raw_sqlite_inserts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::app
