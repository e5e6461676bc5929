/*
 * Checks that the lookup by identity returns the earliest match and compares text exactly.
 */
#include "app/group_links/linked_review.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::app::linked_review_test {
namespace {

TEST(FindBindingById, TheFirstWithThatIdentity) {
  struct LinkedBinding {
    std::string parameter_id;
    int order;
  };
  // "n" occurs at orders 0 and 2, so getting 0 proves the first wins; "N" finds nothing because
  // case counts.
  const std::vector<LinkedBinding> bindings = {{"n", 0}, {"k", 1}, {"n", 2}};
  const LinkedBinding* found = find_binding_by_id("n", bindings, &LinkedBinding::parameter_id);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->order, 0);
  EXPECT_EQ(find_binding_by_id("N", bindings, &LinkedBinding::parameter_id), nullptr);
}

}  // namespace
}  // namespace kelvra::app::linked_review_test
