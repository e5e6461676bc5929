/*
 * Runs the SQL layer against SQLite files in a temporary folder and checks its value decoders on
 * plain values. Fixture tests open one or more connections on one file and send statements through
 * store calls that return either a result or a StoreError; expect_app_error then follows such an
 * error to the code and message the app gets. The first tests cover values kept on a connection
 * and what drops them, the later ones transactions, failures, parameters and typed reads. Steps
 * within a test build on each other: rows, kept values and open transactions left by one statement
 * decide what the next one shows.
 */
#include "app/store/sql.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/testing/temp_folder.h"

namespace kelvra::app::sql_test {
namespace {

using testing::TempFolder;

class SqlTest : public ::testing::Test {
 protected:
  // Two calls with the same name give two separate connections to one file, which the tests on
  // locking and on another connection's commits depend on.
  StoreConnection open(const std::string& name = "notebooks.sqlite3") {
    auto connection = store_open_connection(folder_.file(name));
    EXPECT_TRUE(connection.has_value());
    return std::move(*connection);
  }

  // GoogleTest builds a new fixture for each test, so no test sees another's database. Connections
  // are locals of the test body and end before this member does, so the folder outlives them.
  TempFolder folder_;
};

// Maps the error as the app would and compares code and message literally. The raw store text is
// printed only when the code differs, to show what was misclassified. The last check holds that a
// storage error fills in none of the optional details.
void expect_app_error(const StoreError& error, std::string_view code, std::string_view message) {
  const AppError mapped = storage_error_to_app_error(error);
  EXPECT_EQ(mapped.code, code) << store_error_text(error);
  EXPECT_EQ(mapped.message, message);
  EXPECT_FALSE(mapped.transport || mapped.statement_index || mapped.statement_text || mapped.until);
}

// These are compared word for word, so rewording a message in the mapping means changing it here
// too.
constexpr std::string_view kUnwritable = "The notebook store cannot currently be written.";
constexpr std::string_view kLocked = "Another operation is using the notebook database.";
constexpr std::string_view kCorrupt = "The notebook database is corrupt or unreadable.";
constexpr std::string_view kStorageError = "The notebook storage operation could not be completed.";

// A derived value lives as long as the rows it was read from stay as they
// were: new rows leave it, a changed or deleted row, a rollback or a script
// drops it, and rows of other tables do not matter.
TEST_F(SqlTest, DerivedValuesLastUntilTheirTablesChangeInPlace) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE kept(id TEXT PRIMARY KEY, data TEXT);"
                                              "CREATE TABLE other(id TEXT PRIMARY KEY, data TEXT);"
                                              "INSERT INTO kept VALUES('a','1');INSERT INTO other VALUES('a','1');"));
  // Names only the table kept as the source, so writes to other are the control group in the cases
  // below.
  const auto keep = [&] { store_keep_derived(connection, {"kept"}, "value", std::make_shared<const int>(7)); };
  const auto kept = [&] { return store_find_derived_as<int>(connection, "value") != nullptr; };
  struct Case {
    const char* sql;
    bool stays;
  };
  // The order counts: the row 'b' that the last case deletes is the one the first case inserts.
  // Run earlier, that delete would match no row and show nothing about dropping.
  const Case cases[] = {
      {"INSERT INTO kept VALUES('b','2')", true},
      {"UPDATE other SET data='2' WHERE id='a'", true},
      {"DELETE FROM other WHERE id='a'", true},
      {"UPDATE kept SET data='3' WHERE id='a'", false},
      {"DELETE FROM kept WHERE id='b'", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // Kept afresh for each case, since a value dropped by the case before would make this
    // statement look guilty too.
    keep();
    ASSERT_TRUE(store_execute(connection, c.sql));
    EXPECT_EQ(kept(), c.stays);
  }

  // Kept before the transaction starts. The insert alone would leave the value, as the first case
  // shows, so its loss below comes from the rollback.
  keep();
  {
    auto transaction = store_begin(connection);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(store_execute(connection, "INSERT INTO kept VALUES('c','4')"));
  }  // rolled back
  EXPECT_FALSE(kept());

  keep();
  // The script touches no row of kept, so running a script is enough to drop the value.
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE more(x);"));
  EXPECT_FALSE(kept());

  keep();
  EXPECT_EQ(*store_find_derived_as<int>(connection, "value"), 7);
  EXPECT_EQ(store_find_derived_as<int>(connection, "another key"), nullptr);
}

// Large values are kept up to a total size: the one that would pass it
// drops the others first, and one larger than the whole limit is not kept.
TEST_F(SqlTest, DerivedValuesAreKeptWithinTheirTotalSize) {
  StoreConnection connection = open();
  // Two halves must just fit and one more byte must not, which needs an even limit. With a limit
  // of 100, a and b take 50 + 50 = 100 and both stay; c would make 101, so both go and c is left
  // alone with 1.
  const std::size_t half = kStoreDerivedBytesLimit / 2;
  const auto keep = [&](const std::string& key, std::size_t bytes) {
    // The size counted is the one the caller states, not that of the int, so the limit is reached
    // without allocating anything large.
    store_keep_derived(connection, {"kept"}, key, std::make_shared<const int>(7), bytes);
  };
  const auto kept = [&](const std::string& key) { return store_find_derived_as<int>(connection, key) != nullptr; };
  keep("a", half);
  keep("b", half);
  EXPECT_TRUE(kept("a") && kept("b"));
  keep("c", 1);
  EXPECT_FALSE(kept("a") || kept("b"));
  EXPECT_TRUE(kept("c"));
  // A value that can never fit must be turned away before others are dropped to make room;
  // otherwise c would be lost for nothing.
  keep("huge", kStoreDerivedBytesLimit + 1);
  EXPECT_FALSE(kept("huge"));
  EXPECT_TRUE(kept("c"));
}


