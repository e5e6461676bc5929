/*
 * Runs find_definition_cycle over small hand-written maps and checks the error text, the chain
 * left in `path`, the finished set and the steps charged to the budget. A walk gets an empty path
 * of its own, while one test carries the finished set from walk to walk to show that it saves
 * work. The last test gives functions_collect_called_names one expression read from text and one
 * built by hand.
 */
#include "app/foundation/geometry/definition_cycles.h"

#include <gtest/gtest.h>

#include "core/functions/testing/read_values.h"

namespace kelvra::app {
namespace {

using core::testing::fx_read;

TEST(DefinitionCycles, CycleMessagesNameTheWholeChainFromTheFirstName) {
  struct Case {
    const char* start;
    DependencyMap map;
    const char* message;
    std::vector<std::string> path;
  };
  const Case cases[] = {
      {"f", {{"f", {"f"}}}, "Dependency cycle: f → f.", {"f"}},
      {"a", {{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}, "Dependency cycle: a → b → c → b.", {"a", "b", "c"}},
      // A leaf before the cycle is finished and dropped from the chain.
      {"a", {{"a", {"x", "b"}}, {"b", {"a"}}}, "Dependency cycle: a → b → a.", {"a", "b"}},
  };
  for (const Case& c : cases) {
    // Made anew for each case, because a failed walk leaves its chain in `path`. With the second
    // case's a, b, c still there, the third would be refused on entering a, before any dependency
    // is followed.
    core::ComputationBudget budget = core::start_computation_budget();
    std::vector<std::string> path;
    NameSet finished;
    auto walked = find_definition_cycle(c.start, c.map, path, finished, budget);
    ASSERT_FALSE(walked) << c.message;
    EXPECT_EQ(walked.error().code, "definition_cycle");
    EXPECT_EQ(walked.error().message, c.message);
    // The closing name stands only in the message: it is found in the path before it would be
    // pushed, so f → f leaves a single f.
    EXPECT_EQ(path, c.path) << c.message;
  }
}

TEST(DefinitionCycles, LabelsReplaceWholeNamesOnly) {
  // Ids that occur inside the sentence itself ("D", "e" in "Dependency").
  const DependencyMap map{{"D", {"e"}}, {"e", {"D"}}};
  const NameLabels labels{{"D", "P"}, {"e", "f(t) = t"}};
  core::ComputationBudget budget = core::start_computation_budget();
  std::vector<std::string> path;
  NameSet finished;
  auto walked = find_definition_cycle("D", map, path, finished, budget, labels);
  ASSERT_FALSE(walked);
  EXPECT_EQ(walked.error().message, "Dependency cycle: P → f(t) = t → P.");
}

TEST(DefinitionCycles, AFinishedNameIsWalkedOnce) {
  const DependencyMap map{{"f", {"h"}}, {"g", {"h"}}, {"h", {}}};
  core::ComputationBudget budget = core::start_computation_budget();
  NameSet finished;
  for (const char* start : {"f", "g"}) {
    // A walk without a cycle pops each name it pushed, so the path ends as empty as it began.
    std::vector<std::string> path;
    EXPECT_TRUE(find_definition_cycle(start, map, path, finished, budget));
    EXPECT_TRUE(path.empty());
  }
  // f, h, then g and the finished h: one charge per visit.
  EXPECT_EQ(budget.steps, 4u);
  EXPECT_EQ(finished, (NameSet{"f", "g", "h"}));

  std::vector<std::string> path;
  // A name that is no key gets a frame without a dependency list, which closes at its first look
  // and still counts as finished.
  EXPECT_TRUE(find_definition_cycle("absent", map, path, finished, budget));
  EXPECT_TRUE(finished.contains("absent"));
}

TEST(DefinitionCycles, ACanceledBudgetStopsTheWalk) {
  core::ComputationBudget budget = core::start_computation_budget();
  // Canceled before the walk starts: entering a name charges the budget first, so even a name
  // missing from an empty map is refused.
  budget.cancel_flag->store(true);
  std::vector<std::string> path;
  NameSet finished;
  auto walked = find_definition_cycle("f", DependencyMap{}, path, finished, budget);
  ASSERT_FALSE(walked);
  EXPECT_EQ(walked.error().code, "canceled");
}

TEST(DefinitionCycles, CalledNamesAreCollectedAtAnyDepth) {
  // The name put in beforehand must survive, since the collector adds to the set and does not
  // clear it.
  NameSet called{"kept"};
  functions_collect_called_names(fx_read("x^2 + 1"), called);
  EXPECT_EQ(called, NameSet{"kept"});

  using namespace core::function_expr;
  const core::FunctionExpr nested =
      FunctionCall{"f", core::FunctionExpr{Add{FunctionCall{"g", fx_read("x")}, FunctionCall{"f", fx_read("1")}}}};
  // f is called outside and again inside its own argument, next to g, and the set keeps it once.
  functions_collect_called_names(nested, called);
  EXPECT_EQ(called, (NameSet{"f", "g", "kept"}));
}

}  // namespace
}  // namespace kelvra::app
