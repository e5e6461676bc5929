/*
 * Checks the split on a mixed list, an empty list and an empty set of known ids.
 */
#include "app/json/id_partition.h"

#include <gtest/gtest.h>

namespace kelvra::app::id_partition_test {
namespace {

TEST(IdPartition, SplitsByExactMembershipKeepingOrderAndDuplicates) {
  const std::unordered_set<std::string> known = {"nb-a", "nb-c"};
  // NB-A differs from a known id in case and the last entry by a trailing blank, so both count as
  // not found; nb-c stays twice.
  const IdPartition split = partition_ids_by_membership({"nb-c", "NB-A", "nb-b", "nb-a", "nb-c", "nb-a "}, known);
  EXPECT_EQ(split.found, (std::vector<std::string>{"nb-c", "nb-a", "nb-c"}));
  EXPECT_EQ(split.not_found, (std::vector<std::string>{"NB-A", "nb-b", "nb-a "}));

  const IdPartition none = partition_ids_by_membership({}, known);
  EXPECT_TRUE(none.found.empty());
  EXPECT_TRUE(none.not_found.empty());
  EXPECT_EQ(partition_ids_by_membership({"x", "y"}, {}).not_found, (std::vector<std::string>{"x", "y"}));
}

}  // namespace
}  // namespace kelvra::app::id_partition_test
