#include "app/foundation/family_routes.h"

#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "core/budget.h"

namespace kelvra::app::family_routes_test {
namespace {

// A second row of a family would never be reached: the first one wins.
TEST(FamilyRoutes, HoldEachFamilyOnceWithItsApplier) {
  std::set<DocumentFamily> seen;
  for (const FamilyRoute& route : family_routes()) {
    const int family = static_cast<int>(route.family);
    EXPECT_TRUE(seen.insert(route.family).second) << family;
    EXPECT_TRUE(route.apply != nullptr || route.apply_review != nullptr) << family;
  }
}

// A family whose operations read a record of their own reads it with the
// request through its route: an operation read so reaches the family's own
// refusal (here, of an item the empty document does not hold), never the
// missing reader's.
TEST(FamilyRoutes, ReadTheRequestOfEachOperationWithTheRecordItsFamilyTakes) {
  const MathDocumentState empty;
  const nlohmann::json arguments = {{"item", {{"itemId", "i"}, {"versionId", "v"}}}, {"operation", "x"}};
  for (const FamilyRoute& route : family_routes()) {
    const int family = static_cast<int>(route.family);
    if (route.run_operation != nullptr) {
      core::ComputationBudget budget = core::start_computation_budget();
      auto answer =
          run_family_operation(route.family, empty, read_family_item_request(route.family, arguments), budget);
      ASSERT_FALSE(answer) << family;
      EXPECT_NE(answer.error().code, "family_unavailable") << family;
    }
    if (route.estimate_model != nullptr) {
      auto estimated = estimate_family_model(route.family, empty, read_family_item_request(route.family, arguments));
      ASSERT_FALSE(estimated) << family;
      EXPECT_NE(estimated.error().code, "family_unavailable") << family;
    }
  }
}

}  // namespace
}  // namespace kelvra::app::family_routes_test
