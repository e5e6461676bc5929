/*
 * Checks notebook deletion against real SQLite databases, in two settings. A small in-memory
 * schema with notebooks A and B pins down the exact plan, the refusals, the error codes and the
 * handling of secure_delete. The migrated store behind TestNotebook then shows that the same code,
 * with no list of tables, clears a full schema and leaves no trace of the title in the database
 * file. Tests that delete or get refused compare what is stored with an expected state or a
 * snapshot taken before. Each test, and each looped case, builds its own database, but the plans
 * kept by schema text are shared by the whole process.
 */
#include "app/store/forget_notebook.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/notebook_state.h"
#include "app/testing/must.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "app/testing/temp_folder.h"
#include "core/json/codec_value.h"

namespace kelvra::app::forget_notebook_test {
namespace {

using nlohmann::json;
using testing::add_test_extraction_attempt;
using testing::add_test_notebook;
using testing::add_test_page;
using testing::must;
using testing::TestNotebook;

// A schema of its own: a table keyed to notebooks through a column of
// another name, tables reached through it one and two foreign keys away
// (one of them named with a double quote), a table whose first foreign key
// names no parent column, and two tables no chain leads to.
constexpr std::string_view kFixtureSchema = R"sql(
PRAGMA foreign_keys=ON;
CREATE TABLE notebooks(id TEXT PRIMARY KEY,title TEXT NOT NULL,revision INTEGER NOT NULL,current_math_id TEXT,
  updated_at TEXT NOT NULL,notation TEXT NOT NULL);
CREATE TABLE page_extraction_jobs(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id),
  status TEXT NOT NULL);
CREATE TABLE owned(key TEXT PRIMARY KEY,book TEXT NOT NULL REFERENCES notebooks(id));
CREATE TABLE "say ""hi"""(id TEXT PRIMARY KEY,owner TEXT NOT NULL REFERENCES owned(key));
CREATE TABLE leaf(id TEXT PRIMARY KEY,up TEXT NOT NULL REFERENCES "say ""hi"""(id));
CREATE TABLE loose(a TEXT REFERENCES owned,b TEXT REFERENCES owned(key));
CREATE TABLE elsewhere(id TEXT PRIMARY KEY);
CREATE TABLE stray(id TEXT PRIMARY KEY,ref TEXT REFERENCES elsewhere(id));
INSERT INTO elsewhere VALUES('e1');
INSERT INTO stray VALUES('s1','e1');
)sql";

// The name as sqlite_master stores it, with single inner quotes. A plan step's table field holds
// this form, while the SQL conditions hold the quoted form with the inner quotes doubled.
constexpr std::string_view kQuotedTable = "say \"hi\"";

// A row in every table for the notebook `id`.
void add_fixture_notebook(StoreConnection& connection, const std::string& id) {
  // Parents come before children, because each insert runs on its own and its foreign keys must
  // already be met. For id A the chain is A, then A-owned, then A-said, then A-leaf. The rows of
  // loose point at A-owned through both columns.
  const std::vector<std::string_view> inserts = {
      "INSERT INTO notebooks VALUES(?1,'Book',1,NULL,'2024-05-01T10:00:00.000Z','pt')",
      "INSERT INTO page_extraction_jobs VALUES(?1||'-job',?1,'complete')",
      "INSERT INTO owned VALUES(?1||'-owned',?1)",
      "INSERT INTO \"say \"\"hi\"\"\" VALUES(?1||'-said',?1||'-owned')",
      "INSERT INTO leaf VALUES(?1||'-leaf',?1||'-said')",
      "INSERT INTO loose VALUES(?1||'-owned',?1||'-owned')",
  };
  for (auto sql : inserts) must(store_execute(connection, sql, {id}).has_value());
}

// Two notebooks with the same shape of rows, so a deletion that reaches too far shows up as a
// missing B row and one that stops short as a leftover A row.
struct Fixture {
  Fixture() : connection(store_open_memory_connection().value()) {
    must(store_execute_batch(connection, kFixtureSchema).has_value());
    add_fixture_notebook(connection, "A");
    add_fixture_notebook(connection, "B");
  }