// A value kept while nothing changes lasts through reads and a commit that
// wrote nothing; any row written, in any table and however, drops it, and
// so do a rollback, a script and another connection's commit.
TEST_F(SqlTest, UnchangedValuesLastUntilAnythingChanges) {
  StoreConnection connection = open();
  StoreConnection other = open();
  ASSERT_TRUE(store_execute_batch(connection, "PRAGMA journal_mode=WAL;"
                                              "CREATE TABLE kept(id TEXT PRIMARY KEY, data TEXT);"
                                              "INSERT INTO kept VALUES('a','1');"));
  // No tables are named here, so a write to any table has to count as a change.
  const auto keep = [&] { store_keep_unchanged(connection, "value", std::make_shared<const int>(7)); };
  const auto kept = [&] { return store_find_unchanged_as<int>(connection, "value") != nullptr; };

  keep();
  ASSERT_TRUE(store_query_value<std::string>(connection, "SELECT data FROM kept WHERE id='a'"));
  {
    // Only reads happen in this transaction, so its commit changes nothing and the value must
    // survive it.
    auto transaction = store_begin(connection);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(store_query_value<std::string>(connection, "SELECT data FROM kept"));
    ASSERT_TRUE(store_commit(std::move(*transaction)));
  }
  ASSERT_TRUE(kept());
  EXPECT_EQ(*store_find_unchanged_as<int>(connection, "value"), 7);
  EXPECT_EQ(store_find_unchanged_as<int>(connection, "another key"), nullptr);

  // The last statement has no WHERE clause, so SQLite may clear the table in one go without
  // calling the update hook for each row. Row 'a' is still there at that point, so the statement
  // does change the data.
  const char* const writes[] = {"INSERT INTO kept VALUES('b','2')", "UPDATE kept SET data='3' WHERE id='a'",
                                "DELETE FROM kept WHERE id='b'", "DELETE FROM kept"};
  for (const char* sql : writes) {
    SCOPED_TRACE(sql);
    keep();
    ASSERT_TRUE(store_execute(connection, sql));
    EXPECT_FALSE(kept());
  }

  {
    auto transaction = store_begin(connection);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(store_execute(connection, "INSERT INTO kept VALUES('e','6')"));
    // Kept after the insert, the value may rest on the uncommitted row. The rollback takes that
    // row away, so the value has to go with it.
    keep();
  }  // rolled back
  EXPECT_FALSE(kept());

  keep();
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE more(x);"));
  EXPECT_FALSE(kept());

  keep();
  // SQLite's update hook reports only writes made on its own connection, so this commit has to be
  // noticed in another way.
  ASSERT_TRUE(store_execute(other, "INSERT INTO kept VALUES('c','4')"));
  EXPECT_FALSE(kept());
  {
    // Inside a transaction the lookup agrees with the transaction's reads.
    auto transaction = store_begin(connection);
    ASSERT_TRUE(transaction);
    keep();
    ASSERT_TRUE(store_execute(other, "INSERT INTO kept VALUES('d','5')"));
    EXPECT_TRUE(kept());
    ASSERT_TRUE(store_commit(std::move(*transaction)));
  }
  // The transaction wrote nothing, and such a commit drops no value, as shown above. What drops it
  // is the row 'd' of the other connection, which becomes visible once the transaction is over.
  EXPECT_FALSE(kept());
}
// A value kept with the tables it was read from lasts through writes to any
// other table, which drop a value kept without tables; a row written in one
// of its tables, however, drops it, and so does everything that drops the
// others.
TEST_F(SqlTest, ReadsKeptByTableLastUntilTheirTablesChange) {
  StoreConnection connection = open();
  StoreConnection other = open();
  ASSERT_TRUE(store_execute_batch(connection, "PRAGMA journal_mode=WAL;"
                                              "CREATE TABLE kept(id TEXT PRIMARY KEY, data TEXT);"
                                              "CREATE TABLE heads(id TEXT PRIMARY KEY, data TEXT);"
                                              "CREATE TABLE elsewhere(id TEXT PRIMARY KEY, data TEXT);"
                                              "INSERT INTO kept VALUES('a','1');"
                                              "INSERT INTO heads VALUES('a','1');"));
  // Keeps two values side by side: "read" is tied to two tables, "whole" to none. Both are found
  // through the same lookup, so they share one set of keys and need different ones.
  const auto keep = [&] {
    store_keep_read(connection, {"kept", "heads"}, "read", std::make_shared<const int>(7));
    store_keep_unchanged(connection, "whole", std::make_shared<const int>(8));
  };
  const auto kept = [&](std::string_view key) { return store_find_unchanged_as<int>(connection, key) != nullptr; };

  keep();
  // One keep of "read" has to last through all three writes, so it is not renewed in the loop.
  // "whole" falls at each write and is kept again at the end of each round, so that the next
  // statement has something to drop.
  for (const char* sql : {"INSERT INTO elsewhere VALUES('b','2')", "UPDATE elsewhere SET data='3' WHERE id='b'",
                          "DELETE FROM elsewhere WHERE id='b'"}) {
    SCOPED_TRACE(sql);
    ASSERT_TRUE(store_execute(connection, sql));
    EXPECT_FALSE(kept("whole"));
    ASSERT_TRUE(kept("read"));
    EXPECT_EQ(*store_find_unchanged_as<int>(connection, "read"), 7);
    store_keep_unchanged(connection, "whole", std::make_shared<const int>(8));
  }

  // The last of these empties a table at once, which no row report shows.
  for (const char* sql : {"INSERT INTO kept VALUES('b','2')", "UPDATE heads SET data='3' WHERE id='a'",
                          "DELETE FROM kept WHERE id='b'", "DELETE FROM heads"}) {
    SCOPED_TRACE(sql);
    // Both named tables take turns in this loop, since a change in either one must be enough to
    // drop the value.
    keep();
    ASSERT_TRUE(store_execute(connection, sql));
    EXPECT_FALSE(kept("read"));
  }
  // The loop left heads empty and elsewhere lost its row 'b' earlier. Both get a row again, so the
  // table emptied next really holds something, and the key 'b' does not collide.
  ASSERT_TRUE(store_execute(connection, "INSERT INTO heads VALUES('a','1')"));
  ASSERT_TRUE(store_execute(connection, "INSERT INTO elsewhere VALUES('b','2')"));

  // A table emptied at once is not known to be another one.
  keep();
  // The DELETE with a WHERE clause on this same table left the value alone above; without one it
  // does not. Dropping too much costs a new read, while dropping too little would return stale
  // data.
  ASSERT_TRUE(store_execute(connection, "DELETE FROM elsewhere"));
  EXPECT_FALSE(kept("read"));

  {
    auto transaction = store_begin(connection);
    ASSERT_TRUE(transaction);
    // The write is to a table the value was not read from, so the value's loss shows that a
    // rollback drops kept reads whatever table it undoes.
    ASSERT_TRUE(store_execute(connection, "INSERT INTO elsewhere VALUES('e','6')"));
    keep();
  }  // rolled back
  EXPECT_FALSE(kept("read"));

  keep();
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE more(x);"));
  EXPECT_FALSE(kept("read"));

  keep();
  // A write to elsewhere on this connection would leave the value, but the same write from another
  // connection drops it: the table list helps only with the connection's own writes.
  ASSERT_TRUE(store_execute(other, "INSERT INTO elsewhere VALUES('c','4')"));
  EXPECT_FALSE(kept("read"));
  {
    // Once a transaction has found the value, another connection's commit
    // changes nothing the transaction reads.
    auto transaction = store_begin(connection);
    ASSERT_TRUE(transaction);
    keep();
    ASSERT_TRUE(kept("read"));
    ASSERT_TRUE(store_execute(other, "INSERT INTO kept VALUES('d','5')"));
    EXPECT_TRUE(kept("read"));
    ASSERT_TRUE(store_commit(std::move(*transaction)));
  }
  EXPECT_FALSE(kept("read"));
}

