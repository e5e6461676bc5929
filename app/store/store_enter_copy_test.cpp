/*
 * Checks how notebooks from a copy enter a live store and how a copy's database is vetted
 * beforehand. The first tests use small hand-made schemas: the copy is attached, the notebooks the
 * live store lacks are added, and either all of them enter or nothing changes, with the connection
 * left free of traces both ways. The later tests use real stores, where a copy is first prepared,
 * which refuses or migrates it, and then entered. Row counts by table, taken before and after, are
 * the common measure of what changed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/notebook_store.h"
#include "app/store/store_copy.h"
#include "app/testing/must.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::store_enter_copy_test {
namespace {

namespace fs = std::filesystem;
using testing::must;
using testing::TempFolder;

using TableCounts = std::map<std::string, std::int64_t>;

// Keyed by table name, so one comparison covers a whole store: a table found on only one side
// makes two results differ just as a different row count does.
TableCounts table_counts(StoreConnection& connection) { return testing::table_row_counts(connection); }

std::vector<std::string> attached_schemas(StoreConnection& connection) {
  auto query = must(store_prepare(connection, "SELECT name FROM pragma_database_list ORDER BY name"));
  return must(store_query_column<std::string>(query));
}

// What a failed or empty entering must leave: no transaction, nothing
// attached, no entering ids kept.
void expect_connection_clean(StoreConnection& connection) {
  EXPECT_FALSE(store_in_transaction(connection));
  const auto schemas = attached_schemas(connection);
  // Only the name copy is looked for, since main is there anyway and temp may be, once a temporary
  // table was made.
  EXPECT_EQ(std::count(schemas.begin(), schemas.end(), "copy"), 0);
  // The temporary table need not exist, for instance if the entering stopped before making it. The
  // query then fails and there is nothing to check; a table that does exist must be empty.
  auto kept = store_query_value<std::int64_t>(connection, "SELECT COUNT(*) FROM temp.copy_entering");
  if (kept) {
    EXPECT_EQ(*kept, 0);
  }
}

// Two hand-made schemas that differ the ways a store and a copy from
// another version can: a column only in each, a table only in each (the
// copy's named to break out of a quoted name), a child of a child of
// notebooks (quoted name), two tables that refer to each other, and the
// tables the store keeps for itself.
constexpr std::string_view kSharedTables = R"sql(
CREATE TABLE versions(id TEXT PRIMARY KEY, page TEXT NOT NULL REFERENCES pages(id));
CREATE TABLE "marks ""m"""(id TEXT PRIMARY KEY, version TEXT NOT NULL REFERENCES versions(id));
CREATE TABLE ping(id TEXT PRIMARY KEY, pong TEXT REFERENCES pong(id), page TEXT REFERENCES pages(id));
CREATE TABLE pong(id TEXT PRIMARY KEY, ping TEXT REFERENCES ping(id));
CREATE TABLE reading_links(a TEXT);
CREATE TABLE account_values(a TEXT);
)sql";

// The column note and the table live_only exist only on this side. Only here does pages declare
// its key to notebooks, so the copy's own schema does not say that a page belongs to a notebook.
constexpr std::string_view kLiveTables = R"sql(
CREATE TABLE notebooks(id TEXT PRIMARY KEY, title TEXT NOT NULL);
CREATE TABLE pages(id TEXT PRIMARY KEY, notebook_id TEXT NOT NULL REFERENCES notebooks(id),
  note TEXT NOT NULL DEFAULT 'live default');
CREATE TABLE live_only(id TEXT PRIMARY KEY, notebook_id TEXT);
)sql";

// The column copy_only has no place in the live store. In the last table's name the doubled quote
// stands for one quote character; put into a statement without doubling it again, that quote would
// end the name and the DROP after it would run.
constexpr std::string_view kCopyTables = R"sql(
CREATE TABLE notebooks(id TEXT PRIMARY KEY, title TEXT NOT NULL);
CREATE TABLE pages(id TEXT PRIMARY KEY, notebook_id TEXT NOT NULL, copy_only TEXT);
CREATE TABLE "x""; DROP TABLE notebooks; --"(id TEXT, notebook_id TEXT);
)sql";

// Rows of notebook `id` in every shared table; `p` prefixes row ids.
std::string notebook_rows(const std::string& id, const std::string& title, const std::string& p) {
  // Parents come before children, because the live connection checks foreign keys row by row. With
  // id B and prefix b- this gives b-page, then b-version on that page, then b-mark on that
  // version. The ping row gets a NULL pong, as the pong row is written after it and refers back to
  // it. The arguments are pasted in unescaped and so must hold no quote.
  return "INSERT INTO notebooks(id,title) VALUES('" + id + "','" + title + "');" +
         "INSERT INTO pages(id,notebook_id) VALUES('" + p + "page','" + id + "');" +
         "INSERT INTO versions VALUES('" + p + "version','" + p + "page');" +
         "INSERT INTO \"marks \"\"m\"\"\" VALUES('" + p + "mark','" + p + "version');" +
         "INSERT INTO ping VALUES('" + p + "ping',NULL,'" + p + "page');" +
         "INSERT INTO pong VALUES('" + p + "pong','" + p + "ping');";
}

// Notebook A is in both stores, with another title and other row ids in the copy, while B and C
// are only in the copy. A test can therefore tell from an id or a title which store a row came
// from.
class EnterCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    live = must(store_open_connection(folder.file("live.sqlite3")));
    // SQLite checks foreign keys only on a connection that has turned them on; without this the
    // live store would accept rows whose parent is missing.
    must(store_execute_batch(live, "PRAGMA foreign_keys=ON;"));
    must(store_execute_batch(live, std::string(kLiveTables) + std::string(kSharedTables) +
                                       notebook_rows("A", "Live A", "a-")));
    // This connection closes when SetUp ends, so the tests attach a file that nobody else holds
    // open.
    auto copy = must(store_open_connection(copy_path));
    // Three rows are there to be left out: an extra page of notebook A, a row in the oddly named
    // table, and a row in reading_links that names B although B itself enters.
    must(store_execute_batch(copy, std::string(kCopyTables) + std::string(kSharedTables) +
                                       notebook_rows("A", "Copy A", "ca-") + notebook_rows("B", "Copy B", "b-") +
                                       notebook_rows("C", "Copy C", "c-") +
                                       "INSERT INTO pages(id,notebook_id,copy_only) VALUES('a-extra','A','x');"
                                       "INSERT INTO \"x\"\"; DROP TABLE notebooks; --\" VALUES('h','B');"
                                       "INSERT INTO reading_links VALUES('B');"));
  }

  // Reads one text column from the live store. The results are compared as ordered lists, so the
  // queries passed in carry an ORDER BY.
  std::vector<std::string> column(const std::string& sql) {
    auto query = must(store_prepare(live, sql));
    return must(store_query_column<std::string>(query));
  }

  // Declared first because copy_path is made from it and members are initialized in order. They
  // are destroyed in reverse, so the live connection goes before the folder does.
  TempFolder folder;
  std::string copy_path = folder.file("copy.sqlite3");
  // Only a starting value: SetUp replaces it with a connection to a file.
  StoreConnection live = must(store_open_memory_connection());
};

TEST_F(EnterCopyTest, OnlyTheMissingNotebooksEnterWithEveryRowTheirTablesShare) {
  // The plan's first list holds the notebooks that would enter, the second those already in both
  // stores. The entering after it must answer the same first list.
  EXPECT_EQ(must(store_plan_copy_notebooks(live, copy_path)), (CopyNotebookPlan{{"B", "C"}, {"A"}}));
  EXPECT_EQ(must(store_enter_copy(live, copy_path)), (std::vector<std::string>{"B", "C"}));
  expect_connection_clean(live);

  // A keeps the live rows although the copy's differ.
  EXPECT_EQ(column("SELECT id||':'||title FROM notebooks ORDER BY id"),
            (std::vector<std::string>{"A:Live A", "B:Copy B", "C:Copy C"}));
  // A live column the copy lacks takes its default; the copy's own column
  // and A's extra copy page stay out.
  EXPECT_EQ(column("SELECT id||':'||note FROM pages ORDER BY id"),
            (std::vector<std::string>{"a-page:live default", "b-page:live default", "c-page:live default"}));
  // Child of a child, and the two tables that refer to each other.
  EXPECT_EQ(column("SELECT id FROM \"marks \"\"m\"\"\" ORDER BY id"),
            (std::vector<std::string>{"a-mark", "b-mark", "c-mark"}));
  // ORDER BY 1 sorts the combined rows by their single column, so ping and pong rows can be
  // checked in one list.
  EXPECT_EQ(column("SELECT id FROM ping UNION ALL SELECT id FROM pong ORDER BY 1"),
            (std::vector<std::string>{"a-ping", "a-pong", "b-ping", "b-pong", "c-ping", "c-pong"}));
  // The store's own tables and the copy's own table stay out; the live-only
  // table is passed over.
  const TableCounts counts = table_counts(live);
  // The copy has one row in this table and it names B, so a zero shows that the table as a whole
  // is passed over.
  EXPECT_EQ(counts.at("reading_links"), 0);
  EXPECT_EQ(counts.at("live_only"), 0);
  EXPECT_FALSE(counts.contains("x\"; DROP TABLE notebooks; --"));
  // The check lists each row whose parent is missing, so an empty answer means that the entered
  // rows refer only to rows that are there.
  EXPECT_TRUE(column("SELECT \"table\" FROM pragma_foreign_key_check").empty());

  // Everything is in now: a second entering attaches nothing.
  EXPECT_EQ(must(store_enter_copy(live, copy_path)), std::vector<std::string>());
  expect_connection_clean(live);
  EXPECT_EQ(table_counts(live), counts);
}

TEST_F(EnterCopyTest, TheLiveConnectionDistrustsSchemasOnceACopyWasAttached) {
  must(store_enter_copy(live, copy_path));
  // The setting must read 0 exactly when store_can_untrust_schema answers true, so the test holds
  // for either answer.
  EXPECT_EQ(must(store_query_value<std::int64_t>(live, "PRAGMA trusted_schema")) == 0, store_can_untrust_schema());
  // With writable_schema on, SQLite would normally allow sqlite_master to be updated; that it
  // still fails is what its defensive mode brings about. Setting sql to itself would alter nothing
  // even if the update went through.
  must(store_execute_batch(live, "PRAGMA writable_schema=ON;"));
  EXPECT_FALSE(store_execute(live, "UPDATE sqlite_master SET sql=sql").has_value());
}

TEST_F(EnterCopyTest, AFailedEnteringChangesNothing) {
  struct Case {
    std::string name;
    std::string live_change;  // run on the live store first
    std::string copy_change;  // run on the copy first
    // Empty in every case but the one in which the caller's own step fails.
    CopyBeforeCommit before_commit;
    // Empty when the code is not checked, as in the two cases where a row's key is at fault.
    std::string code;
    std::string message;  // empty: SQLite's
  };
  // Must outlive the cases, because the lambda below captures it by reference.
  const AppError refused = new_app_error("copy_error", "not recorded");
  // The orphan tables refer to each other but lead to no notebook, and the message names the first
  // of them. In the collision case c-version is renamed a-version, an id the live store already
  // has. In the deferred case b-ping points at ca-pong, a row of notebook A; A does not enter, so
  // its parent never arrives. The view is refused although it only reads, and the live changes are
  // refused before the copy's contents matter.
  const std::vector<Case> cases = {
      {"two live tables that only refer to each other",
       "CREATE TABLE orphan_a(id TEXT PRIMARY KEY, b TEXT REFERENCES orphan_b(id));"
       "CREATE TABLE orphan_b(id TEXT PRIMARY KEY, a TEXT REFERENCES orphan_a(id));",
       "", {}, "copy_error", "The table orphan_a belongs to no page and is not named as the store's own."},
      {"a live table no notebook reaches", "CREATE TABLE settings(k TEXT PRIMARY KEY);", "", {}, "copy_error",
       "The table settings belongs to no page and is not named as the store's own."},
      {"a live key that names no parent column", "CREATE TABLE tags(id TEXT, book TEXT REFERENCES notebooks);", "",
       {}, "storage_error", "The notebook storage operation could not be completed."},
      {"a row that collides with a live one", "", "UPDATE versions SET id='a-version' WHERE id='c-version';", {},
       "", ""},
      {"a deferred key broken at commit", "", "UPDATE ping SET pong='ca-pong' WHERE id='b-ping';", {}, "",
       ""},
      {"the caller's record before commit fails", "", "",
       [&](const std::vector<std::string>& entering) -> Result<void> {
         // The step is handed the ids about to enter while they can still be taken back, and the
         // error it returns must reach the caller with code and message unchanged.
         EXPECT_EQ(entering, (std::vector<std::string>{"B", "C"}));
         return std::unexpected(refused);
       },
       "copy_error", "not recorded"},
      {"a copy holding a view", "", "CREATE VIEW v AS SELECT id FROM notebooks;", {}, "copy_error",
       std::string(kCopyDatabaseRefused)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case changes its own copy file and its own live database, so no change carries over
    // into the next case.
    TempFolder case_folder;
    const std::string case_copy = case_folder.file("copy.sqlite3");
    fs::copy_file(copy_path, case_copy);
    {
      auto copy = must(store_open_connection(case_copy));
      must(store_execute_batch(copy, c.copy_change));
    }
    // Serializing gives the database as bytes, and opening those bytes makes an independent
    // duplicate in memory.
    auto case_live = must(store_open_memory_connection(must(store_serialize(live))));
    // Foreign key checking belongs to the connection and is not stored in the database, so the
    // duplicate has to turn it on again.
    must(store_execute_batch(case_live, "PRAGMA foreign_keys=ON;" + c.live_change));
    // Counted after the live change, so that the tables it adds are not taken for something the
    // entering did.
    const TableCounts before = table_counts(case_live);

    auto entered = store_enter_copy(case_live, case_copy, c.before_commit);
    ASSERT_FALSE(entered.has_value());
    if (!c.code.empty()) {
      EXPECT_EQ(entered.error().code, c.code);
    }
    if (!c.message.empty()) {
      EXPECT_EQ(entered.error().message, c.message);
    }
    expect_connection_clean(case_live);
    EXPECT_EQ(table_counts(case_live), before);
  }
}

TEST(EnterCopyRealStoreTest, EveryTableOfTheStoreEntersFromACopyOfTheSameVersion) {
  TempFolder live_folder;
  TempFolder copy_folder;
  std::string shared_id;
  {
    auto live = testing::open_test_store(live_folder);
    shared_id = testing::add_test_notebook(live, "Live title");
    testing::add_test_page(live.connection, shared_id);
  }
  // Taken once the block above has closed the store. From here on both stores share one notebook
  // with the same id.
  fs::copy_file(live_folder.file(kNotebookDatabaseFileName), copy_folder.file(kNotebookDatabaseFileName));
  std::vector<std::string> entering;
  TableCounts copy_counts;
  {
    auto copy = testing::open_test_store(copy_folder);
    // Gives the shared notebook another title, so that the last check can tell whose row was kept.
    must(store_execute(copy.connection, "UPDATE notebooks SET title='Copy title'"));
    // Each new notebook gets a page and an extraction attempt, so that child tables have rows to
    // bring along and not only notebooks.
    for (int i = 0; i < 3; ++i) {
      entering.push_back(testing::add_test_notebook(copy, "Copy " + std::to_string(i)));
      const auto page = testing::add_test_page(copy.connection, entering.back());
      testing::add_test_extraction_attempt(copy.connection, entering.back(), page.version.id, "complete");
    }
    copy_counts = table_counts(copy.connection);
  }
  // The entering answers its ids sorted, while this list was filled in order of creation.
  std::sort(entering.begin(), entering.end());
  must(store_prepare_copy_database(copy_folder.path().string()));

  auto live = testing::open_test_store(live_folder);
  EXPECT_EQ(must(store_enter_copy(live.connection, copy_folder.file(kNotebookDatabaseFileName))), entering);
  // The live store began as the copy's starting point, so the counts must now be equal. A table
  // whose rows were left behind would show a smaller number here.
  EXPECT_EQ(table_counts(live.connection), copy_counts);
  EXPECT_EQ(must(store_query_value<std::string>(live.connection, "SELECT title FROM notebooks WHERE id=?1",
                                                {shared_id})),
            "Live title");
}

// The extracted copy's database before anything of it runs: each hostile
// one is refused and nothing in it is written.
TEST(PrepareCopyDatabaseTest, OnlyAStoreOfTablesAndIndexesOfThisVersionOrOlderIsTaken) {
  TempFolder pristine;
  {
    auto store = testing::open_test_store(pristine);
    const std::string id = testing::add_test_notebook(store);
    // The pending request tells later whether the store was migrated and recovered: that turns its
    // status to interrupted, while an untouched database still says pending.
    must(store_execute(store.connection,
                       "INSERT INTO requests(id,notebook_id,kind,status) VALUES('r1',?1,'tutor','pending')", {id}));
  }
  // Newer is a refusal too, but one with a code of its own.
  enum class Outcome { Taken, Refused, Newer };
  struct Case {
    std::string name;
    std::string change;  // run on the database, or its bytes when `raw`
    bool raw;
    Outcome outcome;
  };
  // The trigger would fire on an update of requests, which is what recovery does to the pending
  // row, so a row in marker would show that the copy's own code had run. The newer store differs
  // from the good one only in its user_version, set one above the current.
  const std::vector<Case> cases = {
      {"a store of this version", "", false, Outcome::Taken},
      {"a trigger that writes a marker table",
       "CREATE TABLE marker(x); CREATE TRIGGER mark AFTER UPDATE ON requests BEGIN INSERT INTO marker VALUES(1); END;",
       false, Outcome::Refused},
      {"a view", "CREATE VIEW seen AS SELECT id FROM notebooks;", false, Outcome::Refused},
      {"a virtual table", "CREATE VIRTUAL TABLE found USING fts5(x);", false, Outcome::Refused},
      {"not SQLite", "These bytes are no database at all, only words in a row.", true, Outcome::Refused},
      {"a newer store", "PRAGMA user_version=" + std::to_string(kNotebookStoreVersion + 1) + ";", false,
       Outcome::Newer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder work;
    const std::string path = work.file(kNotebookDatabaseFileName);
    if (c.raw) {
      // Binary mode keeps the bytes as given. They become the whole file, and no store is copied
      // here first.
      FILE* file = std::fopen(path.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      std::fwrite(c.change.data(), 1, c.change.size(), file);
      std::fclose(file);
    } else {
      fs::copy_file(pristine.file(kNotebookDatabaseFileName), path);
      // Closes at the end of this branch, before the database is prepared.
      auto connection = must(store_open_connection(path));
      must(store_execute_batch(connection, c.change));
    }
    auto prepared = store_prepare_copy_database(work.path().string());
    if (c.outcome == Outcome::Taken) {
      ASSERT_TRUE(prepared.has_value()) << prepared.error().message;
    } else {
      ASSERT_FALSE(prepared.has_value());
      // Comparing the two truth values checks both directions: a newer store must answer
      // newer_schema and any other refusal must not.
      EXPECT_EQ(prepared.error().code == "newer_schema", c.outcome == Outcome::Newer) << prepared.error().code;
    }
    // These bytes are no database, so there is nothing to query in them.
    if (c.raw) continue;
    auto connection = must(store_open_connection_with_flags(path, kStoreOpenReadOnlyFlags));
    // Only a taken store is migrated, and so recovered.
    EXPECT_EQ(must(store_query_value<std::string>(connection, "SELECT status FROM requests WHERE id='r1'")),
              c.outcome == Outcome::Taken ? "interrupted" : "pending");
    // Only the trigger case creates this table. Elsewhere the query fails and the check is passed
    // over.
    auto marked = store_query_value<std::int64_t>(connection, "SELECT COUNT(*) FROM marker");
    if (marked) {
      EXPECT_EQ(*marked, 0);
    }
  }
}

TEST(PrepareCopyDatabaseTest, AnOlderStoreIsMigratedWhileDistrustedAndThenEnters) {
  TempFolder work;
  const std::string path = work.file(kNotebookDatabaseFileName);
  {
    auto old = must(store_open_connection(path));
    // The base tables together with user_version 2 make an older store. The INSERT names no
    // columns, so its six values must follow the column order of the base schema.
    must(store_execute_batch(old, std::string(kBaseSchemaTables) +
                                      "INSERT INTO notebooks VALUES('old-nb','Old book',1,NULL,NULL,'now');"
                                      "PRAGMA user_version=2;"));
  }
  must(store_prepare_copy_database(work.path().string()));
  {
    auto migrated = must(store_open_connection_with_flags(path, kStoreOpenReadOnlyFlags));
    // Preparing has rewritten the file itself, so a new connection finds the current version in
    // it.
    EXPECT_EQ(must(store_read_user_version(migrated)), kNotebookStoreVersion);
  }
  TempFolder live_folder;
  auto live = testing::open_test_store(live_folder);
  // The live store is new and holds no notebook, so the migrated one is all that enters and the
  // query after this needs no WHERE.
  EXPECT_EQ(must(store_enter_copy(live.connection, path)), std::vector<std::string>{"old-nb"});
  EXPECT_EQ(must(store_query_value<std::string>(live.connection, "SELECT title FROM notebooks")), "Old book");
}

}  // namespace
}  // namespace kelvra::app::store_enter_copy_test
