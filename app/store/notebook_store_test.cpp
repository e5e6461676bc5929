/*
 * Checks what opening a store folder does to fixtures and what it leaves behind. Fixtures are
 * written through a plain connection that does not take the folder's lock, then
 * open_notebook_store runs on the folder, and the result is read either through the open store or,
 * once it is closed, through another plain connection. Success cases cover a new store, a reopened
 * one, older versions and interrupted work. Refusal cases compare the exact error code and message
 * and then look for traces of a half-done opening. Two further tests call the migration functions
 * directly.
 */
#include "app/store/notebook_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/stored_readers.h"
#include "app/json/tutor_json.h"
#include "app/testing/temp_folder.h"
#include "core/json/codec.h"

namespace kelvra::app::notebook_store_test {
namespace {

using testing::TempFolder;

// A plain connection to a store's database, for building fixtures and
// looking at what opening left behind.
class RawDatabase {
 public:
  // A connection that cannot be opened makes value() throw, so the test fails here instead of
  // going on without a database.
  explicit RawDatabase(const TempFolder& folder)
      : connection_(store_open_connection(folder.file(kNotebookDatabaseFileName)).value()) {}

  // A failed ASSERT leaves only this helper, not the calling test; the statement is printed so
  // that the broken fixture line can be found.
  void run(std::string_view sql) { ASSERT_TRUE(store_execute_batch(connection_, sql)) << sql; }
  void insert(std::string_view sql, const SqlParams& params) {
    ASSERT_TRUE(store_execute(connection_, sql, params)) << sql;
  }
  // A failed query throws through value(), so a misspelt table cannot pass as a count of zero.
  std::int64_t integer(std::string_view sql, const SqlParams& params = {}) {
    return store_query_value<std::int64_t>(connection_, sql, params).value();
  }
  std::string text(std::string_view sql, const SqlParams& params = {}) {
    return store_query_value<std::string>(connection_, sql, params).value();
  }
  // The type filter keeps an index or trigger of the same name from counting as the table.
  bool has_table(std::string_view name) {
    return integer("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?1", {name}) == 1;
  }