// A carry-up compares the count before its copy with the count at its
// set-aside: only a committed write may move it.
TEST_F(SqlTest, OnlyCommittedWritesAreCounted) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE t(id INTEGER PRIMARY KEY);"));
  // Taken after the table is created and compared relatively, so the test does not depend on what
  // the setup itself counted.
  const std::uint64_t start = store_commit_count(connection);
  ASSERT_TRUE(store_query_value<std::int64_t>(connection, "SELECT count(*) FROM t"));
  {
    auto reading = store_begin(connection);
    ASSERT_TRUE(reading);
    ASSERT_TRUE(store_query_value<std::int64_t>(connection, "SELECT count(*) FROM t"));
    ASSERT_TRUE(store_commit(std::move(*reading)));
  }
  {
    // Leaving the block without a commit rolls the insert back, so a write that was begun but
    // dropped must not move the count.
    auto dropped = store_begin(connection);
    ASSERT_TRUE(dropped);
    ASSERT_TRUE(store_execute(connection, "INSERT INTO t VALUES(1)"));
  }
  EXPECT_EQ(store_commit_count(connection), start);
  ASSERT_TRUE(store_execute(connection, "INSERT INTO t VALUES(2)"));
  EXPECT_EQ(store_commit_count(connection), start + 1);
  {
    auto writing = store_begin(connection);
    ASSERT_TRUE(writing);
    ASSERT_TRUE(store_execute(connection, "INSERT INTO t VALUES(3)"));
    // Two inserts in one transaction raise the count by one, from start + 1 to start + 2: commits
    // are counted, not rows or statements.
    ASSERT_TRUE(store_execute(connection, "INSERT INTO t VALUES(4)"));
    ASSERT_TRUE(store_commit(std::move(*writing)));
  }
  EXPECT_EQ(store_commit_count(connection), start + 2);
  // The count belongs to the connection's state and travels with a move. After a close it reads 0,
  // so a count taken earlier no longer compares with it.
  StoreConnection moved = std::move(connection);
  EXPECT_EQ(store_commit_count(moved), start + 2);
  moved.close();
  EXPECT_EQ(store_commit_count(moved), 0u);
}

