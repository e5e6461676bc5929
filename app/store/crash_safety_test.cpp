// A writer killed at any moment loses nothing it acknowledged and leaves
// nothing half written: a child process applies notebook commands in a loop
// and reports each one after it returned; the test kills it with SIGKILL at
// random moments, reopens the store and checks what is there. Entering a
// copy's notebooks is killed the same way: the store is then the old one or
// holds every entering notebook whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/command_applier.h"
#include "app/store/notebook_store.h"
#include "app/store/store_copy.h"
#include "app/testing/killed_child.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"

namespace kelvra::app::crash_safety_test {
namespace {

// Enough kills to land in every phase of a command (before BEGIN, inside the
// transaction, during COMMIT) while the test stays quick.
constexpr int kKillRounds = 8;

std::string command_id_of(std::int64_t index) { return "cmd-" + std::to_string(index); }
std::string title_of(std::int64_t index) { return "Title " + std::to_string(index); }

using testing::first_report_came;
using testing::fork_reporting_child;

std::string must_text(StoreConnection& connection, const std::string& sql) {
  auto text = store_query_value<std::string>(connection, sql);
  EXPECT_TRUE(text.has_value());
  return text.value_or("");
}

// The child: applies renames one after another from the stored revision on
// and writes the index of every command that returned successfully.
[[noreturn]] void run_writer(const std::string& folder, const std::string& notebook_id, int report_fd) {
  auto store = open_notebook_store(folder);
  if (!store) _exit(2);
  auto revision = store_query_value<std::int64_t>(store->connection, "SELECT revision FROM notebooks WHERE id=?1",
                                                  {notebook_id});
  if (!revision) _exit(3);
  for (std::int64_t index = *revision - 1;; ++index) {
    nlohmann::json args = {{"commandId", command_id_of(index)},
                           {"notebookId", notebook_id},
                           {"expectedRevision", index + 1},
                           {"payload", {{"title", title_of(index)}}}};
    if (!apply_notebook_command(*store, "rename_notebook", read_received_mutation(std::move(args)))) _exit(4);
    if (write(report_fd, &index, sizeof index) != sizeof index) _exit(5);
  }
}

TEST(NotebookStoreCrashSafety, KilledWriterLosesNoAcknowledgedCommand) {
  testing::TempFolder folder;
  std::string notebook_id;
  {
    auto store = testing::open_test_store(folder);
    notebook_id = testing::add_test_notebook(store);
  }

  std::mt19937 random(20261217);
  std::uniform_int_distribution<int> delay_us(0, 50000);
  std::set<std::int64_t> acknowledged;
  for (int round = 0; round < kKillRounds; ++round) {
    int reports = -1;
    const pid_t child =
        fork_reporting_child(reports, [&](int fd) { run_writer(folder.path().string(), notebook_id, fd); });
    ASSERT_GE(child, 0);
    // Wait for the writer's first acknowledged command of this round (so a
    // loaded machine cannot starve the test), then kill it at a random moment
    // of the commands that follow.
    ASSERT_TRUE(first_report_came(reports)) << "the writer never got a command through";
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself with " << WEXITSTATUS(status);
    std::int64_t index = 0;
    while (read(reports, &index, sizeof index) == sizeof index) acknowledged.insert(index);
    close(reports);

    auto store = open_notebook_store(folder.path().string());
    ASSERT_TRUE(store) << store.error().message;
    auto& connection = store->connection;
    auto applied = store_query_value<std::int64_t>(connection, "SELECT COUNT(*) FROM commands");
    auto revision = store_query_value<std::int64_t>(connection, "SELECT revision FROM notebooks WHERE id=?1",
                                                    {notebook_id});
    ASSERT_TRUE(applied && revision);
    // Every applied command raised the revision by exactly one: no receipt
    // without its change, no change without its receipt.
    EXPECT_EQ(*revision, 1 + *applied);
    for (std::int64_t i = 0; i < *applied; ++i) {
      auto stored = store_query_row_if_any<std::string>(connection, "SELECT result FROM commands WHERE id=?1",
                                                        {command_id_of(i)});
      ASSERT_TRUE(stored && *stored) << "missing receipt " << i;
    }
    ASSERT_FALSE(acknowledged.empty());
    if (!acknowledged.empty()) {
      EXPECT_LT(*acknowledged.rbegin(), *applied);
    }
    if (*applied > 0) {
      auto title = store_query_value<std::string>(connection, "SELECT title FROM notebooks WHERE id=?1",
                                                  {notebook_id});
      ASSERT_TRUE(title);
      EXPECT_EQ(*title, title_of(*applied - 1));
      // Replaying the newest command answers its stored mutation.
      nlohmann::json args = {{"commandId", command_id_of(*applied - 1)},
                             {"notebookId", notebook_id},
                             {"expectedRevision", *applied},
                             {"payload", {{"title", title_of(*applied - 1)}}}};
      auto replayed = apply_notebook_command(*store, "rename_notebook", read_received_mutation(args));
      ASSERT_TRUE(replayed) << replayed.error().message;
      EXPECT_EQ((*replayed)["baseRevision"], *applied);
      EXPECT_EQ((*replayed)["commandId"], command_id_of(*applied - 1));
    }
    auto integrity = store_query_value<std::string>(connection, "PRAGMA integrity_check");
    ASSERT_TRUE(integrity);
    EXPECT_EQ(*integrity, "ok");
  }
}

// Enough notebooks, pages and image bytes that entering them takes a while
// to kill into, few enough to keep the test quick under the sanitizers.
constexpr int kEnteringNotebooks = 5;
constexpr int kPagesPerNotebook = 6;
constexpr std::size_t kPageImageBytes = 256 * 1024;
constexpr char kEnteringStarted = 's';
constexpr char kEnteringDone = 'd';

// The child: opens the store, says so, enters the copy and says so again.
[[noreturn]] void run_enterer(const std::string& folder, const std::string& copy_path, int report_fd) {
  auto store = open_notebook_store(folder);
  if (!store) _exit(2);
  if (write(report_fd, &kEnteringStarted, 1) != 1) _exit(5);
  if (!store_enter_copy(store->connection, copy_path)) _exit(3);
  if (write(report_fd, &kEnteringDone, 1) != 1) _exit(5);
  _exit(0);
}

// Puts the live store back as it was before any entering.
void restore_live_store(const std::filesystem::path& folder, const std::filesystem::path& pristine) {
  namespace fs = std::filesystem;
  const fs::path database = folder / kNotebookDatabaseFileName;
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(database.string() + suffix);
  fs::copy_file(pristine, database, fs::copy_options::overwrite_existing);
}

TEST(NotebookStoreCrashSafety, KilledEnteringLeavesTheOldStoreOrEveryNotebookWhole) {
  namespace fs = std::filesystem;
  testing::TempFolder live_folder;
  testing::TempFolder copy_folder;
  testing::TempFolder keep;
  {
    auto live = testing::open_test_store(live_folder);
    testing::add_test_page(live.connection, testing::add_test_notebook(live, "Live"));
  }
  const fs::path pristine = keep.path() / "live.sqlite3";
  fs::copy_file(live_folder.path() / kNotebookDatabaseFileName, pristine);
  fs::copy_file(pristine, copy_folder.path() / kNotebookDatabaseFileName);
  std::map<std::string, std::int64_t> whole;
  {
    auto copy = testing::open_test_store(copy_folder);
    for (int n = 0; n < kEnteringNotebooks; ++n) {
      const std::string id = testing::add_test_notebook(copy, "Copy " + std::to_string(n));
      for (int p = 0; p < kPagesPerNotebook; ++p) {
        const auto page = testing::add_test_page(copy.connection, id);
        testing::add_test_image(copy.connection, id, kPageImageBytes);
        testing::add_test_extraction_attempt(copy.connection, id, page.version.id, "complete");
      }
    }
    whole = testing::table_row_counts(copy.connection);
  }
  ASSERT_TRUE(store_prepare_copy_database(copy_folder.path().string()));
  const std::string copy_path = (copy_folder.path() / kNotebookDatabaseFileName).string();
  std::map<std::string, std::int64_t> old;
  {
    auto live = testing::open_test_store(live_folder);
    old = testing::table_row_counts(live.connection);
  }
  ASSERT_NE(old, whole);

  std::mt19937 random(20261220);
  // The first round runs to its end and measures how long entering takes;
  // the others are killed at a random moment within that time.
  std::chrono::microseconds entering_time{0};
  int whole_rounds = 0;
  for (int round = 0; round <= kKillRounds; ++round) {
    restore_live_store(live_folder.path(), pristine);
    int reports = -1;
    const pid_t child =
        fork_reporting_child(reports, [&](int fd) { run_enterer(live_folder.path().string(), copy_path, fd); });
    ASSERT_GE(child, 0);
    ASSERT_TRUE(first_report_came(reports)) << "the child never opened the store";
    char said = 0;
    ASSERT_EQ(read(reports, &said, 1), 1);
    ASSERT_EQ(said, kEnteringStarted);
    const auto started = std::chrono::steady_clock::now();
    bool done = false;
    if (round == 0) {
      ASSERT_EQ(read(reports, &said, 1), 1);
      ASSERT_EQ(said, kEnteringDone);
      done = true;
      entering_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
    } else {
      std::uniform_int_distribution<std::int64_t> delay_us(0, entering_time.count());
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
      kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0) << "the child failed with " << WEXITSTATUS(status);
    if (!done) done = read(reports, &said, 1) == 1 && said == kEnteringDone;
    close(reports);

    auto store = open_notebook_store(live_folder.path().string());
    ASSERT_TRUE(store) << store.error().message;
    EXPECT_EQ(must_text(store->connection, "PRAGMA quick_check"), "ok");
    const auto counts = testing::table_row_counts(store->connection);
    if (done) {
      EXPECT_EQ(counts, whole) << "round " << round;
    } else {
      EXPECT_TRUE(counts == old || counts == whole) << "round " << round << " left the store between";
    }
    if (counts == whole) ++whole_rounds;
  }
  EXPECT_GE(whole_rounds, 1);
}

}  // namespace
}  // namespace kelvra::app::crash_safety_test