 private:
  StoreConnection connection_;
};

// Fixtures go through the JSON writer instead of literal text, so they follow the record types
// when a member is added.
template <typename T>
std::string record_text(const T& record) {
  return core::write_json_text(record).value();
}

// The record names request "req-1" in every fixture; the request a row belongs to is set
// separately by the column in the insert statement.
std::string message_text(std::string id, std::string status) {
  TutorMessage message;
  message.id = std::move(id);
  message.role = "tutor";
  message.text = "Half an answer";
  message.status = std::move(status);
  message.request_id = "req-1";
  return record_text(message);
}

// Without a candidate the revision stands for typed mathematics, whose origin migration cannot
// trace to ink.
std::string math_text(std::string id, std::optional<std::string> candidate_id) {
  MathRevision revision;
  revision.id = std::move(id);
  revision.candidate_id = std::move(candidate_id);
  revision.expression = "x^2";
  revision.reason = "accept";
  return record_text(revision);
}

// Two notebooks as an older program left them: "nb-a" with a draft text,
// strokes on a large surface, a candidate and mathematics of every origin
// case, a tutor reply cut off while streaming and a pending request; "nb-b"
// with a candidate whose source belongs to "nb-a".
void write_older_store(const TempFolder& folder, std::uint32_t version) {
  RawDatabase db(folder);
  db.run(kBaseSchemaTables);
  // "nb-a" names "src-a" as its current source before that row is inserted further down. Outside a
  // transaction a deferred reference is checked as each statement ends, so this order needs a
  // connection that does not enforce foreign keys.
  db.run(
      "INSERT INTO notebooks VALUES('nb-a','Algebra',3,'src-a',NULL,'2024-01-01T00:00:00Z');"
      "INSERT INTO notebooks VALUES('nb-b','Other',1,NULL,NULL,'2024-01-01T00:00:00Z');"
      "INSERT INTO drafts VALUES('nb-a','2x+1');");
  // The first stroke is larger in both directions and also has the lower id, so a migration that
  // merely kept the last stroke's size would give 400 by 200 instead of the expected 1000 by 900.
  Stroke wide{"stroke-1", {1000.0, 900.0}, "pen", {}};
  Stroke small{"stroke-2", {400.0, 200.0}, "pen", {}};
  db.insert("INSERT INTO strokes VALUES('nb-a',?1,?2)", {wide.id, record_text(wide)});
  db.insert("INSERT INTO strokes VALUES('nb-a',?1,?2)", {small.id, record_text(small)});
  db.insert("INSERT INTO sources VALUES('src-a','nb-a',?1,1)",
            {record_text(SourceRevision{"src-a", {}, {"stroke-1"}})});
  // "cand-a" lies in the same notebook as its source "src-a", which makes it the one candidate
  // that can prove an ink origin.
  db.insert("INSERT INTO candidates VALUES('cand-a','nb-a','src-a',?1,1)",
            {record_text(Candidate{"cand-a", "src-a", "x^2", "valid", {}})});
  // "cand-b" is stored in "nb-b" but points at a source of "nb-a". The two foreign cases below are
  // built on this mismatch.
  db.insert("INSERT INTO candidates VALUES('cand-b','nb-b','src-a',?1,1)",
            {record_text(Candidate{"cand-b", "src-a", "x^2", "valid", {}})});
  db.insert("INSERT INTO mathematics VALUES('m-ink','nb-a',?1,1)", {math_text("m-ink", "cand-a")});
  // The revision is in "nb-a" and its candidate in "nb-b", so the candidate check has to fail
  // although the source does belong to "nb-a".
  db.insert("INSERT INTO mathematics VALUES('m-foreign-candidate','nb-a',?1,2)",
            {math_text("m-foreign-candidate", "cand-b")});
  // Here the candidate is in the revision's own notebook "nb-b", and only its source "src-a" is
  // foreign. A migration that checked the candidate alone would wrongly call this ink.
  db.insert("INSERT INTO mathematics VALUES('m-foreign-source','nb-b',?1,1)",
            {math_text("m-foreign-source", "cand-b")});
  db.insert("INSERT INTO mathematics VALUES('m-typed','nb-a',?1,3)", {math_text("m-typed", std::nullopt)});
  db.insert("INSERT INTO messages VALUES('msg-streaming','nb-a',NULL,'req-1',?1,1)",
            {message_text("msg-streaming", "streaming")});
  // A finished reply, stored as the control case: recovery has to leave its text exactly as
  // written here.
  const std::string complete = message_text("msg-complete", "complete");
  db.insert("INSERT INTO messages VALUES('msg-complete','nb-a',NULL,'req-0',?1,0)", {complete});
  db.run(
      "INSERT INTO requests VALUES('req-1','nb-a','tutor',NULL,NULL,NULL,'pending',NULL);"
      "INSERT INTO requests VALUES('req-0','nb-a','tutor',NULL,NULL,NULL,'complete',NULL);");
  db.run("PRAGMA user_version=" + std::to_string(version));
}

// Binary mode keeps the bytes unchanged on every platform. A file that cannot be opened reads as
// empty text.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The first check must be an ASSERT: error() may not be called on a result that holds a store.
void expect_error(const Result<NotebookStore>& opened, std::string_view code, std::string_view message) {
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error().code, code);
  EXPECT_EQ(opened.error().message, message);
}

std::uint32_t user_version(NotebookStore& store) { return store_read_user_version(store.connection).value(); }

TEST(OpenNotebookStore, CreatesTheFolderAndANewStoreAtTheCurrentVersion) {
  TempFolder root;
  // Neither "account" nor "store" exists yet, so opening has to create the parent folder as well.
  const std::string folder = (root.path() / "account" / "store").string();
  auto store = open_notebook_store(folder);
  ASSERT_TRUE(store) << store.error().code;

  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / kNotebookLockFileName));
  EXPECT_EQ(store->path, (std::filesystem::path(folder) / kNotebookDatabaseFileName).string());
  EXPECT_EQ(user_version(*store), kNotebookStoreVersion);
  // The journal mode is kept in the database file, while foreign_keys and synchronous are settings
  // of one connection. The latter two can therefore be checked only on the store's own connection,
  // not on a second one.
  EXPECT_EQ(store_query_value<std::string>(store->connection, "PRAGMA journal_mode").value(), "wal");
  EXPECT_EQ(store_query_value<std::int64_t>(store->connection, "PRAGMA foreign_keys").value(), 1);
  EXPECT_EQ(store_query_value<std::int64_t>(store->connection, "PRAGMA synchronous").value(), 2);  // FULL
  // The first nine names come from kBaseSchemaTables and the rest from later schema steps, so a
  // new store must have run the steps as well. The list is not exhaustive: probability_runs, which
  // a later test fills, is not in it.
  const std::string_view tables[] = {
      "notebooks",         "strokes",
      "sources",           "candidates",
      "mathematics",       "messages",
      "commands",          "drafts",
      "requests",          "draft_versions",
      "current_drafts",    "question_draft_versions",
      "current_questions", "math_input_origins",
      "notebook_actions",  "editing_heads",
      "math_results",      "paper_extents",
      "tutor_contexts",    "message_metadata",
  };
  for (std::string_view table : tables) {
    EXPECT_TRUE(store_query_value<bool>(store->connection,
                                        "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1)",
                                        {table})
                    .value())
        << table;
  }
  // None of these indexes is in kBaseSchemaTables, so finding them shows that the later steps ran.
  for (std::string_view index : {"requests_source", "requests_status", "draft_versions_book", "actions_book"}) {
    EXPECT_TRUE(store_query_value<bool>(store->connection,
                                        "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='index' AND name=?1)",
                                        {index})
                    .value())
        << index;
  }
}

