/*
 * Checks the sorted list for order, duplicates and a failing subtraction, and the sample for each
 * combination of present and absent ends.
 */
#include "core/algebra/rational_points.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::rational_points_test {
namespace {

using testing::q;

TEST(RationalPoints, InsertKeepsTheListIncreasingAndDistinct) {
  std::vector<BoundedRational> points;
  // Covers insertion at the front, in the middle and at the end, and repeats of listed values; 2/4
  // differs from 1/2 by 0 and so is dropped.
  for (const BoundedRational& value : {q("3"), q("-1"), q("1", "2"), q("3"), q("7"), q("-1"), q("2", "4"), q("-5")}) {
    ASSERT_TRUE(insert_sorted_rational(points, value));
  }
  EXPECT_EQ(points, (std::vector<BoundedRational>{q("-5"), q("-1"), q("1", "2"), q("3"), q("7")}));
}

TEST(RationalPoints, FailedSubtractionLeavesTheListAsItWas) {
  // The power 2^255 itself still fits, so the failure comes from the subtraction and not from
  // building the value.
  const BoundedRational huge = rational_power(rational_from_integer(2), 255).value();
  std::vector<BoundedRational> points = {rational_negate(huge), q("0")};
  const std::vector<BoundedRational> before = points;
  // huge − (−huge) = 2^256 leaves the bound at the very first comparison.
  EXPECT_FALSE(insert_sorted_rational(points, huge));
  EXPECT_EQ(points, before);
}

TEST(RationalPoints, SampleLiesStrictlyBetweenTheEnds) {
  struct Case {
    std::optional<BoundedRational> left;
    std::optional<BoundedRational> right;
    BoundedRational sample;
  };
  // A single end is moved by one, −1/2 − 1 = −3/2 and 3/2 + 1 = 5/2; two ends give their middle,
  // (−1/2 + 3/2)/2 = 1/2.
  const Case cases[] = {
      {std::nullopt, std::nullopt, q("0")},
      {std::nullopt, q("-1", "2"), q("-3", "2")},
      {q("3", "2"), std::nullopt, q("5", "2")},
      {q("-1", "2"), q("3", "2"), q("1", "2")},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    auto sample = sample_between_rationals(c.left, c.right, budget);
    ASSERT_TRUE(sample) << sample.error();
    EXPECT_EQ(*sample, c.sample);
  }
}

}  // namespace
}  // namespace kelvra::core::rational_points_test
