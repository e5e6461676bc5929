/*
 * Checks that copying a live store database gives either a usable copy or no file at all. The
 * fixture builds a store through the service and keeps the path of its database; the tests then
 * open that file and the copy on separate connections and run the same queries on both. Copies are
 * made with and without photographs, the predicted sizes are checked against sums taken from the
 * live store, and failures must leave the work folder empty. The test that cancels a running copy
 * builds its own large database, since it needs a copy that takes long enough to be stopped
 * midway.
 */
#include "app/store/store_copy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "app/store/notebook_snapshot.h"
#include "app/testing/must.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/service_fixture.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::store_copy_test {
namespace {

namespace fs = std::filesystem;
using testing::must;
using testing::TempFolder;
using testing::TestService;

// Takes a query that yields one integer, so it serves for counts and byte sums alike. The sums
// passed to it are wrapped in COALESCE because SUM over no rows is NULL, which is not an integer.
std::int64_t count_of(StoreConnection& connection, const std::string& sql) {
  return must(store_query_value<std::int64_t>(connection, sql));
}

// A live store of two notebooks: one page whose version has a reading, one
// still unread, and a photograph whose import was never finished.
class StoreCopyTest : public ::testing::Test {
 protected:
  // Two photographs become pages, while the third is only staged, so its bytes wait in
  // page_import_chunks and belong to no page yet. The tests rely on that difference.
  void SetUp() override {
    const std::string photographed = test.create_notebook("Photographed");
    test.create_notebook("Plain");
    read_version = testing::add_photographed_page(test, photographed, "import-read", testing::seeded_photograph(1));
    unread_version =
        testing::add_photographed_page(test, photographed, "import-unread", testing::seeded_photograph(2));
    testing::stage_photograph(test, photographed, "import-open", testing::seeded_photograph(3));
    {
      // The guard lives only inside this block; the inserts below go through a connection of their
      // own, opened from the path.
      auto guard = must(lock_notebook_store(*test.service));
      live_path = store_database_path(guard.store());
    }
    // A reading marks its page version read; the engine looks only at the head.
    auto live = must(store_open_connection(live_path));
    // The SELECT takes the notebook id from the page version's own row, so the two cannot
    // disagree. For an unknown version it would insert nothing and still succeed.
    must(store_execute(live,
                       "INSERT INTO page_reading_versions(id,notebook_id,page_version_id,data,ordinal) "
                       "SELECT 'reading-1',notebook_id,id,'{}',1 FROM page_versions WHERE id=?1",
                       {read_version}));
    must(store_execute(live, "INSERT INTO page_reading_heads(page_version_id,reading_id) VALUES(?1,'reading-1')",
                       {read_version}));
  }

  // The image ids of a page version: its original and its derived images.
  static std::string images_of_sql() {
    // Made to stand inside IN (...). Both halves use ?1, so one bound version id serves them, and
    // UNION drops an id that occurs in both. A missing originalAssetId gives NULL, which matches
    // no image.
    return "SELECT json_extract(data,'$.originalAssetId') FROM page_versions WHERE id=?1 "
           "UNION SELECT asset_id FROM page_derivatives WHERE page_version_id=?1";
  }