TEST_F(SqlTest, WriteThroughReadOnlyConnectionIsUnwritable) {
  {
    // The writer creates the table first, so the failure below comes from the read-only connection
    // and not from a missing table.
    StoreConnection writer = open();
    ASSERT_TRUE(store_execute(writer, "CREATE TABLE t(x)"));
  }
  auto reader = store_open_connection_with_flags(folder_.file("notebooks.sqlite3"), kStoreOpenReadOnlyFlags);
  ASSERT_TRUE(reader);
  auto written = store_execute(*reader, "INSERT INTO t VALUES(1)");
  ASSERT_FALSE(written);
  // Extended SQLite codes carry the primary code in their low byte, so the mask gives the same
  // result for both forms. SQLITE_READONLY_DBMOVED, for instance, is 1032 = 4 * 256 + 8, and 1032
  // & 0xFF is 8, SQLITE_READONLY.
  EXPECT_EQ(*written.error().sqlite_code & 0xFF, SQLITE_READONLY);
  expect_app_error(written.error(), "storage_unwritable", kUnwritable);
}

TEST_F(SqlTest, FileInMissingFolderCannotBeOpened) {
  // SQLite creates a missing database file but not a missing folder, and opening a connection does
  // not create one either.
  auto connection = store_open_connection(folder_.file("missing/notebooks.sqlite3"));
  ASSERT_FALSE(connection);
  EXPECT_EQ(*connection.error().sqlite_code & 0xFF, SQLITE_CANTOPEN);
  expect_app_error(connection.error(), "storage_unwritable", kUnwritable);
}

TEST_F(SqlTest, WriterBlockedByAnotherConnectionIsLocked) {
  StoreConnection holder = open();
  StoreConnection waiter = open();
  ASSERT_TRUE(store_execute(holder, "CREATE TABLE t(x)"));
  // An immediate transaction takes the write lock at once, without writing anything. A deferred
  // one would hold no lock yet, and the waiter's insert would succeed. The lock lasts until held
  // goes out of scope at the end of the test.
  auto held = store_begin_immediate(holder);
  ASSERT_TRUE(held);
  // A short wait lets the blocked write give up quickly, so the test does not sit out a longer
  // timeout.
  ASSERT_TRUE(store_set_busy_timeout(waiter, std::chrono::milliseconds(20)));
  auto written = store_execute(waiter, "INSERT INTO t VALUES(1)");
  ASSERT_FALSE(written);
  EXPECT_EQ(*written.error().sqlite_code & 0xFF, SQLITE_BUSY);
  expect_app_error(written.error(), "storage_locked", kLocked);
}

TEST_F(SqlTest, FileThatIsNotADatabaseIsCorrupt) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // it is opened.
  std::ofstream(folder_.file("notebooks.sqlite3")) << std::string(4096, 'k');
  StoreConnection connection = open();
  // SQLite looks at the file header only when it first needs the content. Opening therefore
  // succeeds and the first read is what fails.
  auto read = store_read_user_version(connection);
  ASSERT_FALSE(read);
  expect_app_error(read.error(), "storage_corrupt", kCorrupt);
}

TEST_F(SqlTest, OtherFailuresAreGeneralStorageErrors) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute(connection, "CREATE TABLE t(id TEXT PRIMARY KEY)"));
  ASSERT_TRUE(store_execute(connection, "INSERT INTO t VALUES(?1)", {"a"}));
  // A broken constraint has no app code of its own and ends up in the general group, as does the
  // SQL error below.
  auto duplicate = store_execute(connection, "INSERT INTO t VALUES(?1)", {"a"});
  ASSERT_FALSE(duplicate);
  expect_app_error(duplicate.error(), "storage_error", kStorageError);

  auto malformed = store_execute(connection, "INSERT INTO nowhere VALUES(1)");
  ASSERT_FALSE(malformed);
  expect_app_error(malformed.error(), "storage_error", kStorageError);

  expect_app_error(no_rows_failure(), "storage_error", kStorageError);
  expect_app_error(decode_failure("no column 2"), "storage_error", kStorageError);
  expect_app_error(layer_failure("wrong parameter count"), "storage_error", kStorageError);
  // Without an SQLite code there is nothing to classify by, so the general error results, and the
  // raw text "x" does not reach the app's message.
  expect_app_error(StoreError{.kind = StoreError::Kind::Backend, .sqlite_code = {}, .message = "x"}, "storage_error",
                   kStorageError);
  // Extended codes follow their primary code.
  expect_app_error(sqlite_failure(SQLITE_BUSY_SNAPSHOT, ""), "storage_locked", kLocked);
  expect_app_error(sqlite_failure(SQLITE_READONLY_DBMOVED, ""), "storage_unwritable", kUnwritable);
  expect_app_error(sqlite_failure(SQLITE_CORRUPT_VTAB, ""), "storage_corrupt", kCorrupt);
  expect_app_error(sqlite_failure(SQLITE_IOERR_FSYNC, ""), "storage_error", kStorageError);
}

