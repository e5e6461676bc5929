// The connected-algebra commands as the pages send them to the real shell
// behind the loopback host.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/service/notebook_service.h"
#include "app/testing/connected_group_rows.h"
#include "desktop/notebook_runtime.h"
#include "desktop/testing/shell_on_loopback.h"

namespace kelvra::desktop::connected_commands_test {
namespace {

using nlohmann::json;

TEST(ConnectedCommands, TheProfileIsTheSameWhateverTheArguments) {
  testing::ShellOnLoopback program;
  const testing::LoopbackReply bare = program.post_command("algebra_definitions", "{}");
  ASSERT_EQ(bare.status, 200u) << bare.body;
  const json profile = json::parse(bare.body);
  EXPECT_EQ(profile.at("id"), "connected-algebra-v1");
  EXPECT_EQ(profile.at("operations").size(), 16u);
  for (const char* body : {R"({"args":{}})", R"({"args":{"notebookId":"none","scope":1}})", R"({"args":[1]})"}) {
    SCOPED_TRACE(body);
    const testing::LoopbackReply reply = program.post_command("algebra_definitions", body);
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, bare.body);
  }
}

// One notebook of the shell holding x + y = a, x - y = 1 with a = 3 as the
// saved system of x and y, written straight into the shell's store.
class PairSystemShell {
 public:
  PairSystemShell() {
    const json created = call("create_notebook", {{"commandId", "create-1"}, {"title", "Pairs"}}).second;
    const std::string notebook = created.at("notebook").at("id").get<std::string>();
    auto guard = app::lock_notebook_store(*service());
    if (!guard) std::abort();
    solve = app::testing::write_pair_system(guard->connection(), notebook);
  }

  // The status and the parsed body.
  std::pair<unsigned, json> call(std::string_view name, const json& args) const {
    const testing::LoopbackReply reply = program.post_command(name, json{{"args", args}}.dump());
    EXPECT_TRUE(reply.answered) << name;
    return {reply.status, json::parse(reply.body, nullptr, false)};
  }

  app::ServiceHandle service() const { return slot_service_handle(*program.shell->runtime).value(); }

  json solving(std::string_view request_id) const {
    json request = solve;
    request["requestId"] = request_id;
    return request;
  }

  testing::ShellOnLoopback program;
  json solve;
};

TEST(ConnectedCommands, ASavedSystemIsSolvedOverTheLoopbackHost) {
  const PairSystemShell shell;
  const auto [status, record] = shell.call("run_math_operation", shell.solving("solve-1"));
  ASSERT_EQ(status, 200u) << record.dump();
  EXPECT_EQ(record.at("outcome"), "established");
  EXPECT_EQ(record.at("result").at("unknowns"), (json{"s:x", "s:y"}));
  EXPECT_EQ(record.at("result").at("origin"),
            (json{app::testing::exact_value(2), app::testing::exact_value(1)}));
}

TEST(ConnectedCommands, ACancelReachesARequestWaitingForAPermit) {
  const PairSystemShell shell;
  const app::ServiceHandle service = shell.service();
  std::optional<app::Permit> first = service->computation_permits->try_acquire();
  std::optional<app::Permit> second = service->computation_permits->try_acquire();
  ASSERT_TRUE(first && second);
  auto waiting = std::async(std::launch::async, [&] { return shell.call("run_math_operation", shell.solving("r1")); });

  const json cancel = {{"notebookId", shell.solve.at("notebookId")}, {"requestId", "r1"}};
  json canceled;
  // The request registers once its snapshot is read; until then nothing is
  // there to cancel.
  for (int tick = 0; tick < 200; ++tick) {
    canceled = shell.call("cancel_math_operation", cancel).second;
    if (canceled.at("canceled") == true) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(canceled, (json{{"canceled", true}, {"requestId", "r1"}}));
  ASSERT_EQ(waiting.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  const auto [status, refusal] = waiting.get();
  EXPECT_EQ(status, 400u);
  EXPECT_EQ(refusal.at("code"), "canceled");
  EXPECT_EQ(refusal.at("message"), "The calculation was canceled.");
}

}  // namespace
}  // namespace kelvra::desktop::connected_commands_test
