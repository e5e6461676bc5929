/*
 * Checks split_term_steps through whole lines of working. A table row holds two lines and the
 * outline expected for them, where "none" stands for an empty result. The shared helpers turn the
 * lines into old side, new side and context, and the adapter below adds the letter. One more test
 * prints a whole chain as JSON, so that the field names and the treatment of empty fields are
 * fixed too.
 */
#include "core/steps/split_steps.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/steps/testing/side_steps.h"
#include "core/wire/steps_json.h"

namespace kelvra::core::split_steps_test {
namespace {

using testing::SideStepCase;

// Fixes the letter to "s:x", which leaves the three parameters the outline helper passes on.
std::optional<StepChain> split_in_x(const Expr& old_side, const Expr& new_side, const SideContext& context) {
  return split_term_steps(old_side, new_side, context, "s:x");
}

TEST(SplitSteps, NamesOneTermWrittenAsTwo) {
  // In x^2-5x+6 the product 6 with the sum -5 asks for two negative numbers: -1 and -6 add up to
  // -7 and are marked n, -2 and -3 add up to -5 and are marked y.
  const SideStepCase cases[] = {
      {"x^2+5x+6=0", "x^2+2x+3x+6=0",
       "split two-numbers | wanted {member=x^2+5x+6,product=6,sum=5} | pairs <1,6,n; 2,3,y> | part-with {term=5x} [5x>2x+3x] | "
       "x^2+2x+3x+6=0"},
      {"x^2+5x+6=0", "x^2+3x+2x+6=0",
       "split two-numbers | wanted {member=x^2+5x+6,product=6,sum=5} | pairs <1,6,n; 2,3,y> | part-with {term=5x} [5x>3x+2x] | "
       "x^2+3x+2x+6=0"},
      {"x^2-5x+6<0", "x^2-2x-3x+6<0",
       "split two-numbers | wanted {member=x^2-5x+6,product=6,sum=-5} | pairs <-1,-6,n; -2,-3,y> | part-with {term=-5x} [-5x>-2x-3x] | "
       "x^2-2x-3x+6<0"},
      // Right in value, but 1 and 4 are not the two numbers.
      {"x^2+5x+6=0", "x^2+x+4x+6=0", "split part | part {term=5x} [5x>x+4x] | x^2+x+4x+6=0"},
      // A number split, on the right side of the line.
      {"0=7+5x", "0=3+4+5x", "split part | part {term=7} [7>3+4] | 0=3+4+5x"},
      {"7+5x", "3+4+5x", "split part | part {term=7} [7>3+4] | 3+4+5x"},
      // Refusals: pieces that do not add up, two terms more, the same count.
      {"x^2+5x+6=0", "x^2+2x+2x+6=0", "none"},
      {"x^2+5x+6=0", "x^2+x+x+3x+6=0", "none"},
      {"x^2+5x+6=0", "x^2+6+5x=0", "none"},
  };
  testing::expect_side_step_outlines(cases, split_in_x);
}

TEST(SplitSteps, JsonOfATwoNumbersSplit) {
  const testing::SideLines lines = testing::side_lines("x^2+5x+6=0", "x^2+2x+3x+6=0");
  const auto chain = split_in_x(lines.old_side, lines.new_side, lines.context());
  ASSERT_TRUE(chain.has_value());
  // A link without a line writes null, while "tried" appears just where there are candidates and
  // the unset "failed" is left out.
  EXPECT_EQ(print_json_value(wire_write_small_steps_value(*chain)),
            R"({"links":[)"
            R"({"does":"wanted","line":null,"parts":[],"values":{"member":"x^2+5x+6","product":"6","sum":"5"}},)"
            R"({"does":"pairs","line":null,"parts":[],"tried":[["1","6",false],["2","3",true]],"values":{}},)"
            R"({"does":"part-with","line":"x^2+2x+3x+6=0","parts":[{"from":"5x","to":"2x+3x"}],)"
            R"("values":{"term":"5x"}}],"rule":"two-numbers","way":"split"})");
}

}  // namespace
}  // namespace kelvra::core::split_steps_test