TEST_F(SqlTest, ClosedConnectionHasEnded) {
  StoreConnection connection = open();
  // Calls on a closed connection must come back as errors instead of reaching a database handle
  // that is gone.
  connection.close();
  auto read = store_query_rows(connection, "SELECT 1");
  ASSERT_FALSE(read);
  expect_app_error(read.error(), "storage_gone", "The connection to the notebook store ended.");
  EXPECT_FALSE(store_execute(connection, "SELECT 1"));
  EXPECT_FALSE(store_begin(connection));
}

TEST_F(SqlTest, UnusablePathsFailBeforeSqlite) {
  // The explicit length keeps the zero byte in the path; built from the literal alone, the string
  // would end after "a". SQLite takes paths as zero-terminated strings and would do the same cut,
  // opening a different file. The byte 0xFF never occurs in UTF-8.
  for (const std::string& path : {std::string("a\0b", 3), std::string("\xFF.sqlite3")}) {
    auto connection = store_open_connection(path);
    ASSERT_FALSE(connection);
    EXPECT_EQ(connection.error().kind, StoreError::Kind::Sqlite);
    // The error is of the SQLite kind but carries no code, which marks it as found before SQLite
    // was called.
    EXPECT_FALSE(connection.error().sqlite_code);
  }
}

TEST_F(SqlTest, QueriesReadTypedValuesAndReplaceInvalidText) {
  StoreConnection connection = open();
  // The cast relabels the bytes as text without checking them, which puts an invalid byte after
  // the 'a' into a TEXT value.
  auto rows = store_query_rows(connection, "SELECT NULL AS n, 7 AS i, 2.5 AS r, CAST(x'61FF' AS TEXT) AS t, x'00FF' AS b");
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(*rows->column_names, (std::vector<std::string>{"n", "i", "r", "t", "b"}));
  const auto& row = rows->rows[0];
  EXPECT_TRUE(row[0].is_null());
  EXPECT_EQ(row[1], SqlValue(7));
  EXPECT_EQ(row[2], SqlValue(2.5));
  // The bad byte comes back as U+FFFD, three bytes in UTF-8, so a text that was read and written
  // again may differ from what was stored. The blob in the next column keeps its 0xFF untouched.
  EXPECT_EQ(row[3], SqlValue("a\xEF\xBF\xBD"));
  EXPECT_EQ(row[4], SqlValue(SqlBytes{0x00, 0xFF}));
}

TEST_F(SqlTest, ParametersBindByPositionAndRoundTrip) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute(connection, "CREATE TABLE t(a, b, c, d, e)"));
  const std::optional<std::string> absent;
  // The columns have no declared type, so SQLite stores each value in the type it was bound with.
  // The empty optional is bound as NULL.
  auto changed = store_execute(connection, "INSERT INTO t VALUES(?1, ?2, ?3, ?4, ?5)",
                               {"text", std::int64_t{-9}, 0.25, absent, SqlBytes{}});
  ASSERT_TRUE(changed);
  EXPECT_EQ(*changed, 1u);
  auto row = store_query_row<std::string, std::int64_t, double, std::optional<std::string>, SqlBytes>(
      connection, "SELECT a, b, c, d, e FROM t");
  ASSERT_TRUE(row);
  EXPECT_EQ(*row, std::make_tuple(std::string("text"), std::int64_t{-9}, 0.25, absent, SqlBytes{}));
  // An empty byte vector may have a null data pointer, and SQLite binds a null blob pointer as
  // NULL. typeof tells the two apart: it would then say "null" instead of "blob".
  auto blob_type = store_query_value<std::string>(connection, "SELECT typeof(e) FROM t");
  EXPECT_EQ(blob_type.value_or(""), "blob");

  // The layer counts the parameters itself, hence no SQLite code. SQLite would treat the four
  // unbound ones as NULL and insert the row.
  auto wrong_count = store_execute(connection, "INSERT INTO t VALUES(?1, ?2, ?3, ?4, ?5)", {"only one"});
  ASSERT_FALSE(wrong_count);
  EXPECT_FALSE(wrong_count.error().sqlite_code);
}

