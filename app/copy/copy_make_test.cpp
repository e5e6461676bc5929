/*
 * Runs whole copy makes against real database files and judges them by what is left on disk and by
 * what the verifying and restoring readers get back. A successful make must leave one file in its
 * copy folder, while a failed or canceled one must take the folder away with it. The fixture
 * supplies a small live store to the first two tests; the cancel test builds its own large
 * database, so that a second thread has time to step in while the copy runs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/account/account_files.h"
#include "app/copy/copies_on_disk.h"
#include "app/copy/copy_file.h"
#include "app/store/notebook_snapshot.h"
#include "app/store/sql.h"
#include "app/testing/must.h"
#include "app/testing/photographed_pages.h"
#include "app/testing/service_fixture.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::copy_make_test {
namespace {

namespace fs = std::filesystem;
using testing::must;
using testing::TempFolder;
using testing::TestService;

std::vector<fs::path> entries_of(const fs::path& folder) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path().filename());
  return entries;
}

// The day carries a time on purpose, as only its first ten characters may reach the file name.
// With no removal folder the work folder is removed in place, before the make answers, so the
// tests can look at the disk straight away without waiting.
CopyMakeInputs inputs_for(const std::string& database, const fs::path& copy_folder, bool with_photographs) {
  return CopyMakeInputs{.database_path = database,
                        .copy_folder = copy_folder,
                        .account = {"acc-1", "Ana"},
                        .made = 1'765'000'000,
                        .day = "2026-12-15T10:00",
                        .with_photographs = with_photographs,
                        .learning = {{"kelvra-paths", {1, 2}}},
                        .settings = {{"kelvra-voz", "on"}},
                        .readings = nlohmann::json::object(),
                        .removal_folder = {}};
}

// A live store of two notebooks, one with a photographed page.
class CopyMakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string photographed = test.create_notebook("Photographed");
    test.create_notebook("Plain");
    testing::add_photographed_page(test, photographed, "import-1", testing::seeded_photograph(1));
    // The store is locked just to read its path. The guard ends with this function, so no test
    // makes a copy while still holding it.
    auto guard = must(lock_notebook_store(*test.service));
    live_path = store_database_path(guard.store());
  }

  // Has to live as long as the test does, since `live_path` names a database that belongs to this
  // service.
  TestService test;
  std::string live_path;
};

TEST_F(CopyMakeTest, AMadeCopyIsOneTheReadersAcceptWithItsCounts) {
  for (const bool with_photographs : {true, false}) {
    SCOPED_TRACE(with_photographs);
    const TempFolder account;
    // The readings are put in the account folder while the inputs carry an empty object, so the
    // readings found in the copy further down can only have come from that folder.
    must(add_readings(account.path(), std::vector<Reading>{{12, "nb-x"}, {-3, "nb-y"}}));
    const fs::path copy_folder = must(copy_new_copy_folder());
    const MadeCopy made = must(copy_make_task("make-1", inputs_for(live_path, copy_folder, with_photographs),
                                              account.path()));

    EXPECT_EQ(made.name, "Kelvra-copy-2026-12-15.kelvra");
    EXPECT_EQ(made.path, copy_folder / made.name);
    EXPECT_EQ(made.bytes, fs::file_size(made.path));
    EXPECT_EQ(made.made, 1'765'000'000);
    EXPECT_EQ(made.pages, 2);
    // Expected to be 1 in both rounds: asking for a copy without photographs does not drop the
    // photograph of an unread page, so it is still counted.
    EXPECT_EQ(made.photographs, 1);
    EXPECT_EQ(made.with_photographs, with_photographs);
    // Only the copy file is left: the work folder went.
    EXPECT_EQ(entries_of(copy_folder), std::vector<fs::path>{made.name});
    EXPECT_EQ(copy_hand_file(made.path).value(), made.path);

    const First first = copy_verify_file(made.path, "acc-1").value();
    EXPECT_EQ(first.account, (Made{"acc-1", "Ana"}));
    EXPECT_EQ(first.pages, 2);
    EXPECT_EQ(first.photographs, 1);
    EXPECT_EQ(first.with_photographs, with_photographs);
    EXPECT_EQ(first.store, kNotebookStoreVersion);
    EXPECT_EQ(first.entries.size(), 4u);

    // Declared ahead of the connection opened below, and so destroyed after it: the database is
    // closed before its folder goes.
    const TempFolder restore_base;
    auto opened = copy_open_for_restore(made.path, "acc-1", restore_base.path());
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->learning, (nlohmann::json{{"kelvra-paths", {1, 2}}}));
    // The page numbers become text keys in the JSON object, so 12 is found under "12" and -3 under
    // "-3".
    EXPECT_EQ(opened->readings, (nlohmann::json{{"-3", "nb-y"}, {"12", "nb-x"}}));
    auto copied = must(store_open_connection((opened->work_folder / "notebooks.sqlite3").string()));
    // Assets listed as page derivatives are left out, so that a derived image cannot make the sum
    // positive in place of the photograph. Without COALESCE the sum over no rows would be NULL
    // rather than 0.
    const auto bytes = must(store_query_value<std::int64_t>(
        copied, "SELECT COALESCE(SUM(length(bytes)),0) FROM image_assets WHERE id NOT IN "
                "(SELECT asset_id FROM page_derivatives)"));
    // The only photograph's page is unread, so it keeps its bytes either way.
    EXPECT_GT(bytes, 0);
  }
}

TEST_F(CopyMakeTest, AFailedMakeLeavesNoCopyFolder) {
  const TempFolder account;
  struct Case {
    const char* name;
    CopyMakeInputs inputs;
    std::string code;  // empty: the store's own failure
  };
  const fs::path missing_store = account.path() / "missing.sqlite3";
  std::vector<Case> cases = {
      {"no store", inputs_for(missing_store.string(), must(copy_new_copy_folder()), true), ""},
      {"a value that is not UTF-8", inputs_for(live_path, must(copy_new_copy_folder()), true), "invalid_data"},
  };
  // The byte 0xff never occurs in valid UTF-8, so this setting cannot be encoded as JSON. The
  // store itself is good, which leaves the value as the only cause of failure.
  cases[1].inputs.settings = {{"kelvra-voz", "\xff"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto made = copy_make_task("make-2", c.inputs, account.path());
    ASSERT_FALSE(made.has_value());
    if (!c.code.empty()) {
      EXPECT_EQ(made.error().code, c.code);
    }
    // Stricter than after a success: the copy folder itself must be gone, not just the work folder
    // inside it.
    EXPECT_FALSE(fs::exists(c.inputs.copy_folder));
  }
}

constexpr std::chrono::milliseconds kCancelAnswerLimit{1000};

TEST(CopyMakeCancelTest, ACancelByIdStopsTheMakeAtOnceAndLeavesNothing) {
  testing::test_copies_base_folder();
  const TempFolder live_folder;
  const std::string live = live_folder.file("large.sqlite3");
  {
    // The inner scope closes the connection before the make starts, so the copy reads a finished
    // database that the test no longer holds open.
    auto connection = must(store_open_connection(live));
    // The recursion yields i from 1 to 128, and each row stores 1,048,576 zero bytes, which makes
    // 134,217,728 bytes or 128 MiB of filler to copy.
    must(store_execute_batch(connection,
                             "CREATE TABLE notebooks(id TEXT PRIMARY KEY);"
                             "CREATE TABLE image_assets(id TEXT PRIMARY KEY, bytes BLOB);"
                             "CREATE TABLE page_derivatives(asset_id TEXT);"
                             "CREATE TABLE filler(bytes BLOB);"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<128) "
                             "INSERT INTO filler(bytes) SELECT zeroblob(1048576) FROM n;"));
  }
  const TempFolder account;
  const fs::path copy_folder = must(copy_new_copy_folder());
  using Clock = std::chrono::steady_clock;
  // Shared by both threads. It ends the canceler's wait if the make returns before the database
  // file is ever seen; otherwise the join below could hang.
  std::atomic<bool> answered = false;
  Clock::time_point canceled_at;
  std::thread canceler([&] {
    // Once the database copy has begun in the work folder.
    const auto copying = [&] {
      std::error_code error;
      // The search is recursive because the database is copied into a work folder inside the copy
      // folder, not into the copy folder itself.
      for (const auto& entry : fs::recursive_directory_iterator(copy_folder, error)) {
        if (entry.path().filename() == "paginas.sqlite3") return true;
      }
      return false;
    };
    while (!answered && !copying()) std::this_thread::yield();
    // Taken before the cancel is sent, so the measured span includes the cancel call. The main
    // thread reads it only after the join, which is why it needs no atomic.
    canceled_at = Clock::now();
    copy_cancel_by_id("make-cancel");
  });
  // Blocks this thread until the make ends, so the cancel has to come from the other one, under
  // the same id.
  const auto made = copy_make_task("make-cancel", inputs_for(live, copy_folder, true), account.path());
  const auto answered_at = Clock::now();
  answered = true;
  // Joined ahead of the first ASSERT, which returns from the test when it fails: destroying a
  // thread that is still joinable would end the whole program.
  canceler.join();
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), copy_canceled_error());
  EXPECT_FALSE(fs::exists(copy_folder));
  // The cancel is seen between two steps of the copy, well before the 128
  // MiB would be copied; the bound leaves room for a machine so busy that
  // either thread waits a while for its turn.
  EXPECT_LT(answered_at - canceled_at, kCancelAnswerLimit);
}

}  // namespace
}  // namespace kelvra::app::copy_make_test
