#include "app/foundation/family_routes.h"

#include <gtest/gtest.h>

#include <set>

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

}  // namespace
}  // namespace kelvra::app::family_routes_test