TEST_F(SqlTest, SingleRowQueries) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE t(a, b);"));
  auto none = store_query_row<std::string>(connection, "SELECT a FROM t");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().kind, StoreError::Kind::NoRows);
  EXPECT_EQ(store_error_text(none.error()), "Query returned no rows");
  // Finding no row is an error for store_query_row but a success with an empty optional here; a
  // failed query still shows up as an error in this form.
  auto maybe = store_query_row_if_any<std::string>(connection, "SELECT a FROM t");
  ASSERT_TRUE(maybe);
  EXPECT_FALSE(maybe->has_value());

  ASSERT_TRUE(store_execute_batch(connection, "INSERT INTO t VALUES('1', NULL); INSERT INTO t VALUES('2', 'x');"
                                              "INSERT INTO t VALUES('3', 'y');"));
  // Several rows match and the first is taken without complaint, so a caller who cares which one
  // needs an ORDER BY.
  EXPECT_EQ(store_query_value<std::string>(connection, "SELECT a FROM t ORDER BY a").value_or(""), "1");

  // Columns count from zero: three types ask for indexes 0, 1 and 2, and the query yields only 0
  // and 1.
  auto beyond = store_query_row<std::string, std::string, std::string>(connection, "SELECT a, b FROM t WHERE a='2'");
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().kind, StoreError::Kind::Decode);
  EXPECT_EQ(beyond.error().message, "no column 2");

  // NULL is not turned into an empty text. A column that may be NULL has to be read as an
  // optional, as the round-trip test does.
  auto null_text = store_query_row<std::string, std::string>(connection, "SELECT a, b FROM t WHERE a='1'");
  ASSERT_FALSE(null_text);
  EXPECT_EQ(null_text.error().message, "a column holds Null, read as text");
}

TEST_F(SqlTest, ExecuteRunsExactlyOneStatementWithoutRows) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE t(x); INSERT INTO t VALUES(1);"));
  EXPECT_FALSE(store_execute(connection, "SELECT x FROM t"));
  // The second statement must be detected before the first one runs: x is still 1 afterwards, not
  // 2.
  auto two = store_execute(connection, "UPDATE t SET x = 2; UPDATE t SET x = 3");
  ASSERT_FALSE(two);
  EXPECT_EQ(store_query_value<std::int64_t>(connection, "SELECT x FROM t").value_or(0), 1);
  // Trailing white space and comments are not a second statement.
  EXPECT_EQ(store_execute(connection, "UPDATE t SET x = 4;  -- done\n").value_or(0), 1u);
}

TEST_F(SqlTest, BatchStopsAtFirstFailureKeepingWhatRan) {
  StoreConnection connection = open();
  // A batch is not a transaction of its own. The first table stays, the second statement fails on
  // the same name and the third never runs, which leaves one entry in sqlite_master.
  auto ran = store_execute_batch(connection, "CREATE TABLE a(x); CREATE TABLE a(x); CREATE TABLE b(x);");
  ASSERT_FALSE(ran);
  EXPECT_EQ(store_query_value<std::int64_t>(connection, "SELECT count(*) FROM sqlite_master").value_or(-1), 1);
}

TEST_F(SqlTest, UserVersionAndPragmas) {
  StoreConnection connection = open();
  // The fallback given to value_or differs from the expected value, here 99 against 0, so a failed
  // read cannot pass as the right answer.
  EXPECT_EQ(store_read_user_version(connection).value_or(99), 0u);
  ASSERT_TRUE(store_set_pragma(connection, "user_version", 16));
  EXPECT_EQ(store_read_user_version(connection).value_or(0), 16u);
  EXPECT_FALSE(store_set_pragma(connection, "user_version=1; DROP TABLE t; --", 1));
}

TEST_F(SqlTest, StrictIntegerQueryAcceptsOnlyIntegersWithoutParameters) {
  StoreConnection connection = open();
  EXPECT_EQ(store_query_strict_integer(connection, "SELECT 5").value_or(0), 5);
  // The text '5' is refused here, although sql_value_to_i64 would accept a text holding a whole
  // number.
  auto text = store_query_strict_integer(connection, "SELECT '5'");
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().kind, StoreError::Kind::Decode);
  EXPECT_FALSE(store_query_strict_integer(connection, "SELECT ?1"));
}

