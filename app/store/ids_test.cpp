/*
 * Draws many ids from new_uuid_text, because one random draw could pass by chance, and checks
 * their form and that none repeats.
 */
#include "app/store/ids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelvra::app::ids_test {
namespace {

TEST(NewUuidText, IsLowerCaseVersionFourInHyphenatedGroups) {
  for (int round = 0; round < 64; ++round) {
    const std::string id = new_uuid_text();
    ASSERT_EQ(id.size(), 36u) << id;
    for (std::size_t i = 0; i < id.size(); ++i) {
      if (i == 8 || i == 13 || i == 18 || i == 23) {
        EXPECT_EQ(id[i], '-') << id;
      } else {
        EXPECT_TRUE((id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f')) << id;
      }
    }
    EXPECT_EQ(id[14], '4') << id;
    // Byte 8 keeps six random bits below a fixed 10, so 0xFF becomes 0xBF and this digit is b.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
  }
}

TEST(NewUuidText, GivesADifferentIdEachTime) {
  std::set<std::string> seen;
  for (int round = 0; round < 1000; ++round) seen.insert(new_uuid_text());
  // The set drops duplicates, so a single repeat would leave 999.
  EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace kelvra::app::ids_test
