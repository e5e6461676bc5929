/*
 * Runs the filter on small objects and compares the whole result each time.
 */
#include "core/probability/declared_members.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace kelvra::core::declared_members_test {
namespace {

TEST(DeclaredMembers, KeepsOnlyDeclaredIdentities) {
  nlohmann::json object = {{"a", 1}, {"b", {{"nested", true}}}, {"c", nullptr}};
  // "z" is declared but absent, and no member is made for it.
  keep_declared_members(object, {"a", "c", "z"});
  EXPECT_EQ(object, (nlohmann::json{{"a", 1}, {"c", nullptr}}));

  // An empty set removes every member, yet leaves an empty object, not null.
  keep_declared_members(object, {});
  EXPECT_EQ(object, nlohmann::json::object());

  // Names are compared byte for byte.
  nlohmann::json cased = {{"A", 1}, {"a", 2}};
  keep_declared_members(cased, {"a"});
  EXPECT_EQ(cased, (nlohmann::json{{"a", 2}}));
}

}  // namespace
}  // namespace kelvra::core::declared_members_test
