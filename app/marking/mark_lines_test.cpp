#include "app/marking/mark_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "app/service/service_entry.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::mark_lines_test {
namespace {

using nlohmann::json;

constexpr const char* kLinesRequired = "Supply the lines to mark, each with its text and whether it is joined.";

json line(const char* text) { return {{"text", text}}; }

bool scratch_folders_left(const testing::TestService& test) {
  return std::filesystem::exists(test.folder.path() / "marking");
}

TEST(MarkLines, RefusesLinesWithoutTheirTexts) {
  testing::TestService test;
  for (const json& args : {json::object(), json{{"lines", "2x = 4"}}, json{{"lines", {line("x = 1"), {{"text", 4}}}}},
                           json{{"lines", {"x = 1"}}}}) {
    SCOPED_TRACE(args.dump());
    testing::expect_command_error(test.run("mark_lines", args), "invalid_request", kLinesRequired);
  }
  EXPECT_FALSE(scratch_folders_left(test));
}

TEST(MarkLines, AnswersTheGroupsMarkingAndLeavesNothingBehind) {
  testing::TestService test;
  auto empty = test.run("mark_lines", {{"lines", json::array()}, {"notation", 7}});
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(*empty, (json{{"lines", json::array()}, {"marker", 22}, {"questions", 0}}));

  auto marked = test.run("mark_lines", {{"lines", {line("2x + 1 = 5"), line("2x = 5 + 1"), line("x = 3")}},
                                        {"notation", "en"}});
  ASSERT_TRUE(marked) << marked.error().message;
  const json& lines = (*marked)["lines"];
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["verdict"], "given");
  EXPECT_EQ(lines[1]["verdict"], "wrong");
  EXPECT_EQ(lines[1]["slip"]["kind"], "moved-keeps-sign");
  EXPECT_TRUE(lines[1]["witness"].is_object());
  EXPECT_EQ(lines[2]["verdict"], "ok");
  EXPECT_EQ(lines[2]["carried"], true);
  EXPECT_EQ(lines[2]["chain"], json::array());
  EXPECT_EQ((*marked)["marker"], 22);

  EXPECT_FALSE(scratch_folders_left(test));
  EXPECT_TRUE(test.events.empty());
}

TEST(MarkLines, WaitsForAComputationPermitInsteadOfRefusing) {
  testing::TestService test;
  auto first = test.service->computation_permits->try_acquire();
  auto second = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(first && second);
  std::future<CommandAnswer> pending = boost::asio::co_spawn(
      test.run_time.tasks(), run_service_command(test.service, "mark_lines", {{"lines", json::array()}}),
      boost::asio::use_future);
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  first.reset();
  ASSERT_EQ(pending.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_TRUE(pending.get());
}

}  // namespace
}  // namespace kelvra::app::mark_lines_test
