// Carry-ups in child processes. One is killed at random moments with
// SIGKILL: each time every page is there and the store passes a quick
// check, in place without the mark, or in place or aside under it (a cut
// move is finished by the purge); and a carry-up afterwards finishes.
// Another measures how far the child's memory grows while it carries a
// store far larger than the growth allowed.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/carry_marks.h"
#include "app/account/known_accounts.h"
#include "app/commands/service_entry.h"
#include "app/service/notebook_service.h"
#include "app/testing/held_bytes.h"
#include "app/testing/killed_child.h"
#include "app/testing/page_store_records.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::carry_task_child_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::held_bytes;

constexpr int kKillRounds = 6;
constexpr int kNotebooks = 3;
// Photographs large enough that the store goes up in a few pieces.
constexpr std::size_t kPhotographBytes = 3 << 20;
// The store whose carry-up is measured: 16 photographs of 4 MiB.
constexpr int kLargeStorePhotographs = 16;
constexpr std::size_t kLargePhotographBytes = 4 << 20;
constexpr std::int64_t kGrowthLimitBytes = 16 << 20;
constexpr char kStarted = 's';
constexpr char kDone = 'd';
constexpr auto kChildCarryTimeout = std::chrono::seconds(60);
constexpr std::string_view kAda = "ada@example.org";

// The child: a service over the data folder carries the store up and says
// when it starts and when the store is carried; with `measure`, it then
// writes how far its held bytes rose above where they were at the start.
[[noreturn]] void carry_child(const fs::path& data, const ServiceSettings& settings, int report_fd, bool measure) {
  ServiceRunTime run_time;
  std::atomic<int> ended{0};  // 1 carried, 2 failed
  auto service = build_notebook_service(data, EventSink([&](const json& event) {
                                          const std::string kind = event.value("kind", "");
                                          if (kind == "carried") ended = 1;
                                          if (kind == "carry" && event.value("stage", "") == "failed") ended = 2;
                                        }),
                                        run_time, settings);
  if (!service) _exit(2);
  if (write(report_fd, &kStarted, 1) != 1) _exit(5);
  const std::int64_t before = held_bytes();
  std::int64_t peak = before;
  start_carry_up(*service);
  const auto until = std::chrono::steady_clock::now() + kChildCarryTimeout;
  while (ended == 0 && std::chrono::steady_clock::now() < until) {
    if (measure) peak = std::max(peak, held_bytes());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (ended != 1) _exit(3);
  if (write(report_fd, &kDone, 1) != 1) _exit(5);
  const std::int64_t growth = peak - before;
  if (measure && write(report_fd, &growth, sizeof growth) != sizeof growth) _exit(5);
  _exit(0);
}

testing::ReportingChildRun run_carry(const fs::path& data, const ServiceSettings& settings,
                                     std::optional<std::chrono::microseconds> delay) {
  return testing::run_reporting_child([&](int fd) { carry_child(data, settings, fd, false); }, delay, kDone);
}

// What a quick check and a count find in a store file (recovering its log
// as any opening would): "ok" and the notebooks, or what went wrong.
std::string store_condition(const fs::path& database) {
  sqlite3* db = nullptr;
  std::string condition = "cannot open";
  if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    auto one = [db](const char* sql) {
      sqlite3_stmt* statement = nullptr;
      std::string text = "no answer";
      if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        text = value == nullptr ? "null" : value;
      }
      sqlite3_finalize(statement);
      return text;
    };
    condition = one("PRAGMA quick_check") + " " + one("SELECT count(*) FROM notebooks");
  }
  sqlite3_close(db);
  return condition;
}

// Every page is there: without a mark in the store in place, under it in
// the kept store once the purge finished a cut move. Answers whether the
// mark was there.
bool expect_every_page(const fs::path& folder) {
  const std::string whole = "ok " + std::to_string(kNotebooks);
  if (!fs::exists(folder / "carried.json")) {
    EXPECT_EQ(store_condition(folder / "notebooks.sqlite3"), whole);
    return false;
  }
  const json mark = json::parse(*read_account_file(folder / "carried.json"));
  const std::string kept = mark.value("keptAs", "");
  EXPECT_TRUE(is_kept_store_name(kept)) << mark.dump();
  purge_kept_store(folder, unix_time_now());
  EXPECT_FALSE(fs::exists(folder / "notebooks.sqlite3"));
  EXPECT_EQ(store_condition(folder / kept), whole);
  return true;
}

void copy_folder_contents(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(to)) fs::remove_all(entry.path());
  fs::copy(from, to, fs::copy_options::recursive);
}

