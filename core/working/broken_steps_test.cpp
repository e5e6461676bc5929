#include "core/working/broken_steps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/steps/line_terms.h"

namespace kelvra::core::broken_steps_test {
namespace {

BookSideMove unchanged() { return {"none", std::nullopt, std::nullopt, std::nullopt}; }
BookSideMove other() { return {"other", std::nullopt, std::nullopt, std::nullopt}; }
BookSideMove by(std::string does, std::string text, std::string latex, std::optional<std::string> gone = {}) {
  return {std::move(does), std::move(text), std::move(latex), std::move(gone)};
}

TEST(BrokenSteps, NamesWhatEachSideDidAndTheLawForBoth) {
  struct Case {
    std::string_view above;
    std::string_view below;
    std::optional<BrokenStep> broken;
  } const cases[] = {
      {"2x+1=5", "2x+1+3=5", BrokenStep{by("add", "3", "3"), unchanged(), 1}},
      {"2x+1=5", "2x=5", BrokenStep{by("subtract", "1", "1", "1"), unchanged(), 2}},
      // Dropping a negative term adds its magnitude.
      {"2x-3=5", "2x=5", BrokenStep{by("add", "3", "3", "-3"), unchanged(), 1}},
      {"3x=x+4", "3x=4", BrokenStep{unchanged(), by("subtract", "x", "x", "x"), 2}},
      {"2x=6", "x=6", BrokenStep{by("divide", "2", "2"), unchanged(), 4}},
      {"3x=6", "6x=6", BrokenStep{by("multiply", "2", "2"), unchanged(), 3}},
      // A factor whose inverse is no integer is still named as a division.
      {"2x=6", "3x=6", BrokenStep{by("divide", "2/3", "\\frac{2}{3}"), unchanged(), 4}},
      {"2x=6", "-x=6", BrokenStep{by("divide", "-2", "-2"), unchanged(), 4}},
      // A constant side is never read as scaled: 5 to 10 adds 5.
      {"2x+1=5", "2x=10", BrokenStep{by("subtract", "1", "1", "1"), by("add", "5", "5"), 1}},
      {"2x+1=5", "x+3=6", BrokenStep{other(), by("add", "1", "1"), 1}},
      // Different laws on the two sides: the earlier law is named.
      {"4x=8", "2x=5", BrokenStep{by("divide", "2", "2"), by("subtract", "3", "3"), 2}},
      {"2x=x+4", "x=2x+8", BrokenStep{by("divide", "2", "2"), by("multiply", "2", "2"), 3}},
      // Correct moves are not broken.
      {"2x=6", "x=3", std::nullopt},
      {"2x+1=5", "2x=4", std::nullopt},
      // No law to name: both sides changed past a sum or a product, or one
      // side unchanged and the other past both.
      {"x+1=x+5", "2x=2x", std::nullopt},
      {"2x+1=5", "2x+1=x-1", std::nullopt},
      // Lines that do not read, or have no exact polynomial.
      {"2x+=", "2x=5", std::nullopt},
      {"2x=5", "y=5", std::nullopt},
      {"1/x=2", "1/x=3", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.above) + " -> " + std::string(c.below));
    EXPECT_EQ(find_broken_step(c.above, c.below), c.broken);
  }
}

TEST(BrokenSteps, GoneIsTheOldTermWhoseRemovalAloneExplainsTheChange) {
  const auto sides_of = [](std::string_view text) {
    const std::optional<WorkingLine> line = read_working_line(text);
    if (!line) ADD_FAILURE() << "not a line: " << text;
    return line.value_or(WorkingLine{});
  };
  const WorkingLine before = sides_of("2x+3x+3=0");
  const auto old_sides = line_polynomials(before);
  const auto lost_3x = line_polynomials(sides_of("2x+3=0"));
  const auto lost_4x = line_polynomials(sides_of("x+3=0"));
  ASSERT_TRUE(old_sides && lost_3x && lost_4x);
  EXPECT_EQ(classify_one_side_change(old_sides->first, lost_3x->first, before.left), by("subtract", "3x", "3x", "3x"));
  // No single old term is 4x.
  EXPECT_EQ(classify_one_side_change(old_sides->first, lost_4x->first, before.left), by("subtract", "4x", "4x"));
  // Only the terms handed in are looked at.
  EXPECT_EQ(classify_one_side_change(old_sides->first, lost_3x->first, {}), by("subtract", "3x", "3x"));
}

}  // namespace
}  // namespace kelvra::core::broken_steps_test
