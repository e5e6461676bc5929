#include "core/drawing/drawing_frames.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvra::core::drawing_frames_test {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(DrawingFrames, ReferencialNeedsAKnownStepAndShortAxesOnTheGrid) {
  const struct {
    DrawingGrid frame;  // least x, greatest x, least y, greatest y, step
    bool valid;
  } cases[] = {
      {{-10, 10, -5, 5, 5}, true},
      {{0, 60, 0, 60, 1}, true},
      {{-4, 6, 0, 2, 2}, true},
      {{-10, 10, -5, 5, 3}, false},   // step 3
      {{0, 10, 0, 10, 0}, false},     // step 0
      {{0, 10, 0, 10, -1}, false},    // negative step
      {{0, 61, 0, 10, 1}, false},     // span over 60
      {{0, 10, 0, 61, 1}, false},     // on y too
      {{1, 11, 0, 10, 2}, false},     // 1 is no multiple of 2
      {{4, 4, 0, 10, 1}, false},      // empty axis
      {{10, 0, 0, 10, 1}, false},     // ends swapped
      {{kMin, kMax, 0, 10, 1}, false},  // a span past 64 bits
      {{kMax - 10, kMax, 0, 10, 1}, true},
  };
  for (const auto& [frame, valid] : cases) {
    EXPECT_EQ(is_valid_referencial(frame), valid)
        << frame.least_x << ".." << frame.greatest_x << " " << frame.least_y << ".." << frame.greatest_y
        << " step " << frame.step;
  }
}

TEST(DrawingFrames, XTermKeepsTheCoefficientButASign) {
  EXPECT_EQ(format_x_term("-1"), "-x");
  EXPECT_EQ(format_x_term("1"), "x");
  EXPECT_EQ(format_x_term("-2"), "-2x");
  EXPECT_EQ(format_x_term("0"), "0x");
  EXPECT_EQ(format_x_term("3/2"), "3/2x");
}

TEST(DrawingFrames, TrigValueResolverAnswersItsOneNameOnly) {
  const NameResolver resolver = resolve_trig_value(make_integer(3));
  EXPECT_EQ(resolver("trig:value"), make_integer(3));
  EXPECT_EQ(resolver("trig:valu"), std::nullopt);
  EXPECT_EQ(resolver("trig:values"), std::nullopt);
  EXPECT_EQ(resolver(""), std::nullopt);
}

}  // namespace
}  // namespace kelvra::core::drawing_frames_test