TEST(ForeignKeyRowTest, ColumnsTwoToFourAreReadAsTextOrTheFirstMissingOneIsNamed) {
  const SqlValue id = std::int64_t{0};
  const SqlBytes not_utf8 = {0xff, 0xfe};
  // A case with an expected key must decode to it; one without must fail with exactly the given
  // message.
  struct Case {
    std::string name;
    std::vector<SqlValue> row;
    std::optional<SqlForeignKey> expected;
    std::string failure;
  };
  // Indexes count from zero, so four values end at index 3 and the first one missing is 4. NULL
  // and bytes that are not UTF-8 count as missing as well. SQLite reports a NULL parent column
  // when the reference names only the table, so that case arises with valid schemas.
  const std::vector<Case> cases = {
      {"a whole row", {id, id, "owned", "book", "key", "NO ACTION"}, SqlForeignKey{"owned", "book", "key"}, ""},
      {"numbers and UTF-8 bytes", {id, id, SqlBytes{'t'}, std::int64_t{7}, 1.5}, SqlForeignKey{"t", "7", "1.5"}, ""},
      {"two values", {id, id}, std::nullopt, "\nno column 2"},
      {"four values", {id, id, "owned", "book"}, std::nullopt, "\nno column 4"},
      {"no parent column", {id, id, "owned", "book", SqlNull{}}, std::nullopt, "\nno column 4"},
      {"bytes that are not UTF-8", {id, id, "owned", not_utf8, "key"}, std::nullopt, "\nno column 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto decoded = decode_foreign_key_row(c.row);
    if (c.expected) {
      ASSERT_TRUE(decoded.has_value()) << decoded.error().message;
      EXPECT_EQ(*decoded, *c.expected);
    } else {
      ASSERT_FALSE(decoded.has_value());
      EXPECT_EQ(decoded.error().message, c.failure);
      expect_app_error(decoded.error(), "storage_error", kStorageError);
    }
  }
}

TEST_F(SqlTest, AllRowsQueriesDecodeEveryRowInOrder) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE t(a, b); INSERT INTO t VALUES('x', 1);"
                                              "INSERT INTO t VALUES('y', 2);"));
  auto query = store_prepare(connection, "SELECT a, b FROM t WHERE b >= ?1 ORDER BY b");
  ASSERT_TRUE(query);
  // A prepared query can be run again with other parameters: 1 matches both rows, 2 in the next
  // call only 'y'.
  auto rows = store_query_all<std::string, std::int64_t>(*query, {1});
  ASSERT_TRUE(rows);
  EXPECT_EQ(*rows, (std::vector<std::tuple<std::string, std::int64_t>>{{"x", 1}, {"y", 2}}));
  EXPECT_EQ(store_query_column<std::string>(*query, {2}).value_or(std::vector<std::string>{}),
            std::vector<std::string>{"y"});

  auto short_row = store_query_all<std::string, std::int64_t, std::string>(*query, {1});
  ASSERT_FALSE(short_row);
  EXPECT_EQ(short_row.error().message, "no column 2");

  EXPECT_FALSE(store_prepare(connection, "SELEC nothing"));

  // A query evicted from the statement cache still runs: it is compiled again.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(store_query_rows(connection, "SELECT " + std::to_string(i)));
  // The twenty texts differ in their number, so each takes its own place in the cache. A cache
  // with room for all of them would leave the recompiling untested.
  EXPECT_EQ(store_query_column<std::string>(*query, {1}).value_or(std::vector<std::string>{}).size(), 2u);
}

TEST_F(SqlTest, DroppedTransactionRollsBackAndCommitKeeps) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute(connection, "CREATE TABLE t(x)"));
  {
    auto transaction = store_begin(connection);
    ASSERT_TRUE(transaction);
    ASSERT_TRUE(store_execute(connection, "INSERT INTO t VALUES(1)"));
    // The refused second begin must leave the first transaction as it was: its insert is still
    // rolled back at the end of the block.
    EXPECT_FALSE(store_begin(connection)) << "transactions do not nest";
  }
  EXPECT_EQ(store_query_value<std::int64_t>(connection, "SELECT count(*) FROM t").value_or(-1), 0);

  auto transaction = store_begin(connection);
  ASSERT_TRUE(transaction);
  ASSERT_TRUE(store_execute(connection, "INSERT INTO t VALUES(2)"));
  // The commit takes the transaction over by move, so nothing is left to roll back when the local
  // variable goes out of scope.
  ASSERT_TRUE(store_commit(std::move(*transaction)));
  EXPECT_EQ(store_query_value<std::int64_t>(connection, "SELECT count(*) FROM t").value_or(-1), 1);
}

TEST_F(SqlTest, FailedCommitRollsBack) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute_batch(connection,
                                  "PRAGMA foreign_keys=ON;"
                                  "CREATE TABLE parent(id TEXT PRIMARY KEY);"
                                  "CREATE TABLE child(parent_id TEXT REFERENCES parent(id) DEFERRABLE INITIALLY "
                                  "DEFERRED);"));
  auto transaction = store_begin(connection);
  ASSERT_TRUE(transaction);
  ASSERT_TRUE(store_execute(connection, "INSERT INTO child VALUES('missing')"));
  // SQLite keeps the transaction open when a commit fails on a deferred constraint. store_commit
  // therefore has to roll back itself, or the orphan row would stay visible and the next begin
  // would fail.
  auto committed = store_commit(std::move(*transaction));
  ASSERT_FALSE(committed);
  EXPECT_EQ(*committed.error().sqlite_code & 0xFF, SQLITE_CONSTRAINT);
  EXPECT_EQ(store_query_value<std::int64_t>(connection, "SELECT count(*) FROM child").value_or(-1), 0);
  EXPECT_TRUE(store_begin(connection)) << "no transaction is left open";
}

// One stored value with the result expected from each conversion; an empty field means that the
// conversion must fail.
struct DecodeCase {
  SqlValue value;
  std::optional<std::int64_t> as_i64;
  std::optional<std::uint32_t> as_u32;
  std::optional<bool> as_bool;
  std::optional<std::string> as_text;
};

