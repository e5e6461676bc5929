/*
 * Follows the activity answer through three states of one store: empty, with one question asked,
 * and with a guide result held in memory for that request.
 */
#include "app/service/tutor_activity.h"

#include <gtest/gtest.h>

#include <string>

#include "app/store/command_applier.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::tutor_activity_test {
namespace {

using nlohmann::json;

TEST(TutorActivity, TheOldestPendingRequestOfTheStoreWithItsGuideState) {
  testing::TestService test;
  EXPECT_EQ(test.run("global_tutor_activity", json::object()).value(), nullptr);

  const std::string notebook = test.create_notebook("Quadratics");
  json args = test.edit(notebook, {{"question", "What is a root?"}});
  std::string request_id;
  {
    // The inner block ends the guard's life before test.run reads the store again.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    auto asked =
        apply_notebook_command(guard->store(), "ask_tutor", read_received_mutation(std::move(args)), PreparedInputs{});
    ASSERT_TRUE(asked) << asked.error().message;
    request_id = (*asked)["requestId"].get<std::string>();
  }
  // No guideId is expected, as ask_tutor made this request and it is no guide attempt.
  const json pending{{"notebookId", notebook}, {"requestId", request_id}, {"status", "pending"}, {"title", "Quadratics"}};
  EXPECT_EQ(test.run("global_tutor_activity", json::object()).value(), pending);

  // A guide result of that request waiting in memory to be saved.
  (*test.service->held_guide_results.lock())->emplace(request_id, json::object());
  // Just the status differs: the held entry is looked up by request id, and its empty object is
  // not read.
  json waiting = pending;
  waiting["status"] = "waiting_to_save";
  EXPECT_EQ(test.run("global_tutor_activity", json::object()).value(), waiting);
}

}  // namespace
}  // namespace kelvra::app::tutor_activity_test
