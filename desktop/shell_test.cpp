#include "desktop/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/service/notebook_service.h"
#include "app/testing/temp_folder.h"

namespace kelvra::desktop::shell_test {
namespace {

using nlohmann::json;

// A host that records what the shell asks of it.
class RecordingHost : public WebHost {
 public:
  int run(ShellHandlers) override { return 0; }
  void emit(std::string_view event, const json& payload) override {
    std::lock_guard lock(mutex);
    events.emplace_back(std::string(event), payload);
  }
  void request_exit(int status) override { exits.push_back(status); }
  bool open_with_default_handler(const std::string& address) override {
    opened.push_back(address);
    return true;
  }

  std::mutex mutex;
  std::vector<std::pair<std::string, json>> events;
  std::vector<int> exits;
  std::vector<std::string> opened;
};

struct TestShell {
  explicit TestShell(std::string identifier = "com.kelvra.app.notebook", bool with_data_folder = true)
      : run_time(1, 2), host(std::make_shared<RecordingHost>()) {
    ShellOptions options;
    options.identifier = std::move(identifier);
    if (with_data_folder) options.data_folder = folder.path() / "data";
    options.local_folder = folder.path() / "local";
    shell = std::make_shared<Shell>(host, std::move(options), run_time);
    if (!setup(*shell)) std::abort();
  }

  // Dispatches and waits for the reply; none when the name is refused.
  std::optional<IpcReply> call(std::string name, json payload) {
    auto promise = std::make_shared<std::promise<IpcReply>>();
    auto answer = promise->get_future();
    IpcRequest request{std::move(name), std::move(payload), false};
    if (!dispatch_ipc_command(shell, std::move(request), [promise](IpcReply reply) { promise->set_value(reply); })) {
      return std::nullopt;
    }
    return answer.get();
  }

  json call_value(std::string name, json payload) {
    auto reply = call(std::move(name), std::move(payload));
    if (!reply || !reply->has_value()) {
      ADD_FAILURE() << "no answer";
      return nullptr;
    }
    return json::parse(**reply);
  }

  app::testing::TempFolder folder;
  app::ServiceRunTime run_time;
  std::shared_ptr<RecordingHost> host;
  ShellHandle shell;
};

TEST(ShellDispatchTest, NamesMatchExactlyAndUnknownOnesAreLeftToTheHost) {
  TestShell test;
  for (const char* name : {"startup_Status", "startup_status ", "", "read_data_view", "update_check", "plugin:x"}) {
    EXPECT_FALSE(test.call(name, {{"args", json::object()}})) << name;
  }
  const auto names = dispatched_command_names();
  for (const char* name : {"open_external_link", "finish_close", "startup_status", "copy_opened", "retry_open_store",
                           "list_notebooks", "open_notebook", "preview_math"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST(ShellDispatchTest, AsynchronousCommandsReadArgsAndAnswerJsonText) {
  TestShell test;
  auto created = test.call_value("create_notebook", {{"args", {{"commandId", "c-1"}, {"title", "Shell"}}}, {"x", 1}});
  EXPECT_EQ(created["notebook"]["title"], "Shell");
  // No `args`, or a null one, is the empty object.
  for (const json& payload : {json::object(), json{{"args", nullptr}}}) {
    auto listed = test.call_value("list_notebooks", payload);
    ASSERT_TRUE(listed.is_object() || listed.is_array()) << listed;
  }
  auto refused = test.call("open_notebook", {{"args", json::object()}});
  ASSERT_TRUE(refused && !refused->has_value());
  EXPECT_EQ(refused->error()["code"], "invalid_request");

  IpcRequest bytes{"list_notebooks", nullptr, true};
  std::promise<IpcReply> answer;
  ASSERT_TRUE(dispatch_ipc_command(test.shell, bytes, [&answer](IpcReply reply) { answer.set_value(reply); }));
  EXPECT_EQ(answer.get_future().get().error(),
            "command list_notebooks expected a value for key args but the IPC call used a bytes payload");
}

TEST(ShellDispatchTest, SynchronousCommandsAnswerAtOnce) {
  TestShell test;
  auto status = test.call_value("startup_status", json::object());
  EXPECT_EQ(status["status"], "ready");
  EXPECT_EQ(status["interface"], "notebook");
  EXPECT_EQ(status["platform"], "linux");
  EXPECT_TRUE(status["startedAtMs"].is_null() || status["startedAtMs"].is_number_integer());
  EXPECT_EQ(test.call_value("copy_opened", json::object()), nullptr);

  EXPECT_EQ(test.call("open_external_link", json::object())->error(),
            "command open_external_link missing required key args");
  EXPECT_EQ(test.call_value("open_external_link", {{"args", {{"url", "HTTPS://Example.COM"}}}}), nullptr);
  EXPECT_EQ(test.host->opened, std::vector<std::string>{"https://example.com/"});
}

TEST(ShellSetupTest, WithoutADataFolderTheRuntimeIsBlockedAndClosingIsNotHeld) {
  TestShell test("com.kelvra.app.notebook", false);
  auto status = test.call_value("startup_status", json::object());
  EXPECT_EQ(status["status"], "blocked");
  EXPECT_EQ(status["error"]["code"], "storage_unavailable");
  EXPECT_EQ(status["storePath"], nullptr);
  EXPECT_EQ(test.call("list_notebooks", json::object())->error()["code"], "storage_unavailable");
  EXPECT_TRUE(handle_window_close(*test.shell));
  EXPECT_TRUE(test.host->events.empty());
}

TEST(ShellCloseTest, ARunningServiceHoldsTheCloseUntilFinishClose) {
  TestShell test;
  EXPECT_FALSE(handle_window_close(*test.shell));
  EXPECT_FALSE(handle_exit_request(*test.shell));
  ASSERT_EQ(test.host->events.size(), 2u);
  EXPECT_EQ(test.host->events[0], (std::pair<std::string, json>{"kelvra-close-requested", nullptr}));

  // A provider result still waiting to be saved keeps the close held.
  app::ServiceHandle service = slot_service_handle(*test.shell->runtime).value();
  (*service->held_guide_results.lock())->emplace("request-1", json::object());
  EXPECT_EQ(test.call("finish_close", json::object())->error()["code"], "provider_save_pending");
  EXPECT_TRUE(test.host->exits.empty());
  (*service->held_guide_results.lock())->clear();

  EXPECT_EQ(test.call_value("finish_close", json::object()), nullptr);
  EXPECT_EQ(test.host->exits, std::vector<int>{0});
  EXPECT_TRUE(handle_window_close(*test.shell));
  EXPECT_TRUE(handle_exit_request(*test.shell));
  EXPECT_TRUE(service->stopping.load());
}

TEST(ShellCloseTest, TheReleaseBuildNeverHoldsAClose) {
  TestShell test("com.kelvra.app");
  EXPECT_EQ(test.call_value("startup_status", json::object())["interface"], "corrector");
  EXPECT_TRUE(handle_window_close(*test.shell));
  EXPECT_TRUE(handle_exit_request(*test.shell));
  EXPECT_TRUE(test.host->events.empty());
}

TEST(ShellStartTimeTest, AClockBeforeTheEpochCountsAsZero) {
  using std::chrono::system_clock;
  EXPECT_EQ(epoch_milliseconds(system_clock::time_point(std::chrono::milliseconds(-5))), 0);
  EXPECT_EQ(epoch_milliseconds(system_clock::time_point(std::chrono::microseconds(1'234'999))), 1234);
}

}  // namespace
}  // namespace kelvra::desktop::shell_test
