// Restoring and making copies killed at random moments: a child process
// runs the command through the service and is killed with SIGKILL; the
// store is then the old one or holds every entering notebook whole, and a
// restore tried again finishes what the killed one left undone, or answers
// what it did.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/account/account_files.h"
#include "app/commands/service_entry.h"
#include "app/copy/copies_on_disk.h"
#include "app/file_descriptor.h"
#include "app/service/copy_commands.h"
#include "app/service/notebook_service.h"
#include "app/testing/copy_archives.h"
#include "app/testing/killed_child.h"
#include "app/testing/must.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::copy_commands_crash_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::must;

constexpr int kKillRounds = 6;
constexpr int kCopyNotebooks = 4;
constexpr int kPagesPerNotebook = 3;
constexpr std::size_t kPageImageBytes = 256 * 1024;
constexpr char kStarted = 's';
constexpr char kDone = 'd';
constexpr std::string_view kReceivedId = "killed-restore";
constexpr std::string_view kUnansweredId = "unanswered-restore";

// How the child ends once its command answered "ok": it hands the answer
// on, or it dies before the answer leaves it.
enum class Ending { Answer, DieUnanswered };

bool write_text(int fd, const std::string& text) {
  return write_every_byte(fd, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())) == 0;
}

// The child: a service over the data folder runs one command; it says when
// the service is up and when the command answered "ok", followed by the
// answer's text.
[[noreturn]] void run_command(const fs::path& data_folder, const std::string& name, const json& args, int report_fd,
                              Ending ending) {
  ServiceRunTime run_time;
  auto service = build_notebook_service(data_folder, EventSink([](const json&) {}), run_time);
  if (!service) _exit(2);
  if (write(report_fd, &kStarted, 1) != 1) _exit(5);
  const CommandAnswer answer = run_time.run(run_service_command(*service, name, args));
  if (!answer || answer->value("ok", false) != true) _exit(3);
  if (ending == Ending::DieUnanswered) raise(SIGKILL);
  if (write(report_fd, &kDone, 1) != 1 || !write_text(report_fd, answer->dump())) _exit(5);
  _exit(0);
}

std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// Runs the command in a child and kills it after `delay` (never, when
// none); answers whether it answered before it died, what it answered, and
// how long it ran.
struct ChildRun {
  bool done = false;
  json answer;
  std::chrono::microseconds took{0};
};
ChildRun run_killed(const fs::path& data_folder, const std::string& name, const json& args,
                    std::optional<std::chrono::microseconds> delay, Ending ending = Ending::Answer) {
  int reports = -1;
  const pid_t child =
      testing::fork_reporting_child(reports, [&](int fd) { run_command(data_folder, name, args, fd, ending); });
  EXPECT_GE(child, 0);
  ChildRun run;
  if (child < 0) return run;
  run.took = testing::kill_after_first_report(child, reports, delay);
  char said = 0;
  run.done = read(reports, &said, 1) == 1 && said == kDone;
  if (run.done) run.answer = json::parse(read_to_end(reports), nullptr, false);
  close(reports);
  return run;
}

// What the checks compare: rows per table, after a quick check.
std::map<std::string, std::int64_t> store_state(const fs::path& data_folder) {
  auto store = open_notebook_store(data_folder.string());
  EXPECT_TRUE(store) << store.error().message;
  if (!store) return {};
  EXPECT_EQ(store_query_value<std::string>(store->connection, "PRAGMA quick_check").value_or(""), "ok");
  return testing::table_row_counts(store->connection);
}

void copy_folder_contents(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(to)) fs::remove_all(entry.path());
  fs::copy(from, to, fs::copy_options::recursive);
}

// A copy of several notebooks with pages, photographs and readings, made
// by a service of its own that is gone before any child is forked.
std::string make_copy_bytes(ReadingsMap& readings) {
  testing::TestService source;
  {
    auto guard = must(lock_notebook_store(*source.service));
    for (int n = 0; n < kCopyNotebooks; ++n) {
      const std::string id = testing::add_test_notebook(guard.store(), "Copy " + std::to_string(n));
      for (int p = 0; p < kPagesPerNotebook; ++p) {
        testing::add_test_page(guard.connection(), id);
        testing::add_test_image(guard.connection(), id, kPageImageBytes);
      }
      readings[100 + n] = id;
    }
  }
  std::vector<Reading> carried(readings.begin(), readings.end());
  must(add_readings(source.folder.path(), carried));
  const CommandAnswer made = source.run("copy_make", {{"day", "2026-12-20"}});
  EXPECT_TRUE(made) << made.error().message;
  return made ? testing::read_file(made->at("path").get<std::string>()) : std::string();
}

// A data folder holding one notebook of its own.
void make_live_store(const fs::path& folder) {
  testing::TestService own;
  own.create_notebook("Live");
  own.service.reset();
  copy_folder_contents(own.folder.path(), folder);
}

// Lays the received copy down afresh: nothing of an earlier restore of it
// is left beside it.
void receive_afresh(const fs::path& received, const std::string& copy) {
  copy_remove_received(received);
  fs::remove(copy_restored_path(received));
  testing::write_file(received, copy);
}

CommandAnswer restore_in_parent(const fs::path& data_folder, const json& args) {
  ServiceRunTime run_time;
  auto service = must(build_notebook_service(data_folder, EventSink([](const json&) {}), run_time));
  return run_time.run(run_service_command(service, "copy_restore", args));
}