  TestService test;
  TempFolder work;
  std::string live_path;
  std::string read_version;
  std::string unread_version;
  // Stays false except in the test that calls the copy off beforehand. Each test gets a new
  // fixture and so a new flag.
  std::atomic<bool> cancel = false;
};

TEST_F(StoreCopyTest, ACopyWithPhotographsHoldsTheWholeStore) {
  const std::string target = work.file("paginas.sqlite3");
  // The copy answers a schema version, which must be the user_version of the live database.
  const std::uint32_t version = must(store_make_copy_database(live_path, target, true, cancel));

  // Both files are opened read-only, so the comparison itself can change neither.
  auto live = must(store_open_connection_with_flags(live_path, kStoreOpenReadOnlyFlags));
  EXPECT_EQ(version, must(store_read_user_version(live)));
  auto copy = must(store_open_connection_with_flags(target, kStoreOpenReadOnlyFlags));
  // Bytes are summed as well as rows counted: a copy that kept each image row but emptied its blob
  // would pass the counts alone.
  for (const char* sql : {"SELECT COUNT(*) FROM notebooks", "SELECT COUNT(*) FROM image_assets",
                          "SELECT COALESCE(SUM(length(bytes)),0) FROM image_assets",
                          "SELECT COUNT(*) FROM page_import_chunks", "SELECT COUNT(*) FROM page_reading_heads"}) {
    EXPECT_EQ(count_of(copy, sql), count_of(live, sql)) << sql;
  }
  const auto counts = must(store_count_copy_contents(target));
  EXPECT_EQ(counts.notebooks, 2);
  // One photograph a finished page; their derived images do not count.
  EXPECT_EQ(counts.photographs, 2);
  // The two pages have one original each, so a total above 2 proves that derived images share the
  // table and that the count of 2 above left them out.
  EXPECT_GT(count_of(copy, "SELECT COUNT(*) FROM image_assets"), 2);
}

TEST_F(StoreCopyTest, ACopyWithoutPhotographsEmptiesOnlyImagesNoPageNeedsToBeRead) {
  const std::string target = work.file("paginas.sqlite3");
  const std::string full = work.file("full.sqlite3");
  // Both copies come from the same unchanged store, so whatever differs between them is due to the
  // photographs flag alone.
  const std::uint32_t version = must(store_make_copy_database(live_path, target, false, cancel));
  must(store_make_copy_database(live_path, full, true, cancel));

  auto live = must(store_open_connection_with_flags(live_path, kStoreOpenReadOnlyFlags));
  EXPECT_EQ(version, must(store_read_user_version(live)));
  auto copy = must(store_open_connection_with_flags(target, kStoreOpenReadOnlyFlags));
  // Image rows are kept one for one and only the bytes of some are emptied, so an asset id held by
  // a page still finds its row.
  EXPECT_EQ(count_of(copy, "SELECT COUNT(*) FROM image_assets"), count_of(live, "SELECT COUNT(*) FROM image_assets"));
  // Chunks of the unfinished import are dropped as whole rows; the live count shows there was
  // something to drop.
  EXPECT_EQ(count_of(copy, "SELECT COUNT(*) FROM page_import_chunks"), 0);
  EXPECT_GT(count_of(live, "SELECT COUNT(*) FROM page_import_chunks"), 0);

  // Gives three numbers for one page version: its images, their total bytes and how many are
  // marked leftOut. JSON true is extracted as 1, and IS 1 gives 0 for a missing member where = 1
  // would give NULL.
  const std::string image_state =
      "SELECT COUNT(*), COALESCE(SUM(length(bytes)),0), COALESCE(SUM(json_extract(data,'$.leftOut') IS 1),0) "
      "FROM image_assets WHERE id IN (" +
      images_of_sql() + ")";
  const auto [read_images, read_bytes, read_left_out] =
      must(store_query_row<std::int64_t, std::int64_t, std::int64_t>(copy, image_state, {read_version}));
  // Without at least one image the next two checks would hold as 0 equals 0 and prove nothing.
  EXPECT_GE(read_images, 1);
  EXPECT_EQ(read_bytes, 0);
  EXPECT_EQ(read_left_out, read_images);
  const auto [unread_images, unread_bytes, unread_left_out] =
      must(store_query_row<std::int64_t, std::int64_t, std::int64_t>(copy, image_state, {unread_version}));
  const auto live_unread =
      must(store_query_row<std::int64_t, std::int64_t, std::int64_t>(live, image_state, {unread_version}));
  // The unread version must match the live store in rows and bytes, and the check for more than 0
  // bytes rules out that both are empty.
  EXPECT_EQ(unread_images, std::get<0>(live_unread));
  EXPECT_EQ(unread_bytes, std::get<1>(live_unread));
  EXPECT_GT(unread_bytes, 0);
  EXPECT_EQ(unread_left_out, 0);

  // Stripped photographs still count: their rows remain.
  EXPECT_EQ(must(store_count_copy_contents(target)), must(store_count_copy_contents(full)));
  // Emptying blobs alone does not shrink an SQLite file, because freed pages stay in it until a
  // vacuum, so the size on disk is checked too.
  EXPECT_LT(fs::file_size(target), fs::file_size(full));
}

TEST_F(StoreCopyTest, TheSizesCountWhatACopyWithoutPhotographsLeavesOut) {
  auto guard = must(lock_notebook_store(*test.service));
  auto& live = guard.connection();
  const auto sizes = must(store_copy_sizes(live));
  // Left out: the read page's images and the unfinished import's bytes.
  const std::int64_t left_out =
      must(store_query_value<std::int64_t>(
          live, "SELECT COALESCE(SUM(length(bytes)),0) FROM image_assets WHERE id IN (" + images_of_sql() + ")",
          {read_version})) +
      count_of(live, "SELECT COALESCE(SUM(length(bytes)),0) FROM page_import_chunks");
  EXPECT_EQ(sizes.notebooks, 2);
  EXPECT_EQ(sizes.photographs, must(store_count_copy_contents(live_path)).photographs);
  EXPECT_GT(left_out, 0);
  // The difference must be exact: with 5000 bytes of read images and 3000 bytes of chunks it is
  // 8000. The unread page's images count in both sizes.
  EXPECT_EQ(sizes.used_bytes - sizes.bytes_without_photographs, left_out);
}

TEST(StoreCopySizesTest, AStoreWithoutImagesLeavesNothingOut) {
  TempFolder folder;
  auto connection = must(store_open_connection(folder.file("plain.sqlite3")));
  must(store_execute_batch(connection,
                           "CREATE TABLE notebooks(id TEXT PRIMARY KEY);"
                           "CREATE TABLE image_assets(id TEXT PRIMARY KEY,data TEXT,bytes BLOB);"
                           "CREATE TABLE page_versions(id TEXT PRIMARY KEY,data TEXT);"
                           "CREATE TABLE page_derivatives(page_version_id TEXT,asset_id TEXT);"
                           "CREATE TABLE page_reading_heads(page_version_id TEXT);"
                           "CREATE TABLE page_import_chunks(bytes BLOB);"));
  // The image tables are empty here, the case in which an SQL sum is NULL; the sizes must still
  // come out as numbers with nothing subtracted.
  auto empty = must(store_copy_sizes(connection));
  EXPECT_EQ(empty.photographs, 0);
  EXPECT_EQ(empty.bytes_without_photographs, empty.used_bytes);
  // Table definitions take up database pages, so even a store without rows has a size.
  EXPECT_GT(empty.used_bytes, 0);
}

TEST_F(StoreCopyTest, AFailedCopyAnswersItsFailureAndLeavesNoFile) {
  struct Case {
    std::string name;
    std::string database;
    std::string target;
    std::string code;
  };
  // The first two cases fail at the target and answer the copy's own code. The third fails at the
  // source and must answer what the storage mapping gives for SQLITE_CANTOPEN, which is computed
  // here so that the two stay in step.
  const Case cases[] = {
      {"target folder missing", live_path, work.file("missing/paginas.sqlite3"), "copy_error"},
      {"target is a folder", live_path, work.path().string(), "copy_error"},
      {"live database missing", work.file("none.sqlite3"), work.file("paginas.sqlite3"),
       storage_error_to_app_error(sqlite_failure(SQLITE_CANTOPEN, "")).code},
  };
  for (const auto& c : cases) {
    auto made = store_make_copy_database(c.database, c.target, true, cancel);
    ASSERT_FALSE(made.has_value()) << c.name;
    EXPECT_EQ(made.error().code, c.code) << c.name;
    EXPECT_FALSE(made.error().message.empty()) << c.name;
    // A real failure must stay distinguishable from a copy the user called off.
    EXPECT_NE(made.error().message, kCopyCanceledMessage) << c.name;
  }
  // One case names this folder itself as the target, so it has to survive as well as stay empty.
  EXPECT_TRUE(fs::exists(work.path()));
  EXPECT_TRUE(fs::is_empty(work.path()));
  // SQLite creates a missing file when opened with its create flag; a copy must not do that to its
  // source.
  EXPECT_FALSE(fs::exists(work.file("none.sqlite3")));
}

// ASSERT returns only from this helper, not from the calling test. It keeps error() from being
// read on a result that holds a value.
void expect_canceled(const Result<std::uint32_t>& made) {
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error().code, kCopyCanceledCode);
  EXPECT_EQ(made.error().message, kCopyCanceledMessage);
}