TEST_F(SqlTest, BlobSlicesAreCutInPlaceAndEndAtTheBlob) {
  StoreConnection connection = open();
  ASSERT_TRUE(store_execute_batch(connection, "CREATE TABLE t(b); INSERT INTO t VALUES(x'00010203040506070809');"
                                              "INSERT INTO t VALUES(NULL);"));
  // Each case is offset, length and expected bytes on a ten-byte blob. At offset 7 a request for
  // 10 gets the 3 that are left. Starting at the end (10) or past it (11) gives an empty slice,
  // not an error, so a reader can go on until nothing comes back.
  const std::vector<std::tuple<std::uint64_t, std::size_t, SqlBytes>> cases = {
      {0, 4, {0, 1, 2, 3}}, {7, 10, {7, 8, 9}}, {3, 0, {}}, {10, 4, {}}, {11, 4, {}}};
  for (const auto& [offset, length, expected] : cases) {
    auto slice = store_read_blob_slice(connection, "t", "b", 1, offset, length);
    ASSERT_TRUE(slice) << store_error_text(slice.error());
    EXPECT_EQ(*slice, expected) << offset << "+" << length;
  }
  for (const std::int64_t rowid : {2, 3}) {  // a NULL value, no row at all
    auto failed = store_read_blob_slice(connection, "t", "b", rowid, 0, 4);
    ASSERT_FALSE(failed);
    expect_app_error(failed.error(), "storage_error", kStorageError);
  }
}

TEST(SqlValueDecoding, ConvertsOnlyWhatReadsBackExactly) {
  constexpr auto no = std::nullopt;
  // Whole numbers in text may have blanks or a plus sign, but "4.0" is not one, whereas the real
  // 4.0 is. Reals beyond the 64-bit range are clamped, so 1e300 gives INT64_MAX, while the text
  // 9223372036854775808, one above that maximum, fails.
  const DecodeCase cases[] = {
      {SqlValue(" 42 "), 42, 42, no, " 42 "},
      {SqlValue("+7"), 7, 7, no, "+7"},
      {SqlValue("4.0"), no, no, no, "4.0"},
      {SqlValue("-"), no, no, no, "-"},
      {SqlValue(4.0), 4, 4, true, "4"},
      {SqlValue(4.5), no, no, true, "4.5"},
      {SqlValue(1e300), INT64_MAX, no, true, no},
      {SqlValue(-1e300), INT64_MIN, no, true, no},
      {SqlValue(std::int64_t{4294967295}), 4294967295, 4294967295u, true, "4294967295"},
      {SqlValue(std::int64_t{4294967296}), 4294967296, no, true, "4294967296"},
      {SqlValue(-1), -1, no, true, "-1"},
      {SqlValue("9223372036854775808"), no, no, no, "9223372036854775808"},
      {SqlValue("True"), no, no, no, "True"},
      {SqlValue("t"), no, no, true, "t"},
      {SqlValue("false"), no, no, false, "false"},
      {SqlValue(0), 0, 0, false, "0"},
      {SqlValue(), no, no, no, no},
      {SqlValue(SqlBytes{'o', 'k'}), no, no, no, "ok"},
      {SqlValue(SqlBytes{0xFF}), no, no, no, no},
  };
  for (const auto& c : cases) {
    // The index of the stored type comes first in the trace, because values of different types can
    // print alike. "?" stands for a value that cannot be read as text, "null" for NULL.
    SCOPED_TRACE(::testing::PrintToString(c.value.storage().index()) + " " +
                 sql_value_to_optional_string(c.value).value_or(std::optional<std::string>("?")).value_or("null"));
    auto i64 = sql_value_to_i64(c.value);
    EXPECT_EQ(i64 ? std::optional(*i64) : std::nullopt, c.as_i64);
    // The 32-bit form neither wraps nor clamps: 4294967295 is the largest value that passes, while
    // 4294967296, -1 and 1e300 fail.
    auto u32 = sql_value_to_u32(c.value);
    EXPECT_EQ(u32 ? std::optional(*u32) : std::nullopt, c.as_u32);
    // Numbers are true unless zero, so 4.5 and -1 are true. Texts must be a known word in lower
    // case: "t" and "false" pass, "True" and " 42 " do not.
    auto truth = sql_value_to_bool(c.value);
    EXPECT_EQ(truth ? std::optional(*truth) : std::nullopt, c.as_bool);
    auto text = sql_value_to_string(c.value);
    // For a real, an empty as_text means that the text is left unchecked, as with 1e300; for other
    // kinds it means that the conversion must fail.
    if (c.as_text || c.value.kind() != SqlKind::Real) {
      EXPECT_EQ(text ? std::optional(*text) : std::nullopt, c.as_text);
    }
  }
  // NULL is a valid result here, whereas sql_value_to_string fails on it.
  EXPECT_EQ(sql_value_to_optional_string(SqlValue()).value(), std::nullopt);
  EXPECT_EQ(sql_value_to_f64(SqlValue(" 2.5 ")).value_or(0), 2.5);
  EXPECT_FALSE(sql_value_to_f64(SqlValue()));
  // Text can be read as its bytes, but a number has no byte form and is refused.
  EXPECT_EQ(sql_value_to_bytes(SqlValue("ab")).value_or(SqlBytes{}), (SqlBytes{'a', 'b'}));
  EXPECT_FALSE(sql_value_to_bytes(SqlValue(1)));
  EXPECT_EQ(sql_value_to_i64(SqlValue("4.0")).error().message, "a column holds Text(\"4.0\"), read as signed 64-bit integer");
  // The text is the short form that reads back as the same double, not the longer decimal
  // expansion of the stored value.
  EXPECT_EQ(sql_value_to_string(SqlValue(0.1)).value_or(""), "0.1");
}

}  // namespace
}  // namespace kelvra::app::sql_test