// Makes, in `data`, a signed-in account whose folder holds the device's
// pages (each notebook with its photographs), the question already
// answered; the services that made it are gone before any child is forked.
// Answers the account's folder.
fs::path make_signed_in_pages(const fs::path& data, testing::ProductServiceFake& fake, int notebooks,
                              int photographs_each, std::size_t photograph_bytes) {
  {
    ServiceRunTime run_time;
    auto device = build_notebook_service(data, EventSink([](const json&) {}), run_time, std::nullopt);
    EXPECT_TRUE(device);
    if (!device) return {};
    for (int n = 0; n < notebooks; ++n) {
      const json args{{"commandId", "device-" + std::to_string(n)}, {"title", "Device " + std::to_string(n)}};
      auto created = run_time.run(run_service_command(*device, "create_notebook", args));
      EXPECT_TRUE(created);
      if (!created) return {};
      auto guard = lock_notebook_store(**device);
      for (int p = 0; p < photographs_each; ++p) {
        testing::add_test_image(guard->connection(), (*created)["notebook"]["id"].get<std::string>(), photograph_bytes);
      }
    }
  }
  ServiceRunTime run_time;
  auto signing = build_notebook_service(data, EventSink([](const json&) {}), run_time, fake.settings());
  EXPECT_TRUE(signing);
  if (!signing) return {};
  EXPECT_TRUE(run_time.run(run_service_command(*signing, "account_send_code", {{"to", kAda}})));
  const json args{{"to", kAda}, {"code", fake.code_for(kAda).value_or("")}, {"deviceName", "Linux"}};
  auto entered = run_time.run(run_service_command(*signing, "account_sign_in", args));
  EXPECT_TRUE(entered && entered->value("ok", false));
  const fs::path folder = data / kAccountsFolder / fake.account_of(kAda).value_or("");
  fs::remove(folder / "carry-ask");
  return folder;
}

TEST(CarryUpChildTest, AKilledCarryUpLosesNoPageAndTheNextFinishes) {
  testing::ProductServiceFake fake;
  const ServiceSettings settings = fake.settings();
  testing::TempFolder pristine;
  const fs::path pristine_folder = make_signed_in_pages(pristine.path(), fake, kNotebooks, 1, kPhotographBytes);
  ASSERT_FALSE(pristine_folder.empty());
  testing::TempFolder data;
  const fs::path folder = data.path() / pristine_folder.lexically_relative(pristine.path());

  // How long a whole carry-up takes, to spread the kills over it.
  copy_folder_contents(pristine.path(), data.path());
  const testing::ReportingChildRun whole = run_carry(data.path(), settings, std::nullopt);
  ASSERT_TRUE(whole.done);
  EXPECT_TRUE(expect_every_page(folder));

  std::mt19937 random(88);
  std::uniform_int_distribution<std::int64_t> moment(0, whole.took.count());
  for (int round = 0; round < kKillRounds; ++round) {
    SCOPED_TRACE(round);
    copy_folder_contents(pristine.path(), data.path());
    (void)run_carry(data.path(), settings, std::chrono::microseconds(moment(random)));
    if (expect_every_page(folder)) continue;
    ASSERT_TRUE(run_carry(data.path(), settings, std::nullopt).done);
    EXPECT_TRUE(expect_every_page(folder));
  }
}

// 64 MiB of photographs go up in pieces read from the copy, never the copy
// whole in memory.
TEST(CarryUpChildTest, ASixtyFourMebibyteStoreGoesUpWithinSixteenMebibytesOfGrowth) {
  testing::ProductServiceFake fake;
  testing::TempFolder data;
  const fs::path folder = make_signed_in_pages(data.path(), fake, 1, kLargeStorePhotographs, kLargePhotographBytes);
  ASSERT_FALSE(folder.empty());
  int reports = -1;
  const ServiceSettings settings = fake.settings();
  const pid_t child =
      testing::fork_reporting_child(reports, [&](int fd) { carry_child(data.path(), settings, fd, true); });
  ASSERT_GE(child, 0);
  (void)testing::kill_after_first_report(child, reports, std::nullopt);
  char said = 0;
  std::int64_t growth = -1;
  ASSERT_EQ(read(reports, &said, 1), 1);
  ASSERT_EQ(said, kDone);
  ASSERT_EQ(read(reports, &growth, sizeof growth), static_cast<ssize_t>(sizeof growth));
  close(reports);
  EXPECT_LT(growth, kGrowthLimitBytes) << growth / (1 << 20) << " MiB";
  const json mark = json::parse(*read_account_file(folder / "carried.json"));
  EXPECT_GT(fs::file_size(folder / mark.value("keptAs", "")), std::uintmax_t{64} << 20);
  EXPECT_EQ(fake.carry_pieces().size(), 17u);
}

}  // namespace
}  // namespace kelvra::app::carry_task_child_test
