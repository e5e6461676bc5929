/*
 * Solves saved systems by running run_math_operation through the service and checks the answers
 * against values worked out by hand. The rows are written straight into the store under its lock,
 * and the lock is let go before the operation runs. One test covers a single system, the other two
 * groups whose answers must not mix.
 */
#include "app/service/connected_computation.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/testing/connected_group_rows.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::connected_computation_test {
namespace {

using nlohmann::json;
using testing::TestService;

TEST(ConnectedComputation, ASavedSystemIsSolvedThroughTheService) {
  TestService test;
  const std::string notebook = test.create_notebook();
  json request;
  {
    // The guard sits in a block of its own so that the store is free again before the command
    // below needs it.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    request = testing::write_pair_system(guard->connection(), notebook);
  }
  request["requestId"] = "solve-1";
  const CommandAnswer record = test.run("run_math_operation", request);
  ASSERT_TRUE(record) << record.error().message;
  EXPECT_EQ((*record)["profile"], (json{{"id", "connected-algebra-v1"}, {"version", 1}}));
  EXPECT_EQ((*record)["outcome"], "established");
  const json& result = (*record)["result"];
  EXPECT_EQ(result["kind"], "systemSolutions");
  EXPECT_EQ(result["unknowns"], (json{"s:x", "s:y"}));
  // With a = 3 the system is x + y = 3 and x − y = 1, so x = 2 and y = 1, in the order of the
  // unknowns.
  EXPECT_EQ(result["origin"], (json{testing::exact_value(2), testing::exact_value(1)}));
  EXPECT_EQ((*record)["inputs"]["usedGivens"], json::array({testing::given_value("a", 3)}));
}

// Two groups in one document, each with its own given a and its own saved
// system; every request is answered from the group and context it names,
// whichever group the previous request named.
TEST(ConnectedComputation, EachRequestSolvesTheGroupItNames) {
  TestService test;
  const std::string notebook = test.create_notebook();
  {
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    testing::ConnectedGroupRows rows(guard->connection(), notebook);
    // Both groups have the same shape but different numbers. In "s", x + y = 3 and x − y = 1 give
    // 2 and 1; in "t", x + y = 7 and x − y = 3 give 5 and 2. An answer from the wrong group
    // therefore shows in the origin.
    for (const auto& [scope, a, difference] : {std::tuple{"s", 3, "x - y = 1"}, std::tuple{"t", 7, "x - y = 3"}}) {
      const std::string group = std::string(scope) + "-group";
      const ItemRef sum = rows.item(group + "-sum", "x + y = a", scope);
      const ItemRef minus = rows.item(group + "-difference", difference, scope);
      const json given = testing::connected_given_value(std::string(scope) + ":a", testing::exact_value(a));
      const ScopeRef ref = rows.group(group, rows.context(group + "-context", {given}, scope), {sum, minus}, {}, scope);
      rows.system(group + "-system", group + "-system-v", ref, {sum, minus},
                  {std::string(scope) + ":x", std::string(scope) + ":y"});
    }
    // Comes after the loop, once the rows of both groups exist, so that one document holds them
    // both.
    rows.current_document("doc");
  }
  struct Case {
    const char* scope;
    json origin;
  };
  // "s" is asked again after "t", so anything carried over from the previous request would change
  // the third answer.
  const Case cases[] = {
      {"s", {testing::exact_value(2), testing::exact_value(1)}},
      {"t", {testing::exact_value(5), testing::exact_value(2)}},
      {"s", {testing::exact_value(2), testing::exact_value(1)}},
  };
  int request = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scope);
    const std::string group = std::string(c.scope) + "-group";
    // The counter gives the runs the ids solve-1, solve-2 and solve-3, so the repeated question
    // about "s" is a new request and not the first one sent again.
    const json args = {{"notebookId", notebook},
                       {"requestId", "solve-" + std::to_string(++request)},
                       {"scope", {{"scopeId", c.scope}, {"versionId", group}}},
                       {"system", {{"systemId", group + "-system"}, {"versionId", group + "-system-v"}}},
                       {"operation", {{"id", "solve_system"}, {"version", 1}}}};
    const CommandAnswer record = test.run("run_math_operation", args);
    ASSERT_TRUE(record) << record.error().message;
    EXPECT_EQ((*record)["contextVersionId"], group + "-context");
    EXPECT_EQ((*record)["result"]["unknowns"], (json{std::string(c.scope) + ":x", std::string(c.scope) + ":y"}));
    EXPECT_EQ((*record)["result"]["origin"], c.origin);
  }
}

}  // namespace
}  // namespace kelvra::app::connected_computation_test
