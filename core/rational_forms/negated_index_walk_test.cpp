/*
 * Checks the order, the stopping point and the range limits of the walk over negated indices. The
 * steps write down the indices they are given, so the tests can tell which were asked and not only
 * what came back.
 */
#include "core/rational_forms/negated_index_walk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kelvra::core::negated_index_walk_test {
namespace {

// A step that records where it was asked and fails at −3.
struct RecordingStep {
  // A pointer, so the const call can still append and the record outlives the temporary step.
  std::vector<std::int64_t>* asked;
  MathOutcome<std::int64_t> operator()(std::int64_t index) const {
    asked->push_back(index);
    if (index == -3) return std::unexpected(math_error_with_code("undefined_expression", "No value at -3."));
    return index * 10;
  }
};

TEST(SequenceValuesAtNegatedIndices, WalksFromMinusHiUpToMinusLo) {
  std::vector<std::int64_t> asked;
  EXPECT_EQ(sequence_values_at_negated_indices(0, 2, RecordingStep{&asked}), (std::vector<std::int64_t>{-20, -10, 0}));
  EXPECT_EQ(asked, (std::vector<std::int64_t>{-2, -1, 0}));

  // With lo above hi the answer is an empty list, not an error, and the step is not called.
  asked.clear();
  EXPECT_EQ(sequence_values_at_negated_indices(3, 2, RecordingStep{&asked}), std::vector<std::int64_t>{});
  EXPECT_TRUE(asked.empty());

  // The walk asks -5, -4 and then -3, where the step fails; -2 and -1 are not asked, and the
  // step's own error comes back.
  const auto failed = sequence_values_at_negated_indices(1, 5, RecordingStep{&asked});
  EXPECT_EQ(failed.error().message, "No value at -3.");
  EXPECT_EQ(asked, (std::vector<std::int64_t>{-5, -4, -3}));
}

TEST(SequenceValuesAtNegatedIndices, TheEndsOfTheSignedRange) {
  std::vector<std::int64_t> asked;
  // As both ends this gives a single step at the lowest signed 64-bit value, which has no positive
  // counterpart in that type.
  const std::uint64_t two_to_63 = std::uint64_t{1} << 63;
  EXPECT_EQ(sequence_values_at_negated_indices(two_to_63, two_to_63, [&](std::int64_t index) -> MathOutcome<int> {
              asked.push_back(index);
              return 1;
            }),
            std::vector<int>{1});
  EXPECT_EQ(asked, std::vector<std::int64_t>{std::numeric_limits<std::int64_t>::min()});

  asked.clear();
  // One past the limit is refused before the walk starts, so the record stays empty even though
  // the smaller indices would fit.
  EXPECT_EQ(sequence_values_at_negated_indices(0, two_to_63 + 1, RecordingStep{&asked}).error(),
            math_error_with_code("outside_domain", "The index range is too large."));
  EXPECT_TRUE(asked.empty());
}

}  // namespace
}  // namespace kelvra::core::negated_index_walk_test