  // Column 0 of every row of every table, in order, to see what is left.
  std::map<std::string, std::vector<std::string>> contents() {
    std::map<std::string, std::vector<std::string>> out;
    // A table added to the fixture schema must be listed here too, or changes to it go unseen.
    // Tables that a single test creates, such as seen or later, are not part of the comparison.
    const std::vector<std::string_view> tables = {"notebooks", "page_extraction_jobs", "owned", kQuotedTable,
                                                  "leaf",      "loose",                "elsewhere", "stray"};
    for (auto table : tables) {
      std::string quoted = "\"";
      // Doubling each inner quote turns say "hi" into "say ""hi""". This is spelled out without
      // sql_quote_identifier, which the plan relies on, so an error in that helper would not also
      // bend this reading.
      for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      quoted += "\"";
      auto query = store_prepare(connection, "SELECT * FROM " + quoted + " ORDER BY 1").value();
      out[std::string(table)] = store_query_column<std::string>(query).value();
    }
    return out;
  }

  // Answers 0 for off, 1 for on and 2 for FAST.
  std::int64_t secure_delete() { return store_query_value<std::int64_t>(connection, "PRAGMA secure_delete").value(); }

  StoreConnection connection;
};

void expect_error(const AppError& error, std::string_view code, std::string_view message) {
  EXPECT_EQ(error.code, code);
  EXPECT_EQ(error.message, message);
}