TEST(OpenNotebookStore, ReopeningAStoreAtTheCurrentVersionChangesNoSchema) {
  TempFolder folder;
  // SQLite stores a null sql for the indexes it makes itself, such as those behind a TEXT primary
  // key. Without coalesce the joined text would be null, group_concat would skip the row, and a
  // change to such an index would go unseen.
  const std::string schema_sql = "SELECT group_concat(name || ':' || coalesce(sql,''), '|') FROM sqlite_master";
  std::string schema;
  {
    // The inner block closes the first store; while it was open, the second opening would be
    // refused with "already_running".
    auto first = open_notebook_store(folder.path().string());
    ASSERT_TRUE(first) << first.error().code;
    schema = store_query_value<std::string>(first->connection, schema_sql).value();
  }
  auto second = open_notebook_store(folder.path().string());
  ASSERT_TRUE(second) << second.error().code;
  EXPECT_EQ(user_version(*second), kNotebookStoreVersion);
  EXPECT_EQ(store_query_value<std::string>(second->connection, schema_sql).value(), schema);
  // The check reads the file through a memory map; the store's own reads
  // and writes must not.
  EXPECT_EQ(store_query_value<std::int64_t>(second->connection, "PRAGMA mmap_size").value(), 0);
}

TEST(OpenNotebookStore, MigratesOlderStoresAndRecoversTheirWorkInFlight) {
  // Both fixtures hold the same tables and differ only in their stamp, so the step from version 1
  // has to succeed on tables that already have their version-2 form.
  for (std::uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    TempFolder folder;
    write_older_store(folder, version);
    {
      // The store is closed before the plain connection reads, so the checks below see what was
      // committed to disk.
      auto store = open_notebook_store(folder.path().string());
      ASSERT_TRUE(store) << store.error().code << " " << store.error().message;
      EXPECT_EQ(user_version(*store), kNotebookStoreVersion);
    }
    RawDatabase db(folder);

    // First drafts: the older draft text, with its origin lost.
    for (const auto& [notebook, text] : {std::pair{"nb-a", "2x+1"}, std::pair{"nb-b", ""}}) {
      // The draft is reached through current_drafts, which also proves that the notebook's head
      // row points at an existing version.
      const DraftVersion draft =
          wire_parse_draft_version(db.text("SELECT d.data FROM draft_versions d JOIN current_drafts h ON "
                                           "h.draft_id=d.id WHERE h.notebook_id=?1",
                                           {notebook}))
              .value();
      // "nb-b" had no row in drafts, so its first version holds an empty text instead of being
      // left out.
      EXPECT_EQ(draft.text, text);
      EXPECT_EQ(draft.notebook_id, notebook);
      EXPECT_EQ(draft.parent_id, std::nullopt);
      EXPECT_EQ(draft.origin, InputOrigin{input_origin::LegacyUnattributed{}});
      // Each notebook gets one current question and an editing head with no action and an empty
      // redo list, since the older program recorded no editing steps to go back to.
      EXPECT_EQ(db.integer("SELECT COUNT(*) FROM current_questions WHERE notebook_id=?1", {notebook}), 1);
      EXPECT_EQ(db.integer("SELECT COUNT(*) FROM editing_heads WHERE notebook_id=?1 AND head_id IS NULL AND "
                           "redo='[]'",
                           {notebook}),
                1);
    }
    // Joining a REAL into text prints a decimal point, so "1000.0x900.0" also shows that the
    // extents are stored as real numbers.
    EXPECT_EQ(db.text("SELECT width || 'x' || height FROM paper_extents WHERE notebook_id='nb-a'"), "1000.0x900.0");
    // "nb-b" has no strokes to measure and receives the default extent of 300 by 280.
    EXPECT_EQ(db.text("SELECT width || 'x' || height FROM paper_extents WHERE notebook_id='nb-b'"), "300.0x280.0");

    // Origins of older mathematics: ink only when candidate and source are
    // the revision's own notebook's.
    const InputOrigin legacy{input_origin::LegacyUnattributed{}};
    const struct {
      const char* math_id;
      InputOrigin origin;
    } origins[] = {
        {"m-ink", InputOrigin{input_origin::Ink{"src-a", "cand-a", true}}},
        {"m-foreign-candidate", legacy},
        {"m-foreign-source", legacy},
        {"m-typed", legacy},
    };
    for (const auto& expected : origins) {
      // Origins are compared as parsed values, so the order of members in the stored JSON does not
      // matter.
      EXPECT_EQ(wire_read_input_origin_json(
                    db.text("SELECT data FROM math_input_origins WHERE math_id=?1", {expected.math_id}))
                    .value(),
                expected.origin)
          << expected.math_id;
    }

    // Work in flight when the older program stopped.
    const TutorMessage streaming =
        wire_parse_tutor_message(db.text("SELECT data FROM messages WHERE id='msg-streaming'")).value();
    // Recovery changes the status and adds a reason but keeps the text received so far, so the
    // student still sees the half answer.
    EXPECT_EQ(streaming.status, "interrupted");
    EXPECT_EQ(streaming.terminal_reason, "app_stopped");
    EXPECT_EQ(streaming.text, "Half an answer");
    // The whole stored text is compared, so even a rewrite with an added member would show.
    EXPECT_EQ(db.text("SELECT data FROM messages WHERE id='msg-complete'"), message_text("msg-complete", "complete"));
    EXPECT_EQ(db.text("SELECT status FROM requests WHERE id='req-1'"), "interrupted");
    EXPECT_EQ(db.text("SELECT status FROM requests WHERE id='req-0'"), "complete");
  }
}

