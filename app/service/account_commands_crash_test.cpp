// A first sign-in killed at random moments: a child process signs in over
// a device store through the service and is killed with SIGKILL. Each time
// the store is whole, in one folder, with every notebook; and a sign-in
// afterwards finishes, with the store in the account's folder.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/known_accounts.h"
#include "app/commands/service_entry.h"
#include "app/providers/account_requests.h"
#include "app/service/notebook_service.h"
#include "app/testing/killed_child.h"
#include "app/testing/product_service_fake.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::account_commands_crash_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kKillRounds = 8;
constexpr int kDeviceNotebooks = 2;
constexpr char kStarted = 's';
constexpr char kDone = 'd';
constexpr std::string_view kAddress = "ada@example.org";
constexpr std::string_view kAddressInQuery = "ada%40example.org";

// The child: a service over the data folder asks for a code, reads it from
// the fake's control endpoint and signs in; it says when it starts signing
// in and when the sign-in answered "ok".
[[noreturn]] void sign_in_child(const fs::path& data, const ServiceSettings& settings, int report_fd) {
  ServiceRunTime run_time;
  auto service = build_notebook_service(data, EventSink([](const json&) {}), run_time, settings);
  if (!service) _exit(2);
  const CommandAnswer sent = run_time.run(run_service_command(*service, "account_send_code", {{"to", kAddress}}));
  if (!sent || sent->value("ok", false) != true) _exit(3);
  ServiceRequest asked{.method = HttpMethod::Get,
                       .path = "/fake/code?to=" + std::string(kAddressInQuery),
                       .body = std::nullopt,
                       .timeout = kServiceRequestTimeout,
                       .with_session = false};
  const ServiceOutcome code = run_time.run(send_service_request((*service)->account_client, asked, std::nullopt));
  if (!code || code->status != 200 || !code->body->is_object()) _exit(4);
  if (write(report_fd, &kStarted, 1) != 1) _exit(5);
  const json args{{"to", kAddress}, {"code", code->body->value("code", "")}, {"deviceName", "Linux"}};
  const CommandAnswer entered = run_time.run(run_service_command(*service, "account_sign_in", args));
  if (!entered || entered->value("ok", false) != true) _exit(6);
  if (write(report_fd, &kDone, 1) != 1) _exit(5);
  _exit(0);
}

testing::ReportingChildRun run_sign_in(const fs::path& data, const ServiceSettings& settings,
                                       std::optional<std::chrono::microseconds> delay) {
  return testing::run_reporting_child([&](int fd) { sign_in_child(data, settings, fd); }, delay, kDone);
}

// The folders that hold a store: the data folder and every account's.
std::vector<fs::path> store_folders(const fs::path& data) {
  std::vector<fs::path> found;
  if (fs::exists(data / kNotebookDatabaseFileName)) found.push_back(data);
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(data / kAccountsFolder, missing)) {
    if (fs::exists(entry.path() / kNotebookDatabaseFileName)) found.push_back(entry.path());
  }
  return found;
}

// The store is in exactly one folder, passes a quick check and holds every
// notebook; answers that folder.
fs::path expect_one_whole_store(const fs::path& data) {
  const std::vector<fs::path> folders = store_folders(data);
  EXPECT_EQ(folders.size(), 1u);
  if (folders.size() != 1) return {};
  auto store = open_notebook_store(folders[0].string());
  EXPECT_TRUE(store) << store.error().message;
  if (!store) return {};
  EXPECT_EQ(store_query_value<std::string>(store->connection, "PRAGMA quick_check").value_or(""), "ok");
  EXPECT_EQ(store_query_value<std::int64_t>(store->connection, "SELECT count(*) FROM notebooks").value_or(-1),
            kDeviceNotebooks);
  return folders[0];
}

void copy_folder_contents(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::directory_iterator(to)) fs::remove_all(entry.path());
  fs::copy(from, to, fs::copy_options::recursive);
}

TEST(AccountSignInCrashTest, AKilledFirstSignInLeavesTheStoreWholeInOneFolderAndTheNextFinishes) {
  testing::ProductServiceFake fake;
  std::atomic<std::int64_t> ahead{0};
  fake.set_clock([&] { return unix_time_now() + ahead.load(); });
  const ServiceSettings settings = fake.settings();

  // The device's own store, made by a service that is gone before any child
  // is forked.
  testing::TempFolder pristine;
  {
    ServiceRunTime run_time;
    auto device = build_notebook_service(pristine.path(), EventSink([](const json&) {}), run_time, std::nullopt);
    ASSERT_TRUE(device);
    for (int n = 0; n < kDeviceNotebooks; ++n) {
      const json args{{"commandId", "device-" + std::to_string(n)}, {"title", "Device " + std::to_string(n)}};
      ASSERT_TRUE(run_time.run(run_service_command(*device, "create_notebook", args)));
    }
  }
  testing::TempFolder data;

  // How long a whole first sign-in takes, to spread the kills over it.
  copy_folder_contents(pristine.path(), data.path());
  ahead += testing::kFakeCodeWaitSeconds + 1;
  const testing::ReportingChildRun whole = run_sign_in(data.path(), settings, std::nullopt);
  ASSERT_TRUE(whole.done);
  const std::string account = fake.account_of(kAddress).value_or("");
  EXPECT_EQ(expect_one_whole_store(data.path()), data.path() / kAccountsFolder / account);

  std::mt19937 random(87);
  std::uniform_int_distribution<std::int64_t> moment(0, whole.took.count());
  for (int round = 0; round < kKillRounds; ++round) {
    SCOPED_TRACE(round);
    copy_folder_contents(pristine.path(), data.path());
    ahead += testing::kFakeCodeWaitSeconds + 1;
    (void)run_sign_in(data.path(), settings, std::chrono::microseconds(moment(random)));
    expect_one_whole_store(data.path());

    ahead += testing::kFakeCodeWaitSeconds + 1;
    ASSERT_TRUE(run_sign_in(data.path(), settings, std::nullopt).done);
    EXPECT_EQ(expect_one_whole_store(data.path()), data.path() / kAccountsFolder / account);
    EXPECT_EQ(load_known_accounts(data.path()).current, account);
  }
}

}  // namespace
}  // namespace kelvra::app::account_commands_crash_test
