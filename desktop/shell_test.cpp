/*
 * Runs the whole shell against real service code in temporary folders, with either a recording
 * host or the loopback server in place of a window. Most tests build a `TestShell`, which performs
 * the setup, then send commands through the dispatcher and wait for the reply, or call the close
 * rules directly. What the shell asked of the host is read back from the recorder. The last shell
 * test raises real signals at a running loopback host and then reads the store to see what the
 * stop recorded.
 */
#include "desktop/shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <nlohmann/json.hpp>

#include "app/commands/service_entry.h"
#include "app/service/notebook_service.h"
#include "app/store/sql.h"
#include "app/testing/temp_folder.h"
#include "desktop/platform/loopback_host.h"
#include "desktop/test_identifier.h"
#include "desktop/testing/shell_on_loopback.h"

namespace kelvra::desktop::shell_test {
namespace {

using nlohmann::json;

// A host that records what the shell asks of it.
class RecordingHost : public WebHost {
 public:
  // Returns without calling any handler; the tests call the shell's functions themselves.
  int run(ShellHandlers) override { return 0; }
  void emit(std::string_view event, const json& payload) override {
    // Service events can arrive from asynchronous command tasks, so the list is locked while it
    // grows.
    std::lock_guard lock(mutex);
    events.emplace_back(std::string(event), payload);
  }
  void request_exit(int status) override { exits.push_back(status); }
  // Claims a listening page at all times; the case of a page that has gone is left to the loopback
  // test.
  bool has_listener() const override { return true; }
  bool open_with_default_handler(const std::string& address) override {
    opened.push_back(address);
    return true;
  }
  // Answers before returning, with a default-built place, so no test waits on a dialog.
  void ask_save_place(SaveFileQuestion, SavePlaceResponder answer) override { answer(SavePlace{}); }

  std::mutex mutex;
  std::vector<std::pair<std::string, json>> events;
  std::vector<int> exits;
  std::vector<std::string> opened;
};

// A shell that has been through setup, together with everything it depends on. The default
// identifier gives the notebook interface, and "com.kelvra.app" the corrector.
struct TestShell {
  explicit TestShell(std::string identifier = "com.kelvra.app.notebook", bool with_data_folder = true)
      : run_time(1, 2), host(std::make_shared<RecordingHost>()) {
    ShellOptions options;
    options.identifier = std::move(identifier);
    // Without this the option stays empty, which is how a test gets a blocked runtime.
    if (with_data_folder) options.data_folder = folder.path() / "data";
    options.local_folder = folder.path() / "local";
    start(std::move(options));
  }

  // Takes finished options as they are; the folders they name belong to the caller, who must keep
  // them for as long as this shell runs.
  explicit TestShell(ShellOptions options) : run_time(1, 2), host(std::make_shared<RecordingHost>()) {
    start(std::move(options));
  }

  void start(ShellOptions options) {
    shell = std::make_shared<Shell>(host, std::move(options), run_time);
    // Aborts because a constructor cannot use the fatal test assertions. A service that fails to
    // start does not end up here: setup still succeeds and leaves the runtime blocked.
    if (!setup(*shell)) std::abort();
  }

  // Dispatches and waits for the reply; none when the name is refused.
  std::optional<IpcReply> call(std::string name, json payload) {
    // Shared with the responder, since the reply may come from another thread. If the name is
    // refused the promise is dropped and nobody waits on it.
    auto promise = std::make_shared<std::promise<IpcReply>>();
    auto answer = promise->get_future();
    // The last two fields say that the body is not bytes and that the host keeps no slot for a
    // function to call when the page goes.
    IpcRequest request{std::move(name), std::move(payload), false, {}};
    if (!dispatch_ipc_command(shell, std::move(request), [promise](IpcReply reply) { promise->set_value(reply); })) {
      return std::nullopt;
    }
    // Waits without a limit, so a command that never answers hangs the test instead of failing it.
    return answer.get();
  }

  // For commands expected to succeed: parses the JSON text of the reply. A refused name or an
  // error reply also returns null, but the recorded failure keeps a test that expects null from
  // passing by accident.
  json call_value(std::string name, json payload) {
    auto reply = call(std::move(name), std::move(payload));
    if (!reply || !reply->has_value()) {
      ADD_FAILURE() << "no answer";
      return nullptr;
    }
    return json::parse(**reply);
  }