TEST(OpenNotebookStore, RecoversPendingWorkOnEveryOpen) {
  TempFolder folder;
  // The opened store is a temporary and is closed at the end of this statement. It only creates
  // the current schema, so the later opening has no migration to run and recovery must happen
  // without one.
  ASSERT_TRUE(open_notebook_store(folder.path().string()));
  {
    RawDatabase db(folder);
    // "req-done" has a finished run but no row in requests, so the joined status list below has
    // two entries, not three.
    db.run(
        "INSERT INTO notebooks(id,title,revision,updated_at) VALUES('nb','Book',1,'2024-01-01T00:00:00Z');"
        "INSERT INTO requests VALUES('req-run','nb','probability',NULL,NULL,NULL,'pending',NULL);"
        "INSERT INTO requests VALUES('req-tutor','nb','tutor',NULL,NULL,NULL,'pending',NULL);"
        "INSERT INTO probability_runs VALUES('req-run','nb','req-run','{\"status\":\"pending\",\"trials\":5}');"
        "INSERT INTO probability_runs VALUES('req-done','nb','req-done','{\"status\":\"complete\"}');");
    db.insert("INSERT INTO messages VALUES('msg-pending','nb',NULL,'req-tutor',?1,1)",
              {message_text("msg-pending", "pending")});
  }
  {
    auto store = open_notebook_store(folder.path().string());
    ASSERT_TRUE(store) << store.error().code;
  }
  RawDatabase db(folder);
  // The exact text shows that "trials" survives and that the reason is added. A run record spells
  // the reason "appStopped", while the tutor message below reads "app_stopped".
  EXPECT_EQ(db.text("SELECT data FROM probability_runs WHERE id='req-run'"),
            R"({"status":"interrupted","terminalReason":"appStopped","trials":5})");
  EXPECT_EQ(db.text("SELECT data FROM probability_runs WHERE id='req-done'"), R"({"status":"complete"})");
  // Both kinds of request are covered: the one behind the probability run and the one behind the
  // tutor message.
  EXPECT_EQ(db.text("SELECT group_concat(status) FROM requests"), "interrupted,interrupted");
  const TutorMessage pending =
      wire_parse_tutor_message(db.text("SELECT data FROM messages WHERE id='msg-pending'")).value();
  EXPECT_EQ(pending.status, "interrupted");
  EXPECT_EQ(pending.terminal_reason, "app_stopped");
}