TEST(CopyCommandsCrashSafety, AKilledRestoreIsFinishedByTheNextOne) {
  ReadingsMap readings;
  const std::string copy = make_copy_bytes(readings);
  ASSERT_FALSE(copy.empty());
  const testing::TempFolder live;
  const testing::TempFolder pristine;
  make_live_store(pristine.path());
  const fs::path received = must(copy_received_path_in_base(kReceivedId));
  const json restore = {{"id", kReceivedId}};
  std::map<std::string, std::int64_t> old;
  std::map<std::string, std::int64_t> whole;
  json answer;

  std::mt19937 random(20261220);
  std::chrono::microseconds restore_time{0};
  for (int round = 0; round <= kKillRounds; ++round) {
    SCOPED_TRACE(round);
    copy_folder_contents(pristine.path(), live.path());
    receive_afresh(received, copy);
    if (round == 0) old = store_state(live.path());

    std::optional<std::chrono::microseconds> delay;
    if (round > 0) delay = std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, restore_time.count())(random));
    const ChildRun run = run_killed(live.path(), "copy_restore", restore, delay);
    if (round == 0) {
      ASSERT_TRUE(run.done);
      restore_time = run.took;
      answer = run.answer;
      whole = store_state(live.path());
      ASSERT_NE(whole, old);
    }
    const auto counts = store_state(live.path());
    EXPECT_TRUE(counts == old || counts == whole) << "the store was left between";

    // A restore killed before it answered is asked again, as its caller
    // would: once more finishes what the killed one left undone, or answers
    // what it did; every reading of the copy is the account's.
    if (!run.done) {
      const CommandAnswer again = restore_in_parent(live.path(), restore);
      ASSERT_TRUE(again) << again.error().message;
      EXPECT_EQ(again->at("entered"), kCopyNotebooks);
      EXPECT_EQ(again->at("total"), kCopyNotebooks + 1);
      EXPECT_EQ(*again, answer);
    }
    EXPECT_EQ(store_state(live.path()), whole);
    EXPECT_EQ(load_readings_file(live.path()), readings);
    EXPECT_FALSE(fs::exists(received));
    EXPECT_FALSE(fs::exists(copy_entered_ids_path(received)));
  }
  fs::remove(copy_restored_path(received));
}

// Killed once the restore is over and before its answer left it: asked
// again, the restore answers what it did, from what it left beside the
// copy, and does nothing twice.
TEST(CopyCommandsCrashSafety, ARestoreKilledBeforeItAnsweredAnswersWhatItDid) {
  ReadingsMap readings;
  const std::string copy = make_copy_bytes(readings);
  ASSERT_FALSE(copy.empty());
  const testing::TempFolder live;
  const testing::TempFolder twin;
  make_live_store(live.path());
  copy_folder_contents(live.path(), twin.path());
  const fs::path received = must(copy_received_path_in_base(kUnansweredId));
  const json restore = {{"id", kUnansweredId}};

  // What the restore answers, from the same copy into the same store.
  receive_afresh(received, copy);
  const ChildRun answered = run_killed(twin.path(), "copy_restore", restore, std::nullopt);
  ASSERT_TRUE(answered.done);
  EXPECT_EQ(answered.answer["entered"], kCopyNotebooks);

  receive_afresh(received, copy);
  const ChildRun killed = run_killed(live.path(), "copy_restore", restore, std::nullopt, Ending::DieUnanswered);
  EXPECT_FALSE(killed.done);
  const auto whole = store_state(live.path());
  EXPECT_EQ(whole, store_state(twin.path()));
  EXPECT_FALSE(fs::exists(received));
  for (int ask = 1; ask <= 2; ++ask) {
    SCOPED_TRACE(ask);
    const CommandAnswer again = restore_in_parent(live.path(), restore);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(*again, answered.answer);
    EXPECT_EQ(store_state(live.path()), whole);
  }
  EXPECT_EQ(load_readings_file(live.path()), readings);
  fs::remove(copy_restored_path(received));
}

TEST(CopyCommandsCrashSafety, AKilledMakeChangesNothing) {
  const testing::TempFolder live;
  {
    testing::TestService source;
    std::string id;
    {
      auto guard = must(lock_notebook_store(*source.service));
      id = testing::add_test_notebook(guard.store(), "Made");
      for (int p = 0; p < kPagesPerNotebook * kCopyNotebooks; ++p) {
        testing::add_test_image(guard.connection(), id, kPageImageBytes);
      }
    }
    must(add_readings(source.folder.path(), std::vector<Reading>{{1, id}}));
    source.service.reset();
    copy_folder_contents(source.folder.path(), live.path());
  }
  const auto counts = store_state(live.path());
  const auto readings_text = read_account_file(live.path() / kReadingsFile);
  const json make = {{"day", "2026-12-20"}, {"id", "killed-make"}};
  const ChildRun full = run_killed(live.path(), "copy_make", make, std::nullopt);
  ASSERT_TRUE(full.done);
  std::mt19937 random(20261221);
  for (int round = 0; round < kKillRounds / 2; ++round) {
    SCOPED_TRACE(round);
    const auto delay = std::chrono::microseconds(std::uniform_int_distribution<std::int64_t>(0, full.took.count())(random));
    run_killed(live.path(), "copy_make", make, delay);
    EXPECT_EQ(store_state(live.path()), counts);
    EXPECT_EQ(read_account_file(live.path() / kReadingsFile), readings_text);
    EXPECT_FALSE(fs::exists(live.path() / kCopiesRecordFile));
  }
}

}  // namespace
}  // namespace kelvra::app::copy_commands_crash_test