  // Members are destroyed in reverse order, so this handle on the shell goes before the run time
  // it refers to, and the folder goes last, after its users.
  app::testing::TempFolder folder;
  app::ServiceRunTime run_time;
  std::shared_ptr<RecordingHost> host;
  ShellHandle shell;
};

TEST(ShellDispatchTest, NamesMatchExactlyAndUnknownOnesAreLeftToTheHost) {
  TestShell test;
  // Near misses of real names: another letter case, a trailing space, the empty name. None may be
  // trimmed or folded into a match.
  for (const char* name :
       {"startup_Status", "startup_status ", "", "account_live_start", "update_Check", "plugin:x"}) {
    EXPECT_FALSE(test.call(name, {{"args", json::object()}})) << name;
  }
  const auto names = dispatched_command_names();
  for (const char* name : {"open_external_link", "finish_close", "startup_status", "copy_opened", "retry_open_store",
                           "list_notebooks", "open_notebook", "preview_math", "update_check", "update_fetch",
                           "update_status", "update_apply"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
}

TEST(ShellDispatchTest, AsynchronousCommandsReadArgsAndAnswerJsonText) {
  TestShell test;
  // The extra key "x" beside `args` must be ignored.
  auto created = test.call_value("create_notebook", {{"args", {{"commandId", "c-1"}, {"title", "Shell"}}}, {"x", 1}});
  EXPECT_EQ(created["notebook"]["title"], "Shell");
  // No `args`, or a null one, is the empty object.
  for (const json& payload : {json::object(), json{{"args", nullptr}}}) {
    auto listed = test.call_value("list_notebooks", payload);
    ASSERT_TRUE(listed.is_object() || listed.is_array()) << listed;
  }
  // The empty object is a valid `args`, so this error comes from the command missing its own
  // fields.
  auto refused = test.call("open_notebook", {{"args", json::object()}});
  ASSERT_TRUE(refused && !refused->has_value());
  EXPECT_EQ(refused->error()["code"], "invalid_request");

  // A body of bytes is refused with a sentence naming the command, whether
  // the service, a task of the shell or the shell itself would answer it.
  for (const char* name :
       {"list_notebooks", "open_notebook", "copy_hand", "open_external_link", "cancel_export_notebook"}) {
    SCOPED_TRACE(name);
    // The third field marks the body as bytes, which leaves no JSON value to read `args` from.
    IpcRequest bytes{name, nullptr, true, {}};
    // This promise can live on the stack because `get` below waits for the reply before the pass
    // ends.
    std::promise<IpcReply> answer;
    ASSERT_TRUE(dispatch_ipc_command(test.shell, bytes, [&answer](IpcReply reply) { answer.set_value(reply); }));
    const IpcReply reply = answer.get_future().get();
    ASSERT_FALSE(reply.has_value());
    const std::string sentence =
        "command " + std::string(name) + " expected a value for key args but the IPC call used a bytes payload";
    EXPECT_EQ(reply.error(), json({{"code", "invalid_request"}, {"message", sentence}}));
  }
}

TEST(ShellDispatchTest, SynchronousCommandsAnswerAtOnce) {
  TestShell test;
  auto status = test.call_value("startup_status", json::object());
  EXPECT_EQ(status["status"], "ready");
  EXPECT_EQ(status["interface"], "notebook");
  EXPECT_EQ(status["platform"], "linux");
  // Null is accepted because this test does not depend on a start time having been recorded in the
  // process.
  EXPECT_TRUE(status["startedAtMs"].is_null() || status["startedAtMs"].is_number_integer());
  EXPECT_EQ(test.call_value("copy_opened", json::object()), nullptr);

  // Here a missing `args` is an error, whereas the asynchronous commands above take it as the
  // empty object.
  EXPECT_EQ(test.call("open_external_link", json::object())->error(),
            json({{"code", "invalid_request"}, {"message", "command open_external_link missing required key args"}}));
  EXPECT_EQ(test.call_value("open_external_link", {{"args", {{"url", "HTTPS://Example.COM"}}}}), nullptr);
  // Exactly one address: the call without `args` must not have reached the host.
  EXPECT_EQ(test.host->opened, std::vector<std::string>{"https://example.com/"});
}

// A call whose page goes before its answer is stopped by the shell: the
// dispatcher hands the host the function that raises the call's own flag,
// and a marking waiting for a computation permit ends on it with the cancel
// its own request would answer. The same call from a page that stays is
// answered once a permit is free.
TEST(ShellDispatchTest, APageGoneBeforeItsAnswerStopsTheMarkingItAskedFor) {
  TestShell test;
  const app::ServiceHandle service = slot_service_handle(*test.shell->runtime).value();
  json lines = json::array();
  for (const char* text : {"5x - 1 = 9", "5x = 10", "x = 2", "x + 3 = 5"}) lines.push_back({{"text", text}});
  const json payload = {{"args", {{"lines", lines}, {"notation", "en"}}}};
  for (const bool page_goes : {true, false}) {
    SCOPED_TRACE(page_goes ? "the page goes" : "the page stays");
    // With both permits held here, the marking has to queue, which gives the test a fixed point at
    // which to act.
    std::optional<app::Permit> first = service->computation_permits->try_acquire();
    std::optional<app::Permit> second = service->computation_permits->try_acquire();
    ASSERT_TRUE(first && second);
    // The slot starts empty; the dispatcher fills it with the function that stops this call.
    auto gone = std::make_shared<std::function<void()>>();
    auto promise = std::make_shared<std::promise<IpcReply>>();
    std::future<IpcReply> answer = promise->get_future();
    ASSERT_TRUE(dispatch_ipc_command(test.shell, IpcRequest{"mark_lines", payload, false, gone},
                                     [promise](IpcReply reply) { promise->set_value(std::move(reply)); }));
    // Checked first because calling an empty `std::function` throws.
    ASSERT_TRUE(*gone) << "the shell gave the host nothing to call when the page goes";
    while (service->computation_permits->waiting() == 0) std::this_thread::yield();
    // The wait above has seen the marking in the permit queue, so the page now goes while the call
    // is waiting and not before it began.
    if (page_goes) {
      (*gone)();
      // Both permits are still held, so only the cancel can end the call. The limit turns a lost
      // cancel into a failure instead of a hang.
      ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready) << "the marking was not stopped";
      const IpcReply reply = answer.get();
      ASSERT_FALSE(reply.has_value());
      EXPECT_EQ(reply.error(), (json{{"code", "canceled"}, {"message", "The calculation was canceled."}}));
    } else {
      // Frees one permit, which is enough for the marking; the other stays held until the pass
      // ends.
      first.reset();
      const IpcReply reply = answer.get();
      ASSERT_TRUE(reply.has_value()) << reply.error();
      // One entry comes back for each of the four lines sent.
      EXPECT_EQ(json::parse(*reply).at("lines").size(), 4u);
    }
  }
}

TEST(ShellSetupTest, WithoutADataFolderTheRuntimeIsBlockedAndClosingIsNotHeld) {
  TestShell test("com.kelvra.app.notebook", false);
  auto status = test.call_value("startup_status", json::object());
  // Setup itself succeeded, as the fixture requires; the failure shows only in the status.
  EXPECT_EQ(status["status"], "blocked");
  EXPECT_EQ(status["error"]["code"], "storage_unavailable");
  EXPECT_EQ(status["storePath"], nullptr);
  // A service command answers with the same code that the status reports, so a page learns the
  // reason from either.
  EXPECT_EQ(test.call("list_notebooks", json::object())->error()["code"], "storage_unavailable");
  // With no service running there is nothing to save, so the close passes at once and no page is
  // asked.
  EXPECT_TRUE(handle_window_close(*test.shell));
  EXPECT_TRUE(test.host->events.empty());
}

TEST(ShellUpdateTest, OnlyTheReleaseBuildRegistersTheUpdater) {
  TestShell notebook;
  EXPECT_FALSE(notebook.shell->updates->registration);
  // Without a registered updater the check answers null, as if nothing newer existed, and not an
  // error.
  EXPECT_EQ(notebook.call_value("update_check", {{"args", json::object()}}), nullptr);

  TestShell release("com.kelvra.app");
  ASSERT_TRUE(release.shell->updates->registration);
  // Its update service's origin is the build's; this build's key is the
  // placeholder, which is no key, so a check finds nothing newer.
  EXPECT_TRUE(release.shell->updates->registration->manifest_url.ends_with("/v1/updates/linux/" +
                                                                            std::string(kUpdateArch)));
  EXPECT_EQ(release.call_value("update_check", {{"args", json::object()}}), nullptr);
  EXPECT_EQ(release.call_value("update_status", {{"args", json::object()}})["stage"], "none");
  // A fetch needs an update found by an earlier check; here there was none, so it is an error,
  // unlike the check itself.
  const auto fetched = release.call("update_fetch", {{"args", json::object()}});
  ASSERT_TRUE(fetched && !fetched->has_value());
  EXPECT_EQ(fetched->error()["code"], "update_missing");
}

TEST(ShellCloseTest, ARunningServiceHoldsTheCloseUntilFinishClose) {
  TestShell test;
  EXPECT_FALSE(handle_window_close(*test.shell));
  EXPECT_FALSE(handle_exit_request(*test.shell));
  // One event for each held attempt: the window close and the exit request.
  ASSERT_EQ(test.host->events.size(), 2u);
  EXPECT_EQ(test.host->events[0], (std::pair<std::string, json>{"kelvra-close-requested", nullptr}));

  // A provider result still waiting to be saved keeps the close held.
  app::ServiceHandle service = slot_service_handle(*test.shell->runtime).value();
  (*service->held_guide_results.lock())->emplace("request-1", json::object());
  // A refused `finish_close` must leave the close held, so no exit may have been requested yet.
  EXPECT_EQ(test.call("finish_close", json::object())->error()["code"], "provider_save_pending");
  EXPECT_TRUE(test.host->exits.empty());
  (*service->held_guide_results.lock())->clear();

  EXPECT_EQ(test.call_value("finish_close", json::object()), nullptr);
  // The successful `finish_close` asks the host to exit once, with status 0; from then on both
  // rules let go.
  EXPECT_EQ(test.host->exits, std::vector<int>{0});
  EXPECT_TRUE(handle_window_close(*test.shell));
  EXPECT_TRUE(handle_exit_request(*test.shell));
  // The released exit also marks the service as stopping.
  EXPECT_TRUE(service->stopping.load());
}

TEST(ShellCloseTest, TheReleaseBuildNeverHoldsAClose) {
  TestShell test("com.kelvra.app");
  EXPECT_EQ(test.call_value("startup_status", json::object())["interface"], "corrector");
  EXPECT_TRUE(handle_window_close(*test.shell));
  EXPECT_TRUE(handle_exit_request(*test.shell));
  // The close must pass without asking the pages, not merely pass after asking them.
  EXPECT_TRUE(test.host->events.empty());
}

// A run of the release build, as start-up composes it from the
// environment: without the test variable it is the corrector's, whose
// closes are never held; the notebook value turns it into the notebook
// build (interface, closing and data folder) only where the build allows it.
TEST(ShellRunTest, TheRunsIdentifierChoosesInterfaceClosingAndDataFolder) {
  struct Case {
    std::optional<std::string> variable;
    // Whether this run is expected to be the notebook build; interface, closing and folder all
    // follow from it.
    bool notebook;
  };
  const std::vector<Case> cases{
      {std::nullopt, false},
      {"com.kelvra.app.other", false},
      {"com.kelvra.app.notebook", test_identifier_allowed()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    app::testing::TempFolder folder;
    // Stands in for the process environment, so the real variables cannot affect the result. It
    // refers to `folder` and `c`, which both last for the whole pass.
    const EnvironmentLookup environment = [&](std::string_view name) -> std::optional<std::string> {
      if (name == "XDG_DATA_HOME") return (folder.path() / "data").string();
      if (name == "XDG_CACHE_HOME") return (folder.path() / "cache").string();
      if (name == kTestAppIdentifierVariable) return c.variable;
      return std::nullopt;
    };
    const std::string_view identifier = run_identifier(kReleaseIdentifier, environment);
    // `folder` is declared before this shell and so is removed after it, when the store is no
    // longer in use.
    TestShell test(run_shell_options(identifier, environment));
    const json status = test.call_value("startup_status", json::object());
    EXPECT_EQ(status["status"], "ready");
    EXPECT_EQ(status["interface"], c.notebook ? "notebook" : "corrector");
    const std::string_view leaf = c.notebook ? kNotebookIdentifier : kReleaseIdentifier;
    // With the variable unset, the path is the temporary folder followed by
    // "data/com.kelvra.app/notebooks.sqlite3": the data home, then the identifier, then the file.
    EXPECT_EQ(status["storePath"], (folder.path() / "data" / leaf / "notebooks.sqlite3").string());
    EXPECT_EQ(handle_window_close(*test.shell), !c.notebook);
    EXPECT_EQ(handle_exit_request(*test.shell), !c.notebook);
    // A held run has one event from each of the two calls above; a run that lets go has none.
    EXPECT_EQ(test.host->events.size(), c.notebook ? 2u : 0u);
  }
}

using testing::ShellOnLoopback;

// A page's event stream, read with blocking calls.
class ShellExitEventStream {
 public:
  // Connects and asks for the stream, then reads past the response header, so the first
  // `next_event` starts at the first event.
  explicit ShellExitEventStream(std::uint16_t port) : socket_(io_) {
    socket_.connect(boost::asio::ip::tcp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    const std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nX-Kelvra-Token: " + std::string(ShellOnLoopback::kToken) + "\r\n\r\n";
    boost::asio::write(socket_, boost::asio::buffer(request));
    read_until("\r\n\r\n");
  }

  // The next event, keep-alive comments skipped.
  std::string next_event() {
    for (;;) {
      std::string event = read_until("\n\n");
      // In an event stream a block that begins with a colon is a comment and carries no event.
      if (!event.starts_with(":")) return event;
    }
  }

 private:
  std::string read_until(const std::string& delimiter) {
    // The read may bring in more than was asked for; `length` ends just after the delimiter. With
    // "A\n\nB" in the buffer it is 3: "A\n\n" is returned and "B" stays in `raw_` for the next
    // call.
    const std::size_t length = boost::asio::read_until(socket_, boost::asio::dynamic_buffer(raw_), delimiter);
    std::string text = raw_.substr(0, length);
    raw_.erase(0, length);
    return text;
  }

  // Declared before the socket, which is built on it and must be destroyed first.
  boost::asio::io_context io_;
  boost::asio::ip::tcp::socket socket_;
  std::string raw_;
};

// An interrupt ends the program within a second when no page can answer
// the close request (the page was opened once and its browser closed), and
// a second interrupt does even while a page listens. Either way the
// request still running is recorded as interrupted by the stop.
TEST(ShellLoopbackExitTest, InterruptsEndTheProgramAndRecordInterruptedWork) {
  for (const bool page_listening : {false, true}) {
    SCOPED_TRACE(page_listening ? "a page listens" : "no page listens");
    ShellOnLoopback test;
    app::ServiceHandle service = slot_service_handle(*test.shell->runtime).value();
    // The request row inserted below carries this notebook's id.
    auto created = test.run_time.run(app::run_service_command(
        service, "create_notebook", {{"commandId", "c-stop"}, {"title", "Stopped"}}));
    ASSERT_TRUE(created) << created.error().message;
    {
      // The inner block gives the store lock back before the request is registered.
      auto guard = app::lock_notebook_store(*service);
      ASSERT_TRUE(app::store_execute(guard->connection(),
                                     "INSERT INTO requests(id,notebook_id,kind,status) VALUES(?1,?2,'tutor','pending')",
                                     {"running-request", (*created)["notebook"]["id"].get<std::string>()}));
    }
    // Makes the service treat the pending row as work in progress; the handle is kept to see later
    // whether the stop reached it.
    auto running = app::register_request(service, "running-request").value();

    // An optional, so that `reset` can close the connection in the middle of the test.
    std::optional<ShellExitEventStream> page(std::in_place, test.port);
    if (!page_listening) {
      page.reset();
      // The host notices a closed connection only after a while, so this polls up to 500 times
      // with 10 ms pauses, about five seconds.
      for (int i = 0; i < 500 && test.host->has_listener(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ASSERT_FALSE(test.host->has_listener());
    }
    const auto& ended = test.ended;
    std::raise(SIGTERM);
    // With a listener the first signal only asks the page to finish. The 200 ms wait shows that
    // the program keeps running, and the second signal ends it without an answer from the page.
    if (page_listening) {
      EXPECT_EQ(page->next_event(), "event: kelvra-close-requested\ndata: null\n\n");
      EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
      std::raise(SIGTERM);
    }
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(1)), std::future_status::ready);
    // Joining comes before reading `status`, so the thread can no longer be writing it.
    test.thread.join();
    EXPECT_EQ(test.status, 0);

    // The stop must reach the work in memory as well as the row in the store.
    EXPECT_TRUE(running.cancel().stop_requested());
    auto guard = app::lock_notebook_store(*service);
    // Joins status and reason into one text, so a single comparison checks both.
    EXPECT_EQ(app::store_query_value<std::string>(
                  guard->connection(),
                  "SELECT status || ' ' || json_extract(metadata,'$.terminalReason') FROM requests WHERE id=?1",
                  {"running-request"})
                  .value(),
              "interrupted app_stopped");
  }
}

TEST(ShellStartTimeTest, AClockBeforeTheEpochCountsAsZero) {
  using std::chrono::system_clock;
  // Five milliseconds before the epoch is held at 0 and not returned as -5.
  EXPECT_EQ(epoch_milliseconds(system_clock::time_point(std::chrono::milliseconds(-5))), 0);
  // 1,234,999 microseconds is 1234.999 ms; the fraction is cut off, not rounded up to 1235.
  EXPECT_EQ(epoch_milliseconds(system_clock::time_point(std::chrono::microseconds(1'234'999))), 1234);
}

}  // namespace
}  // namespace kelvra::desktop::shell_test