TEST(ForgetNotebookTest, PlanReachesTablesThroughTheSchema) {
  Fixture fixture;
  // Each condition wraps the one of the table it is found through, so the strings are built up the
  // same way: owned is matched directly, said selects through owned, and leaf selects through
  // said.
  const std::string owned = R"("book"=?1)";
  const std::string said = R"("owner" IN (SELECT "key" FROM "owned" WHERE )" + owned + ")";
  // The order follows from the passes. Only page_extraction_jobs has a notebook_id column, so it
  // starts the plan. Pass one puts owned in front. Pass two resolves loose and then the quoted
  // table, each inserted at the front, so the later one ends up first. Pass three puts leaf before
  // them all. Pass four resolves nothing and ends the loop, leaving out elsewhere and stray.
  const std::vector<NotebookDeletionStep> expected = {
      {"leaf", R"("up" IN (SELECT "id" FROM "say ""hi""" WHERE )" + said + ")"},
      {std::string(kQuotedTable), said},
      // The foreign key without a parent column leads nowhere; the other one does.
      {"loose", R"("b" IN (SELECT "key" FROM "owned" WHERE )" + owned + ")"},
      {"owned", owned},
      {"page_extraction_jobs", "notebook_id=?1"},
  };
  // Compares table names, condition text and order exactly, so a change in quoting or spacing of
  // the generated SQL fails here even if it selects the same rows.
  EXPECT_EQ(store_plan_notebook_deletion(fixture.connection).value(), expected);
}

// The plan of a schema is worked out once; a table made after a deletion
// is still cleared by the next one, and one dropped is no longer looked for.
TEST(ForgetNotebookTest, EachDeletionFollowsTheSchemaAsItStandsThen) {
  Fixture fixture;
  add_fixture_notebook(fixture.connection, "C");
  must(store_forget_notebook(fixture.connection, read_delete_page_arguments({{"notebookId", "A"}})).has_value());
  // The new table changes the schema text that plans are kept under, so the plan used for A no
  // longer matches. With that old plan the row l-B would stay behind and still refer to notebook
  // B.
  must(store_execute_batch(fixture.connection,
                           "CREATE TABLE later(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES notebooks(id));"
                           "INSERT INTO later VALUES('l-B','B'),('l-C','C');")
           .has_value());
  must(store_forget_notebook(fixture.connection, read_delete_page_arguments({{"notebookId", "B"}})).has_value());
  auto left = store_query_column<std::string>(store_prepare(fixture.connection, "SELECT id FROM later").value());
  EXPECT_EQ(left.value(), std::vector<std::string>{"l-C"});

  // Dropping the table brings back the earlier schema text, so the plan for it fits again. A plan
  // that still named later would fail on its DELETE, since the table no longer exists.
  must(store_execute_batch(fixture.connection, "DROP TABLE later;").has_value());
  EXPECT_EQ(core::write_json_value(
                store_forget_notebook(fixture.connection, read_delete_page_arguments({{"notebookId", "C"}})).value()),
            json({{"deleted", "C"}}));
  EXPECT_EQ(fixture.contents().at("notebooks"), std::vector<std::string>{});
}

TEST(ForgetNotebookTest, ForgetsEveryReachableRowOfTheNotebookAndNothingElse) {
  Fixture fixture;
  EXPECT_EQ(core::write_json_value(
                store_forget_notebook(fixture.connection, read_delete_page_arguments({{"notebookId", "A"}})).value()),
            json({{"deleted", "A"}}));

  // Only the A rows are gone. The rows of elsewhere and stray belong to no notebook and no foreign
  // key chain leads from them to one, so they stay.
  const std::map<std::string, std::vector<std::string>> expected = {
      {"notebooks", {"B"}},
      {"page_extraction_jobs", {"B-job"}},
      {"owned", {"B-owned"}},
      {std::string(kQuotedTable), {"B-said"}},
      {"leaf", {"B-leaf"}},
      {"loose", {"B-owned"}},
      {"elsewhere", {"e1"}},
      {"stray", {"s1"}},
  };
  EXPECT_EQ(fixture.contents(), expected);

  // The notebook row went with the rest, so a second call stops at reading the notebook, before
  // any job check or plan.
  auto again = store_forget_notebook(fixture.connection, read_delete_page_arguments({{"notebookId", "A"}}));
  ASSERT_FALSE(again.has_value());
  expect_error(again.error(), "not_found", "This notebook is unavailable.");
}

TEST(ForgetNotebookTest, RefusalsChangeNothing) {
  struct Case {
    std::string_view name;
    std::string_view job_status;  // of notebook A's job
    json args;
    std::string_view code;
    std::string_view message;
  };
  // The cases follow the order of the checks: arguments, then the notebook, then its jobs. The
  // first three keep A's job complete, so their refusal cannot come from the busy check.
  const std::vector<Case> cases = {
      {"no notebook id", "complete", json::object(), "invalid_request", "Missing notebookId."},
      {"notebook id not text", "complete", {{"notebookId", 7}}, "invalid_request", "Missing notebookId."},
      {"no such notebook", "complete", {{"notebookId", "C"}}, "not_found", "This notebook is unavailable."},
      {"job pending", "pending", {{"notebookId", "A"}}, "page_busy", "This page is being read."},
      {"job waiting to be saved", "save-failed", {{"notebookId", "A"}}, "page_busy", "This page is being read."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture fixture;
    must(store_execute(fixture.connection, "UPDATE page_extraction_jobs SET status=?1 WHERE notebook_id='A'",
                       {c.job_status})
             .has_value());
    const auto before = fixture.contents();
    auto forgotten = store_forget_notebook(fixture.connection, read_delete_page_arguments(c.args));
    ASSERT_FALSE(forgotten.has_value());
    expect_error(forgotten.error(), c.code, c.message);
    EXPECT_EQ(fixture.contents(), before);
  }
}

TEST(ForgetNotebookTest, EndedJobsDoNotBlock) {
  // The busy query matches just pending and save-failed, so each status listed here, running
  // included, lets the deletion go ahead.
  for (std::string_view status : {"running", "complete", "failed", "canceled", "interrupted"}) {
    SCOPED_TRACE(status);
    Fixture fixture;
    must(store_execute(fixture.connection, "UPDATE page_extraction_jobs SET status=?1", {status}).has_value());
    EXPECT_TRUE(
        store_forget_notebook(fixture.connection, read_delete_page_arguments({{"notebookId", "A"}})).has_value());
  }
}

TEST(ForgetNotebookTest, SecureDeleteIsPutBackAfterSuccessAndFailure) {
  for (std::int64_t setting : {0, 1, 2}) {
    SCOPED_TRACE(setting);
    Fixture fixture;
    must(store_query_rows(fixture.connection, setting == 2 ? std::string("PRAGMA secure_delete=FAST")
                                                            : "PRAGMA secure_delete=" + std::to_string(setting))
             .has_value());
    // Makes sure the starting mode really took effect; otherwise the later comparisons with it
    // would prove nothing.
    ASSERT_EQ(fixture.secure_delete(), setting);
    // Secure deletion is on while the rows go.
    must(store_execute_batch(fixture.connection,
                             "CREATE TABLE seen(setting INTEGER);"
                             "CREATE TRIGGER note_setting BEFORE DELETE ON owned BEGIN "
                             "INSERT INTO seen SELECT secure_delete FROM pragma_secure_delete; END;")
             .has_value());
    ASSERT_TRUE(
        store_forget_notebook(fixture.connection, read_delete_page_arguments({{"notebookId", "A"}})).has_value());
    auto seen = store_prepare(fixture.connection, "SELECT setting FROM seen").value();
    // A has one row in owned, so the trigger fires once. The value must be 1 for all three
    // starting modes: FAST would have been recorded as 2.
    EXPECT_EQ(store_query_column<std::int64_t>(seen).value(), std::vector<std::int64_t>{1});
    EXPECT_EQ(fixture.secure_delete(), setting);

    // A DELETE that fails rolls every step back and still restores the setting.
    must(store_execute_batch(fixture.connection,
                             "CREATE TRIGGER refuse_leaf BEFORE DELETE ON leaf BEGIN SELECT RAISE(ABORT,'kept'); END;")
             .has_value());
    // Taken after the first deletion, so it holds B's rows alone. The trigger makes the DELETE on
    // leaf fail, the function returns before the commit, and the setting is put back before the
    // error is passed on.
    const auto before = fixture.contents();
    auto refused = store_forget_notebook(fixture.connection, read_delete_page_arguments({{"notebookId", "B"}}));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(fixture.contents(), before);
    EXPECT_EQ(fixture.secure_delete(), setting);
  }
}

// Every table's row count, by name.
std::map<std::string, std::int64_t> row_counts(StoreConnection& connection) {
  auto tables = store_prepare(connection, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name").value();
  std::map<std::string, std::int64_t> counts;
  const auto names = store_query_column<std::string>(tables).value();
  for (const auto& table : names) {
    // The name goes between the quotes as it is, so this works for table names without a double
    // quote in them.
    counts[table] = store_query_value<std::int64_t>(connection, "SELECT count(*) FROM \"" + table + "\"").value();
  }
  return counts;
}

// Pages with their images and derivatives, a reading job and an unfinished
// import with one chunk: rows in tables with and without a notebook_id.
void fill_notebook(StoreConnection& connection, const std::string& notebook_id) {
  const auto page = add_test_page(connection, notebook_id);
  // The job is complete because a pending one would make the deletion answer page_busy.
  add_test_extraction_attempt(connection, notebook_id, page.version.id, "complete");
  const std::string import_id = new_uuid_text();
  // Both inserts give values by position, so a migration that adds a column to either table needs
  // a matching value here. The chunk carries just the import id and is found through its import.
  must(store_execute(connection, "INSERT INTO page_imports VALUES(?1,?2,'{}',NULL,'receiving',NULL)",
                     {import_id, notebook_id})
           .has_value());
  must(store_execute(connection, "INSERT INTO page_import_chunks VALUES(?1,0,'00',x'0102')", {import_id})
           .has_value());
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ForgetNotebookTest, ForgetsANotebookWholeInAMigratedStore) {
  // What a store holding only the kept notebook looks like.
  TestNotebook alone;
  fill_notebook(alone.connection(), alone.notebook_id);
  const auto expected = row_counts(alone.connection());

  constexpr std::string_view kMarker = "Forgotten-notebook-title-7f3a";
  TestNotebook fixture;
  // With the setting off beforehand, any overwriting must come from the deletion itself, and the
  // value read back at the end must be 0 again.
  must(store_query_rows(fixture.connection(), "PRAGMA secure_delete=0").has_value());
  fill_notebook(fixture.connection(), fixture.notebook_id);
  const std::string forgotten = add_test_notebook(fixture.store, std::string(kMarker));
  fill_notebook(fixture.connection(), forgotten);
  // Shows that the second notebook really added rows, so the equal counts after the deletion mean
  // they were removed.
  ASSERT_NE(row_counts(fixture.connection()), expected);

  EXPECT_EQ(core::write_json_value(
                store_forget_notebook(fixture.connection(), read_delete_page_arguments({{"notebookId", forgotten}}))
                    .value()),
            json({{"deleted", forgotten}}));
  EXPECT_EQ(row_counts(fixture.connection()), expected);
  EXPECT_TRUE(store_query_rows(fixture.connection(), "PRAGMA foreign_key_check").value().empty());
  EXPECT_TRUE(store_read_notebook(fixture.connection(), fixture.notebook_id).has_value());
  EXPECT_EQ(store_query_value<std::int64_t>(fixture.connection(), "PRAGMA secure_delete").value(), 0);

  // The deleted rows were overwritten, not just unlinked, and the log was
  // written back and emptied.
  const std::filesystem::path database = fixture.store.path;
  EXPECT_EQ(file_bytes(database).find(kMarker), std::string::npos);
  const std::filesystem::path log = database.string() + "-wal";
  EXPECT_TRUE(!std::filesystem::exists(log) || std::filesystem::file_size(log) == 0);
}

// Deleting a notebook clears every table by its notebook_id, and opening one
// reads its latest review batch that way: a table scanned instead costs time
// in proportion to every notebook of the store.
TEST(ForgetNotebookTest, EveryTableWithANotebookColumnIsSearchedByIndex) {
  TestNotebook book;
  StoreConnection& connection = book.connection();
  auto tables = store_prepare(connection,
                              "SELECT m.name FROM sqlite_master m WHERE m.type='table' AND EXISTS(SELECT 1 FROM "
                              "pragma_table_info(m.name) WHERE name='notebook_id') ORDER BY m.name");
  const std::vector<std::string> names = must(store_query_column<std::string>(must(std::move(tables))));
  // Guards the loop below, which would pass without checking anything if the query found no
  // tables.
  ASSERT_GT(names.size(), 50u);
  auto plan = [&](const std::string& sql) {
    const QueryRows rows = must(store_query_rows(connection, "EXPLAIN QUERY PLAN " + sql, {"nb"}));
    std::string details;
    // Column 3 of EXPLAIN QUERY PLAN is the readable detail. The statement is only planned, not
    // run, so the bound id need not exist.
    for (std::size_t i = 0; i < rows.size(); ++i) details += must(rows.row(i).get<std::string>(3)) + ";";
    return details;
  };
  for (const std::string& table : names) {
    const std::string details = plan("SELECT * FROM " + sql_quote_identifier(table) + " WHERE notebook_id=?1");
    // SQLite writes USING before the index or primary key it searches by; a plain scan of the
    // table lacks the word.
    EXPECT_NE(details.find("USING"), std::string::npos) << table << ": " << details;
  }
  const std::string latest = plan("SELECT id FROM math_review_batches WHERE notebook_id=?1 ORDER BY rowid DESC LIMIT 1");
  EXPECT_NE(latest.find("USING INDEX"), std::string::npos) << latest;
  // A temporary b-tree would mean sorting all of the notebook's batches. An index on notebook_id
  // alone keeps equal keys in rowid order, so reading it backwards gives the latest batch first
  // and LIMIT 1 stops there.
  EXPECT_EQ(latest.find("TEMP B-TREE"), std::string::npos) << latest;
}

}  // namespace
}  // namespace kelvra::app::forget_notebook_test