TEST(OpenNotebookStore, RefusesAStoreWrittenByANewerProgramWithoutWritingToIt) {
  TempFolder folder;
  {
    RawDatabase db(folder);
    // The stamp is 19 + 1 = 20 and no base table exists. The version must therefore be judged
    // before the required tables, or the answer would be "storage_corrupt" instead of
    // "newer_schema".
    db.run("CREATE TABLE future(x); PRAGMA user_version=" + std::to_string(kNotebookStoreVersion + 1) + ";");
  }
  const std::string path = folder.file(kNotebookDatabaseFileName);
  // Read after the block above has closed its connection, so the bytes are settled before opening
  // is tried.
  const std::string before = file_bytes(path);
  expect_error(open_notebook_store(folder.path().string()), "newer_schema",
               "This notebook store requires a newer Kelvra version.");
  // Switching a database to write-ahead logging alters its header, so equal bytes and no "-wal"
  // file show that the refusal came before the journal mode was set.
  EXPECT_EQ(file_bytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  // The failed open released the lock: a second try meets the same refusal.
  expect_error(open_notebook_store(folder.path().string()), "newer_schema",
               "This notebook store requires a newer Kelvra version.");
}

TEST(OpenNotebookStore, ASecondOpenOfTheSameFolderIsRefusedUntilTheFirstIsDropped) {
  TempFolder folder;
  // The optional lets the test destroy the first store at a chosen point, which no plain local
  // variable allows.
  std::optional<Result<NotebookStore>> first(open_notebook_store(folder.path().string()));
  ASSERT_TRUE(*first) << (*first).error().code;
  expect_error(open_notebook_store(folder.path().string()), "already_running",
               "Kelvra is already using this notebook store.");
  // The refused second opening must not disturb the first store's lock or connection. The row
  // written here is counted after the reopening.
  EXPECT_TRUE(store_execute((*first)->connection,
                            "INSERT INTO notebooks(id,title,revision,updated_at) VALUES('nb','Book',1,'now')"))
      << "the first store keeps working";

  // Destroying the store closes the connection and then releases the lock, so the next opening
  // must succeed.
  first.reset();
  auto again = open_notebook_store(folder.path().string());
  ASSERT_TRUE(again) << again.error().code;
  EXPECT_EQ(store_query_value<std::int64_t>(again->connection, "SELECT COUNT(*) FROM notebooks").value(), 1);
}

TEST(OpenNotebookStore, RefusesFilesItCannotTrust) {
  const struct {
    const char* name;
    // A plain function pointer is enough because none of the lambdas captures anything.
    void (*prepare)(const TempFolder&);
    const char* store_folder;  // inside the temporary folder; empty for the folder itself
    const char* code;
    const char* message;
  } cases[] = {
      {"not a database",
       [](const TempFolder& folder) {
         // The stream is a temporary, so the 4096 bytes are written out and the file closed before
         // opening begins. They do not start with SQLite's file header.
         std::ofstream(folder.file(kNotebookDatabaseFileName)) << std::string(4096, 'k');
       },
       "", "storage_corrupt", "The notebook database is corrupt or unreadable."},
      {"a base table missing",
       [](const TempFolder& folder) {
         RawDatabase db(folder);
         db.run(kBaseSchemaTables);
         // Version 5 is older than the current one, so the refusal has to come from the dropped
         // table and not from the stamp.
         db.run("DROP TABLE drafts; PRAGMA user_version=5;");
       },
       "", "storage_corrupt", "The notebook database is missing required records."},
      {"a damaged page",
       [](const TempFolder& folder) {
         // The page number is taken out of the inner block, whose end closes the connection, so
         // that SQLite is finished with the file before its bytes are overwritten.
         std::int64_t root = 0;
         {
           RawDatabase db(folder);
           db.run(kBaseSchemaTables);
           // Each row holds 400 hex characters, so 2000 rows take about 800,000 bytes and fill
           // many pages. The table's root is then an interior page, whose header is 12 bytes long.
           db.run("PRAGMA user_version=5; CREATE TABLE filler(t TEXT);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                  "INSERT INTO filler SELECT hex(randomblob(200)) FROM n;");
           root = db.integer("SELECT rootpage FROM sqlite_master WHERE name='filler'");
         }
         // The cell pointers of the filler table's root now point past the
         // end of its page.
         std::fstream file(folder.file(kNotebookDatabaseFileName), std::ios::in | std::ios::out | std::ios::binary);
         // Pages count from 1, and this arithmetic relies on a page size of 4096. A root at page
         // 20 gives 19 * 4096 + 12 = 77836, just past the page header. The 64 bytes written there
         // turn 32 two-byte pointers into 0x7f7f, or 32639, far beyond 4096.
         file.seekp((root - 1) * 4096 + 12);
         file << std::string(64, '\x7f');
       },
       "", "storage_corrupt", "The notebook database is corrupt or unreadable."},
      {"the folder is a file", [](const TempFolder& folder) { std::ofstream(folder.file("store")) << "x"; }, "store",
       "storage_unwritable", "The application data directory is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder, so a file damaged by one cannot influence the next.
    TempFolder folder;
    c.prepare(folder);
    expect_error(open_notebook_store((folder.path() / c.store_folder).string()), c.code, c.message);
  }
}

TEST(OpenNotebookStore, AnUnreadableMathematicsRecordLeavesTheStoreAtVersionTwo) {
  TempFolder folder;
  {
    RawDatabase db(folder);
    db.run(kBaseSchemaTables);
    // The mathematics record stops in the middle of its JSON, so the migration fails only when it
    // comes to read that record, not when the file is checked.
    db.run(
        "INSERT INTO notebooks VALUES('nb','Book',1,NULL,NULL,'now');"
        "INSERT INTO mathematics VALUES('m','nb','{\"id\":',1);"
        "PRAGMA user_version=2;");
  }
  // The second attempt shows that the first left neither a held lock nor a half-migrated store: it
  // has to meet the same error.
  for (int attempt = 0; attempt < 2; ++attempt) {
    expect_error(open_notebook_store(folder.path().string()), "storage_corrupt",
                 "A saved notebook record is unreadable.");
  }
  RawDatabase db(folder);
  // The stamp is still 2 and the new tables are gone, so the tables made before the unreadable
  // record was met were rolled back along with the rest.
  EXPECT_EQ(db.integer("PRAGMA user_version"), 2);
  EXPECT_FALSE(db.has_table("draft_versions"));
  EXPECT_TRUE(db.has_table("notebooks"));
}

TEST(MigrateEditingTables, RefusesToRunInsideAnotherTransactionAndLeavesItOpen) {
  TempFolder folder;
  RawDatabase db(folder);
  db.run(kBaseSchemaTables);
  // A second connection to the same file: this one runs the migration, while "db" stays outside
  // and sees only what is committed.
  StoreConnection connection = store_open_connection(folder.file(kNotebookDatabaseFileName)).value();
  // SQLite refuses a BEGIN inside an open transaction, which is the failure wanted here. The draft
  // names a notebook that does not exist, so the COMMIT below passes only while this connection
  // does not enforce foreign keys.
  ASSERT_TRUE(store_execute_batch(connection, "BEGIN; INSERT INTO drafts VALUES('nb','x');"));
  const auto outcome = migrate_editing_tables(connection);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().code, "storage_error");
  // A migration that could not begin its own transaction must not roll back the one it found,
  // because that one belongs to the caller.
  EXPECT_TRUE(store_in_transaction(connection));
  ASSERT_TRUE(store_execute_batch(connection, "COMMIT;"));
  // Counted through the other connection, so the draft must really have been committed by the
  // outer transaction.
  EXPECT_EQ(db.integer("SELECT COUNT(*) FROM drafts"), 1);
  EXPECT_FALSE(db.has_table("draft_versions"));
}

TEST(DraftMigrationError, OnlyInvalidDataBecomesAnUnreadableRecord) {
  EXPECT_TRUE(draft_migration_error({}));
  EXPECT_EQ(draft_migration_error(std::unexpected(invalid_data_error())).error(),
            new_app_error("storage_corrupt", "A saved notebook record is unreadable."));
  // Any error other than invalid data keeps its code: a database that is merely locked must not be
  // reported as corrupt.
  const AppError locked = new_app_error("storage_locked", "Another operation is using the notebook database.");
  EXPECT_EQ(draft_migration_error(std::unexpected(locked)).error(), locked);
}

}  // namespace
}  // namespace kelvra::app::notebook_store_test