TEST_F(StoreCopyTest, ACopyCalledOffBeforeItStartsLeavesNoFile) {
  cancel = true;
  // Both rounds use the same target name, so the first must leave nothing behind for the second to
  // find.
  for (bool with_photographs : {true, false}) {
    expect_canceled(store_make_copy_database(live_path, work.file("paginas.sqlite3"), with_photographs, cancel));
    EXPECT_TRUE(fs::is_empty(work.path()));
  }
}

TEST(StoreCopyCancelTest, CancellingStopsARunningCopyAtOnceAndLeavesNoFile) {
  TempFolder folder;
  const std::string live = folder.file("large.sqlite3");
  {
    auto connection = must(store_open_connection(live));
    // The recursive query yields 128 rows of 1048576 zero bytes, about 128 MiB in all, so that the
    // cancellation can land while the copy is still running.
    must(store_execute_batch(connection,
                             "CREATE TABLE notebooks(id TEXT PRIMARY KEY);"
                             "CREATE TABLE filler(bytes BLOB);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<128) "
                             "INSERT INTO filler(bytes) SELECT zeroblob(1048576) FROM n;"));
  }
  using Clock = std::chrono::steady_clock;
  std::atomic<bool> never = false;
  // One uncanceled copy measures how long this machine needs, which spares the final check a fixed
  // time limit.
  const auto full_start = Clock::now();
  must(store_make_copy_database(live, folder.file("full.sqlite3"), true, never));
  const auto full_copy = Clock::now() - full_start;

  // A folder apart from the source and the full copy, so that it can be expected to be empty at
  // the end.
  TempFolder work;
  const std::string target = work.file("paginas.sqlite3");
  std::atomic<bool> cancel = false;
  // Releases the canceler if the copy returns before the target file was ever seen; otherwise its
  // loop would not end and join would hang.
  std::atomic<bool> answered = false;
  Clock::time_point canceled_at;
  // The target's appearance shows that the copy has begun. The time is stored before the flag is
  // raised, so it cannot be later than the moment the copy sees the flag.
  std::thread canceler([&] {
    while (!fs::exists(target) && !answered) std::this_thread::yield();
    canceled_at = Clock::now();
    cancel = true;
  });
  auto made = store_make_copy_database(live, target, true, cancel);
  const auto answered_at = Clock::now();
  answered = true;
  // Joining first makes canceled_at, which is not atomic, readable from this thread. A thread
  // still joinable when destroyed would end the program.
  canceler.join();
  expect_canceled(made);
  EXPECT_TRUE(fs::is_empty(work.path()));
  // The interrupt ends the copy long before it would have finished.
  EXPECT_LT(answered_at - canceled_at, full_copy / 2);
}

}  // namespace
}  // namespace kelvra::app::store_copy_test
