#include "core/steps/like_terms_steps.h"

#include <gtest/gtest.h>

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/expression/plain_text.h"
#include "core/json/format.h"
#include "core/steps/testing/side_steps.h"
#include "core/wire/steps_json.h"

namespace kelvra::core::like_terms_steps_test {
namespace {

using testing::outline_step_chain;
using testing::side_lines;
using testing::SideStepCase;

TEST(LikeTermsSteps, NamesTheCollectedGroupsOrRefuses) {
  const SideStepCase cases[] = {
      {"2x+3x+1=11", "5x+1=11", "collected like-terms | collect [2x+3x>5x] | 5x+1=11"},
      // Groups in the order of their first terms; the new side in any order.
      {"4x-1+2x+3", "6x+2", "collected like-terms | collect [4x+2x>6x, -1+3>2] | 6x+2"},
      {"4x-1+2x+3", "2+6x", "collected like-terms | collect [4x+2x>6x, -1+3>2] | 2+6x"},
      // The changed right side is written after the other side.
      {"7=x^2+2x+x", "7=x^2+3x", "collected like-terms | collect [2x+x>3x] | 7=x^2+3x"},
      // Terms of several letters group by the whole letter part.
      {"2xy+y+3xy", "5xy+y", "collected like-terms | collect [2x·y+3x·y>5x·y] | 5x·y+y"},
      {"x/2+x/3", "5x/6", "collected like-terms | collect [x/2+x/3>5x/6] | 5x/6"},
      {"3x-3x+2", "2", "collected like-terms | collect [3x-3x>0] | 2"},
      // Refusals: another value, a bracket that takes no part, no like terms,
      // a side that has no exact polynomial value.
      {"2x+3x", "6x", "none"},
      {"2(x+1)+3x", "5x+2", "none"},
      {"x^2+x+1", "1+x+x^2", "none"},
      {"1/x+2/x", "3/x", "none"},
  };
  const auto generator = [](const Expr& old_side, const Expr& new_side, const SideContext& context) {
    return collect_like_terms_steps(old_side, new_side, context, "s:x");
  };
  testing::expect_side_step_outlines(cases, generator);
}

TEST(LikeTermsSteps, GroupsKeepTheirSignedTermsAndCollectedTree) {
  const auto lines = side_lines("2x-5x+4", "-3x+4");
  const std::vector<StepPart> parts = like_term_groups(lines.old_side, "s:x");
  ASSERT_EQ(parts.size(), 1u);
  ASSERT_EQ(parts[0].old_terms.size(), 2u);
  EXPECT_EQ(format_expr_text(parts[0].old_terms[1], 0), "-5x");
  ASSERT_TRUE(parts[0].expression.has_value());
  EXPECT_EQ(format_expr_text(*parts[0].expression, 0), "-3x");
  EXPECT_FALSE(parts[0].kept.has_value());
  EXPECT_FALSE(parts[0].wrote.has_value());
}

TEST(LikeTermsSteps, ChainJsonIsWrittenWhole) {
  const auto lines = side_lines("2x+3x+1=11", "5x+1=11");
  const auto chain = collect_like_terms_steps(lines.old_side, lines.new_side, lines.context(), "s:x");
  ASSERT_TRUE(chain.has_value());
  EXPECT_EQ(print_json_value(wire_write_small_steps_value(*chain)),
            R"({"links":[{"does":"collect","line":"5x+1=11","parts":[{"from":"2x+3x","to":"5x"}],"values":{}}],)"
            R"("rule":"like-terms","way":"collected"})");
}

}  // namespace
}  // namespace kelvra::core::like_terms_steps_test
