// A writer killed at any moment loses nothing it acknowledged and leaves
// nothing half written: a child process applies notebook commands in a loop
// and reports each one after it returned; the test kills it with SIGKILL at
// random moments, reopens the store and checks what is there.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "app/store/command_applier.h"
#include "app/store/notebook_store.h"
#include "app/testing/notebook_fixture.h"

namespace kelvra::app::crash_safety_test {
namespace {

// Enough kills to land in every phase of a command (before BEGIN, inside the
// transaction, during COMMIT) while the test stays quick.
constexpr int kKillRounds = 8;
// A generous bound for opening the store and applying one command, even on a
// loaded machine under the sanitizers.
constexpr int kFirstCommandTimeoutMs = 60000;

std::string command_id_of(std::int64_t index) { return "cmd-" + std::to_string(index); }
std::string title_of(std::int64_t index) { return "Title " + std::to_string(index); }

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
    if (!apply_notebook_command(*store, "rename_notebook", std::move(args))) _exit(4);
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
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      run_writer(folder.path().string(), notebook_id, pipe_fds[1]);
    }
    close(pipe_fds[1]);
    // Wait for the writer's first acknowledged command of this round (so a
    // loaded machine cannot starve the test), then kill it at a random moment
    // of the commands that follow.
    pollfd ready{.fd = pipe_fds[0], .events = POLLIN, .revents = 0};
    ASSERT_EQ(poll(&ready, 1, kFirstCommandTimeoutMs), 1) << "the writer never got a command through";
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself with " << WEXITSTATUS(status);
    std::int64_t index = 0;
    while (read(pipe_fds[0], &index, sizeof index) == sizeof index) acknowledged.insert(index);
    close(pipe_fds[0]);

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
      auto replayed = apply_notebook_command(*store, "rename_notebook", args);
      ASSERT_TRUE(replayed) << replayed.error().message;
      EXPECT_EQ((*replayed)["baseRevision"], *applied);
      EXPECT_EQ((*replayed)["commandId"], command_id_of(*applied - 1));
    }
    auto integrity = store_query_value<std::string>(connection, "PRAGMA integrity_check");
    ASSERT_TRUE(integrity);
    EXPECT_EQ(*integrity, "ok");
  }
}

}  // namespace
}  // namespace kelvra::app::crash_safety_test
