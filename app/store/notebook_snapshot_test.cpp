/*
 * Checks a snapshot from both sides: the main connection goes on writing while the snapshot's own
 * connection is read, and the two answers are compared. A weak pointer to the caller's handle
 * shows when the snapshot, or a failed attempt to begin one, lets go of it. The database has to be
 * a real file here, because the snapshot opens it a second time by path.
 */
#include "app/store/notebook_snapshot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "app/store/notebook_state.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::notebook_snapshot_test {
namespace {

using testing::TestNotebook;

// A failed query makes value() throw, which gtest reports as a failure of the test that called.
std::int64_t count_notebooks(StoreConnection& connection) {
  return store_query_value<std::int64_t>(connection, "SELECT COUNT(*) FROM notebooks").value();
}

TEST(NotebookSnapshotTest, KeepsShowingTheMomentItBeganWhileTheStoreWrites) {
  TestNotebook fixture;
  const NotebookSummary before = store_read_notebook(fixture.connection(), fixture.notebook_id).value();
  auto handle = std::make_shared<int>(7);
  std::weak_ptr<int> watch = handle;

  // The handle is moved in, so the test keeps no owner of its own and the weak pointer expires as
  // soon as the snapshot lets go.
  auto begun = store_begin_notebook_snapshot(fixture.store, fixture.notebook_id, std::move(handle));
  ASSERT_TRUE(begun.has_value()) << begun.error().message;
  NotebookSnapshot snapshot = std::move(*begun);
  EXPECT_EQ(snapshot.notebook_id(), fixture.notebook_id);
  EXPECT_EQ(snapshot.notebook(), before);
  EXPECT_FALSE(watch.expired());

  // The main connection commits without waiting for the reader.
  auto renamed =
      store_execute(fixture.connection(), "UPDATE notebooks SET title='Renamed',revision=revision+1 WHERE id=?1",
                    {fixture.notebook_id});
  ASSERT_TRUE(renamed.has_value()) << renamed.error().message;
  const std::string added = testing::add_test_notebook(fixture.store, "Later");

  EXPECT_EQ(store_read_notebook(fixture.connection(), fixture.notebook_id)->title, "Renamed");
  // The whole row is compared, so the old title and the old revision must both still be there.
  EXPECT_EQ(store_read_notebook(snapshot.connection(), fixture.notebook_id).value(), before);
  // The notebook added after the snapshot began is counted by the main connection (2) but not by
  // the snapshot (1).
  EXPECT_EQ(count_notebooks(snapshot.connection()), 1);
  EXPECT_EQ(count_notebooks(fixture.connection()), 2);
  auto unseen = store_read_notebook(snapshot.connection(), added);
  ASSERT_FALSE(unseen.has_value());
  EXPECT_EQ(unseen.error().code, "not_found");

  // Read-only: nothing can be written through it.
  EXPECT_FALSE(store_execute(snapshot.connection(), "DELETE FROM notebooks").has_value());

  // A moved snapshot keeps its transaction and its handle; dropping it
  // releases the handle.
  NotebookSnapshot moved = std::move(snapshot);
  EXPECT_EQ(store_read_notebook(moved.connection(), fixture.notebook_id)->title, before.title);
  EXPECT_FALSE(watch.expired());
  { NotebookSnapshot dropped = std::move(moved); }
  // The moved-from snapshots are still in scope at this point, so expiry also shows that a move
  // leaves no share of the handle behind.
  EXPECT_TRUE(watch.expired());

  // A snapshot begun now sees the new state.
  auto later = store_begin_notebook_snapshot(fixture.store, fixture.notebook_id, nullptr);
  // A null handle is accepted; the snapshot then simply keeps nothing alive for its caller.
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->notebook().title, "Renamed");
  EXPECT_EQ(later->notebook().revision, before.revision + 1);
}

TEST(NotebookSnapshotTest, RefusalsReleaseTheHandleAtOnce) {
  TestNotebook fixture;
  // A store whose file cannot be opened: an id refused before opening tells
  // the id check came first.
  NotebookStore unopenable{NotebookLock{}, store_open_connection(":memory:").value(),
                           fixture.folder.file("missing/notebooks.sqlite3")};
  struct Case {
    const char* name;
    NotebookStore* store;
    std::string id;
    std::string_view code;
    std::string_view message;
  };
  // The first three cases and "no database file" use the same store. The valid id "a" gets the
  // storage error there, which proves that the malformed ids were turned away before any attempt
  // to open. The 128 and 129 character ids mark the two sides of the length limit.
  const Case cases[] = {
      {"129 characters", &unopenable, std::string(129, 'a'), "invalid_request", "The record identifier is invalid."},
      {"a full stop", &unopenable, "a.b", "invalid_request", "The record identifier is invalid."},
      {"empty", &unopenable, "", "invalid_request", "The record identifier is invalid."},
      {"no database file", &unopenable, "a", "storage_unwritable", "The notebook store cannot currently be written."},
      {"no such notebook", &fixture.store, "missing", "not_found", "This notebook is unavailable."},
      {"128 characters, but no notebook", &fixture.store, std::string(128, 'a'), "not_found",
       "This notebook is unavailable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto handle = std::make_shared<int>(1);
    std::weak_ptr<int> watch = handle;
    auto begun = store_begin_notebook_snapshot(*c.store, c.id, std::move(handle));
    // Checked while the failed result is still alive, so the error cannot be holding the handle
    // either.
    EXPECT_TRUE(watch.expired());
    // error() may be read only when there is no value, hence ASSERT; a failure here also ends the
    // loop, and the remaining cases do not run.
    ASSERT_FALSE(begun.has_value());
    EXPECT_EQ(begun.error().code, c.code);
    EXPECT_EQ(begun.error().message, c.message);
  }
}

TEST(NotebookSnapshotTest, TheDatabasePathIsTheFileTheStoreOpened) {
  TestNotebook fixture;
  EXPECT_EQ(store_database_path(fixture.store), fixture.folder.file("notebooks.sqlite3"));
}

}  // namespace
}  // namespace kelvra::app::notebook_snapshot_test
