#include "app/commands/command_runner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/commands/math_item_arms.h"
#include "app/commands/notebook_arms.h"
#include "app/commands/service_entry.h"
#include "app/service/notebook_service.h"
#include "app/store/domain_commands.h"
#include "app/store/sql.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::command_runner_test {
namespace {

using nlohmann::json;
using testing::TestService;
constexpr auto expect_error = testing::expect_command_error;

TEST(CommandRunnerTest, NamesAreMatchedWholeAndOnlyOnce) {
  std::set<std::string_view> seen;
  for (const auto& command : runner_commands()) EXPECT_TRUE(seen.insert(command.name).second) << command.name;

  TestService test;
  const std::string unknown[] = {"",           "rename_notebook_", "Rename_notebook", "account_x", "accountx",
                                 "copy_x",     "copy",             "retry_open_store", std::string(40, 'z')};
  for (const auto& name : unknown) {
    SCOPED_TRACE(name);
    expect_error(test.run(name, json::object()), "unknown_command", "This notebook command is unavailable.");
  }
}

// What a caller that has gone may stop is reading work: the markings and
// reviews, each of which answers the cancel once its flag is raised, and
// none of which is a write.
TEST(CommandRunnerTest, EveryStoppableCommandAnswersTheCancelOfItsRaisedFlag) {
  TestService test;
  const std::string notebook = test.create_notebook();
  const core::CancelFlag stop = core::make_cancel_flag();
  stop->store(true);
  std::set<std::string_view> stoppable;
  for (const auto& command : runner_commands()) {
    if (command.stoppable == nullptr) continue;
    SCOPED_TRACE(command.name);
    stoppable.insert(command.name);
    EXPECT_NE(command.arm, &notebook_edit_path);
    EXPECT_NE(command.arm, &item_edit_path);
    // Lines no other test marks, so no kept marking answers them.
    const json args = {{"notebookId", notebook}, {"lines", {{{"text", "17x - 3 = 31"}}, {{"text", "17x = 34"}}}}};
    expect_error(test.run_time.run(run_service_command(test.service, std::string(command.name), args, stop)),
                 "canceled", "The calculation was canceled.");
  }
  EXPECT_EQ(stoppable, (std::set<std::string_view>{"mark_lines", "review_algebra_scope", "review_algebra_system",
                                                   "review_counting", "review_function_specification",
                                                   "review_geometry_construction", "review_integer",
                                                   "review_math_items", "review_probability", "review_sequence"}));
}

TEST(CommandRunnerTest, CommandKinds) {
  struct Case {
    const char* name;
    bool reading;
    bool device;
  };
  const Case cases[] = {
      {"list_notebooks", true, false}, {"read_working_step", true, false}, {"open_notebook", true, false},
      {"list", false, false},          {"lister", false, false},           {"account_", false, true},
      {"account_status", false, true}, {"account", false, false},          {"book_work", false, true},
      {"run_tool", false, true},
      {"copy_opened", false, true},    {"copy_open", false, false},        {"voice_clip", false, true},
      // Only its row says a command reads: a name no row has may write,
      // whatever it begins with, and a report asked as the window opens reads.
      {"read_nothing_served", false, false}, {"list_unknown", false, false}, {"copy_sizes", true, false},
      {"provider_status", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_reading_command(c.name), c.reading) << c.name;
    EXPECT_EQ(is_device_command(c.name), c.device) << c.name;
  }
}

TEST(NotebookEditPathTest, EditsReplayByCommandIdAndRefuseStaleRevisions) {
  TestService test;
  const std::string notebook = test.create_notebook("Start");
  json rename = test.edit(notebook, {{"title", "Renamed"}});
  auto renamed = test.run("rename_notebook", rename);
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_EQ((*renamed)["notebook"]["title"], "Renamed");

  // The same command again answers the first reply and writes nothing.
  EXPECT_EQ(test.run("rename_notebook", rename).value(), *renamed);
  json conflicting = rename;
  conflicting["payload"]["title"] = "Other";
  expect_error(test.run("rename_notebook", conflicting), "command_conflict",
               "This command identity has already been used for different content.");

  json stale = test.edit(notebook, {{"title", "Late"}});
  stale["expectedRevision"] = stale["expectedRevision"].get<std::int64_t>() - 1;
  expect_error(test.run("rename_notebook", stale), "revision_conflict",
               "The notebook changed. Reload its saved state before applying this edit.");
}

TEST(NotebookEditPathTest, NewMathematicsIsComputedOutsideTheStoreOrRefusedWhenBusy) {
  TestService test;
  const std::string notebook = test.create_notebook();
  ASSERT_TRUE(test.run("save_expression_draft", test.edit(notebook, {{"expression", "p(x) = x^2 - 1"}})));

  {
    auto first = test.service->computation_permits->try_acquire();
    auto second = test.service->computation_permits->try_acquire();
    expect_error(test.run("accept_expression", test.edit(notebook, {{"expression", "p(x) = x^2 - 1"}})),
                 "computation_busy", "Mathematical review is busy. Your input remains available.");
    // Edits that compute nothing take no permit.
    EXPECT_TRUE(test.run("undo_edit", test.edit(notebook, json::object())));
    EXPECT_TRUE(test.run("redo_edit", test.edit(notebook, json::object())));
  }
  auto accepted = test.run("accept_expression", test.edit(notebook, {{"expression", "p(x) = x^2 - 1"}}));
  ASSERT_TRUE(accepted) << accepted.error().message;
  const json& mathematics = (*accepted)["changes"]["mathematics"];
  EXPECT_EQ(mathematics["revision"]["expression"], "p(x) = x^2 - 1");
  EXPECT_FALSE(mathematics["result"].is_null());
  EXPECT_EQ(test.service->computation_permits->available(), kComputationPermits);
}

// Reviews may hold both computation permits for as long as they run: an
// undo that must analyse its revision again takes the lane of short work
// instead, and neither waits behind them nor is refused.
TEST(NotebookEditPathTest, AnUndoThatAnalysesAgainIsNeverRefusedBecauseOfAReview) {
  TestService test;
  const std::string notebook = test.create_notebook();
  auto first = test.run("accept_expression", test.edit(notebook, {{"expression", "p(x) = x^2 - 1"}}));
  ASSERT_TRUE(first) << first.error().message;
  const std::string earlier = (*first)["changes"]["mathematics"]["revision"]["id"].get<std::string>();
  ASSERT_TRUE(test.run("accept_expression", test.edit(notebook, {{"expression", "p(x) = x^2 - 4"}})));
  // The earlier revision's analysis is not kept, so undoing to it analyses
  // it again.
  {
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    ASSERT_TRUE(store_execute(guard->connection(), "DELETE FROM math_results WHERE math_id=?1", {earlier}));
  }
  auto review = test.service->computation_permits->try_acquire();
  auto other_review = test.service->computation_permits->try_acquire();
  ASSERT_TRUE(review && other_review);
  auto undone = test.run("undo_edit", test.edit(notebook, json::object()));
  ASSERT_TRUE(undone) << undone.error().code << ": " << undone.error().message;
  const json& mathematics = (*undone)["changes"]["mathematics"];
  EXPECT_EQ(mathematics["revision"]["id"], earlier);
  EXPECT_FALSE(mathematics["result"].is_null());
  EXPECT_TRUE(test.run("redo_edit", test.edit(notebook, json::object())));
  EXPECT_EQ(test.service->short_work_permits->available(), kShortWorkPermits);
}

TEST(NotebookEditPathTest, EveryServedNameReachesTheApplierBranchOfItsKind) {
  TestService test;
  const std::string notebook = test.create_notebook();
  int edits = 0;
  for (const auto& command : runner_commands()) {
    if (find_command_arm(command.name) != &notebook_edit_path) continue;
    const std::string name(command.name);
    SCOPED_TRACE(name);
    ++edits;
    // A valid envelope passes the receipt and revision checks; whatever the
    // branch then makes of the empty payload, the kind is known.
    auto answer = test.run(name, name == "create_notebook" ? json{{"commandId", "walk-create"}, {"title", "Walk"}}
                                                           : test.edit(notebook, json::object()));
    if (!answer) {
      EXPECT_NE(answer.error().code, "unknown_command") << answer.error().message;
    }
  }
  EXPECT_GT(edits, 20);
}

// The store's table of committed domain changes and the command table name
// the same commands: a branch the table never reaches, or an item edit the
// store cannot commit, is a name spelt in one table and not the other.
TEST(NotebookEditPathTest, TheStoresDomainBranchesAndTheCommandTableNameTheSameCommands) {
  std::set<std::string_view> branches;
  for (const CommandKind& kind : domain_command_kinds()) {
    SCOPED_TRACE(std::string(kind.name));
    EXPECT_TRUE(branches.insert(kind.name).second);
    const CommandArm arm = find_command_arm(kind.name);
    EXPECT_TRUE(arm == &item_edit_path || arm == &notebook_edit_path || kind.name == "start_probability_trials");
  }
  for (const auto& command : runner_commands()) {
    if (find_command_arm(command.name) != &item_edit_path) continue;
    EXPECT_TRUE(branches.contains(command.name)) << command.name << " has no branch of the store";
  }
}

TEST(NotebookEditPathTest, ExportAnswersTheWholeNotebook) {
  TestService test;
  const std::string notebook = test.create_notebook("Exported");
  auto exported = test.run("export_notebook", {{"notebookId", notebook}});
  ASSERT_TRUE(exported) << exported.error().message;
  EXPECT_EQ((*exported)["notebook"]["title"], "Exported");
  expect_error(test.run("export_notebook", json::object()), "invalid_request", "Missing notebookId.");
}

}  // namespace
}  // namespace kelvra::app::command_runner_test
