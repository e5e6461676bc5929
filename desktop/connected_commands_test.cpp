// The connected-algebra commands as the pages send them to the real shell
// behind the loopback host.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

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

}  // namespace
}  // namespace kelvra::desktop::connected_commands_test
