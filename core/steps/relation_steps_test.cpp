#include "core/steps/relation_steps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/steps/testing/side_steps.h"
#include "core/wire/steps_json.h"

namespace kelvra::core::relation_steps_test {
namespace {

using testing::outline_step_chain;
using testing::read_step_line;

// The line after every small step, joined by " | ".
std::string relation_chain_lines(const std::optional<StepChain>& chain) {
  std::string lines;
  if (!chain) return lines;
  for (const StepLink& link : chain->links) {
    if (!lines.empty()) lines += " | ";
    lines += link.line.value_or("no line");
  }
  return lines;
}

struct RelationCase {
  std::string_view previous;
  std::string_view next;
  std::string_view outline;
  std::string_view lines;
};

TEST(RelationSteps, NamesWhatWasDoneToBothMembers) {
  const RelationCase cases[] = {
      // A term taken from both members; 7-3 holds no opposite pair, so both
      // members are tidied.
      {"2x+3=7", "2x=4", "members moved | subtract {term=3} | tidy [2x+3-3>2x, 7-3>4] | 2x=4",
       "2x+3-3=7-3 | 2x=4"},
      // The moved members already are the next line: no further step.
      {"x-3=5", "x-3+3=5+3", "members moved | add {term=3} | x-3+3=5+3", "x-3+3=5+3"},
      // Only the opposite pair goes: cancel.
      {"x+3=5", "x=5-3", "members moved | subtract {term=3} | cancel [3-3>0] | x=5-3", "x+3-3=5-3 | x=5-3"},
      {"2x=4", "x=2", "members both-members | divide {by=2} | tidy [2x/2>x, 4/2>2] | x=2", "2x/2=4/2 | x=2"},
      // Moved first, then divided: the members are tidied before the scaling.
      {"2x+3=7", "x=2",
       "members moved | subtract {term=3} | tidy [2x+3-3>2x, 7-3>4] | divide {by=2} | tidy [2x/2>x, 4/2>2] | x=2",
       "2x+3-3=7-3 | 2x=4 | 2x/2=4/2 | x=2"},
      {"-2x<4", "x>-2", "members both-members | divide {by=-2,turns=yes} | tidy [-2x/(-2)>x, 4/(-2)>-2] | x>-2",
       "-2x/(-2)>4/(-2) | x>-2"},
      {"-x<3", "x>-3",
       "members both-members | multiply {by=-1,turns=yes} | tidy [(-1)·(-x)>x, (-1)·3>-3] | x>-3",
       "(-1)·(-x)>(-1)·3 | x>-3"},
      // An equation does not turn.
      {"-x=3", "x=-3", "members both-members | multiply {by=-1} | tidy [(-1)·(-x)>x, (-1)·3>-3] | x=-3",
       "(-1)·(-x)=(-1)·3 | x=-3"},
      // Fractions cleared term by term.
      {"x/2+1=3", "x+2=6", "members both-members | multiply {by=2} | tidy [2·(x/2)>x, 2·1>2, 2·3>6] | x+2=6",
       "2·(x/2+1)=2·3 | x+2=6"},
      {"x/2+1=3", "x=4",
       "members moved | multiply {by=2} | tidy [2·(x/2)>x, 2·1>2, 2·3>6] | subtract {term=2} | "
       "tidy [x+2-2>x, 6-2>4] | x=4",
       "2·(x/2+1)=2·3 | x+2=6 | x+2-2=6-2 | x=4"},
      {"2x+3x=4+6", "5x=10", "members each-member | left [2x+3x>5x] | right [4+6>10] | 5x=10", "5x=4+6 | 5x=10"},
      // Refusals: one member rewritten alone, a sign that does not follow the
      // scale, a scale that is neither whole nor a whole number's inverse,
      // four moved terms, no relation, "≠", a difference of zero.
      {"2x+3x=10", "5x=10", "none", ""},
      {"x<3", "-x<-3", "none", ""},
      {"x<3", "2x>6", "none", ""},
      {"3x=6", "2x=4", "none", ""},
      {"y=0", "y+x^3+x^2+x+1=x^3+x^2+x+1", "none", ""},
      {"2x+3", "2x", "none", ""},
      {"x\\ne 3", "2x\\ne 6", "none", ""},
      {"x=x", "2x=2x", "none", ""},
  };
  for (const RelationCase& c : cases) {
    const auto chain = relation_steps(read_step_line(c.previous), read_step_line(c.next), "s:x");
    EXPECT_EQ(outline_step_chain(chain), c.outline) << c.previous << " to " << c.next;
    EXPECT_EQ(relation_chain_lines(chain), c.lines) << c.previous << " to " << c.next;
  }
}

TEST(RelationSteps, JsonOfAMovedTerm) {
  const auto chain = relation_steps(read_step_line("2x+3=7"), read_step_line("2x=4"), "s:x");
  ASSERT_TRUE(chain.has_value());
  EXPECT_EQ(print_json_value(wire_write_small_steps_value(*chain)),
            R"({"links":[{"does":"subtract","line":"2x+3-3=7-3","parts":[],"values":{"term":"3"}},)"
            R"({"does":"tidy","line":"2x=4","parts":[{"from":"2x+3-3","to":"2x"},{"from":"7-3","to":"4"}],)"
            R"("values":{}}],"rule":"moved","way":"members"})");
}

}  // namespace
}  // namespace kelvra::core::relation_steps_test
