// What one notebook edit costs: 1,000 small expression-draft commands
// through the command applier (replay check, revision check, before and
// after state, the draft rows, the answer and its receipt, one transaction
// each), beside the same number of transactions written straight through
// SQLite. Two of those: the rows one draft command writes (its draft version,
// the current-draft pointer, the draft text, the notebook's revision and the
// receipt) with the store's own schema and statements, so that the
// difference is the applier's own work; and one row of a draft version's
// size, the floor of any synchronous commit. Every side pays one synchronous
// commit per command.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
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
      auto answer =
          apply_notebook_command(fixture->store, "save_expression_draft", read_received_mutation(std::move(args)));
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

// The applier's writes without the applier: on a notebook store opened the
// store's way (its schema, indexes, foreign keys and pragmas), a second
// connection writes each command's rows with the statements the store uses,
// ids as random as the store's, a receipt as long as the applier's.
void BM_raw_sqlite_command_writes(benchmark::State& state) {
  constexpr std::string_view kInsertVersion = "INSERT INTO draft_versions VALUES(?1,?2,?3,?4,?5)";
  constexpr std::string_view kPointCurrent = "UPDATE current_drafts SET draft_id=?1 WHERE notebook_id=?2";
  constexpr std::string_view kMirrorText =
      "INSERT INTO drafts VALUES(?1,?2) ON CONFLICT(notebook_id) DO UPDATE SET expression=excluded.expression";
  constexpr std::string_view kRaiseRevision =
      "UPDATE notebooks SET revision=?1,updated_at=strftime('%Y-%m-%dT%H:%M:%fZ','now') WHERE id=?2";
  constexpr std::string_view kInsertReceipt = "INSERT INTO commands VALUES(?1,?2,?3,?4)";
  for (auto _ : state) {
    state.PauseTiming();
    auto fixture = std::make_unique<testing::TestNotebook>();
    const std::string& notebook_id = fixture->notebook_id;
    sqlite3* db = nullptr;
    sqlite3_open(fixture->folder.file(kNotebookDatabaseFileName).c_str(), &db);
    sqlite3_exec(db, "PRAGMA foreign_keys=ON;PRAGMA synchronous=FULL;PRAGMA cache_size=-65536;", nullptr, nullptr,
                 nullptr);
    auto prepare = [db](std::string_view sql) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
      return statement;
    };
    sqlite3_stmt* statements[] = {prepare(kInsertVersion), prepare(kPointCurrent), prepare(kMirrorText),
                                  prepare(kRaiseRevision), prepare(kInsertReceipt)};
    auto [insert_version, point_current, mirror_text, raise_revision, insert_receipt] = statements;
    std::string parent_id;
    sqlite3_stmt* current = prepare("SELECT draft_id FROM current_drafts WHERE notebook_id=?1");
    sqlite3_bind_text(current, 1, notebook_id.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(current) == SQLITE_ROW) parent_id = reinterpret_cast<const char*>(sqlite3_column_text(current, 0));
    sqlite3_finalize(current);
    const std::string payload_hash(64, 'a');
    auto step = [&](sqlite3_stmt* statement) {
      const bool done = sqlite3_step(statement) == SQLITE_DONE;
      sqlite3_reset(statement);
      if (!done) state.SkipWithError(sqlite3_errmsg(db));
      return done;
    };
    auto bind = [](sqlite3_stmt* statement, int index, const std::string& text) {
      sqlite3_bind_text(statement, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    };
    state.ResumeTiming();
    for (int i = 0; i < kCommandsPerRun && !state.error_occurred(); ++i) {
      const std::string version_id = new_uuid_text();
      const std::string text = draft_text(i);
      const std::string command_id = "bench-" + std::to_string(i);
      const std::string data = R"({"id":")" + version_id + R"(","notebookId":")" + notebook_id +
                               R"(","parentId":")" + parent_id + R"(","text":")" + text +
                               R"(","origin":{"kind":"typed"}})";
      const std::string receipt = R"({"_receiptVersion":2,"baseRevision":)" + std::to_string(i + 1) +
                                  R"(,"changes":{"draft":{"_versionId":")" + version_id +
                                  R"("},"editing":{"headActionId":null,"redo":null,"undo":null}},"commandId":")" +
                                  command_id + R"(","kind":"notebookMutation","notebook":{"currentMathRevisionId":)"
                                  R"(null,"id":")" + notebook_id + R"(","notation":"pt","revision":)" +
                                  std::to_string(i + 2) +
                                  R"(,"schemaVersion":16,"title":"Test notebook","updatedAt":)"
                                  R"("2026-12-28T03:48:24.658Z"},"version":1})";
      sqlite3_exec(db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
      bind(insert_version, 1, version_id);
      bind(insert_version, 2, notebook_id);
      bind(insert_version, 3, parent_id);
      bind(insert_version, 4, data);
      sqlite3_bind_int64(insert_version, 5, i + 2);
      bind(point_current, 1, version_id);
      bind(point_current, 2, notebook_id);
      bind(mirror_text, 1, notebook_id);
      bind(mirror_text, 2, text);
      sqlite3_bind_int64(raise_revision, 1, i + 2);
      bind(raise_revision, 2, notebook_id);
      bind(insert_receipt, 1, command_id);
      bind(insert_receipt, 2, notebook_id);
      bind(insert_receipt, 3, payload_hash);
      bind(insert_receipt, 4, receipt);
      for (sqlite3_stmt* statement : statements) {
        if (!step(statement)) break;
      }
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      parent_id = version_id;
    }
    state.PauseTiming();
    for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    sqlite3_close(db);
    fixture.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCommandsPerRun);
}
BENCHMARK(BM_raw_sqlite_command_writes)->Unit(benchmark::kMillisecond);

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
