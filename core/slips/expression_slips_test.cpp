/*
 * Two table-driven tests turn slip candidates into one-line strings and compare whole lists, so a
 * change in count, order, code, slot text or printed form fails a row. The first test calls the
 * detectors on a single node; the second runs the walk over a side and expects each wrong and
 * right text to be that whole side rewritten. Both read their text with the same test reader and
 * use the unknown "s:x" and the English notation.
 */
#include "core/slips/expression_slips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expression/plain_text.h"
#include "core/slips/slip_walk.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::expression_slips_test {
namespace {

// "code: wrong => right [slot=value ...]" for every candidate, in order.
std::vector<std::string> described(const std::vector<SlipCandidate>& candidates) {
  std::vector<std::string> out;
  for (const SlipCandidate& candidate : candidates) {
    // The code is printed as the number behind the enum, so the tables depend on those values:
    // renumbering the slips breaks rows even when the detectors behave as before.
    std::string line = std::to_string(static_cast<int>(candidate.code)) + ": " + expr_text(candidate.wrong) +
                       " => " + expr_text(candidate.right) + " [";
    // Each slot is followed by a space, so an expected string ends in " ]" with the blank before
    // the bracket.
    for (const SlipSlot& slot : candidate.slots) line += std::string(slot.name) + "=" + slot.value + " ";
    out.push_back(line + "]");
  }
  return out;
}

const Notation& english() { return *find_notation("en"); }

// No walk runs here, so the wrong and right texts describe the node alone, not a side around it.
std::vector<std::string> node_slips(const char* text) {
  return described(detect_expression_slips(test_support::read_test_expression(text), "s:x", english()));
}

// The empty rows matter as much as the full ones. x^2*x^2 stays silent because 2·2 and 2+2 are
// both 4, so multiplying the exponents gives the correct power. 1/2 - 1/2 taken across would be
// 0/0. 3x + 2 has its constant after the product, while 2 + 3x has it before and yields 5x.
TEST(ExpressionSlips, EachDetectorOnTheNodesItRecognises) {
  struct Case {
    const char* node;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"x^2*x^3", {"3: x^6 => x^5 [m=2 n=3 place=x^2·x^3 ]"}},
      {"x^2*x^2", {}},
      {"x*x^3", {}},
      {"2 + 3x", {"1: 5x => 2+3x [first=2+3 by=x place=2+3x ]"}},
      {"2 - 3x", {"1: -1x => 2-3x [first=2-3 by=x place=2-3x ]"}},
      // The node's own detectors come before the other sets (common factor left).
      {"2 + 3*4",
       {"1: 5·4 => 2+12 [first=2+3 by=4 place=2+3·4 ]", "48: 2(2+6) => 2(1+6) [factor=2 term=2 place=2+3·4 ]",
        "48: 2(1+3·4) => 2(1+6) [factor=2 term=3·4 place=2+3·4 ]"}},
      {"3x + 2", {}},
      {"1/2 + 1/3", {"2: 2/5 => 3/6+2/6 [numerators=1+1 denominators=2+3 op=+ place=1/2+1/3 ]"}},
      {"1/4 + 3/4", {"2: 4/8 => 4/4 [numerators=1+3 denominators=4+4 op=+ place=1/4+3/4 ]"}},
      {"1/2 - 1/2", {}},
      {"-3^2", {"0: 9 => -9 [a=3 square=9 place=-3^2 ]"}},
      {"-x^2", {"0: x^2 => -x^2 [a=x place=-x^2 ]"}},
      {"-(-3)^2", {}},
      {"-(x + 2)", {"4: -x+2 => -x-2 [first=x place=-(x+2) ]"}},
      {"(-3)*(x + 2)",
       {"4: -3x+6 => -3x-6 [first=3x place=-3(x+2) ]", "14: x-6 => -3x-6 [k=-3 left=x form=bracket place=-3(x+2) ]",
        "14: -3x+2 => -3x-6 [k=-3 left=2 form=bracket place=-3(x+2) ]"}},
      {"-(3*(x + 2))",
       {"4: -3x+6 => -3x-6 [first=3x place=-3(x+2) ]", "14: x-6 => -3x-6 [k=-3 left=x form=bracket place=-3(x+2) ]",
        "14: -3x+2 => -3x-6 [k=-3 left=2 form=bracket place=-3(x+2) ]"}},
      {"(x + 3)^2", {"8: x^2+9 => x^2+6x+9 [square=(x+3)^2 parts=x^2+3^2 place=(x+3)^2 ]"}},
      {"(x - 3)^2",
       {"8: x^2+9 => x^2-6x+9 [square=(x-3)^2 parts=x^2+(-3)^2 place=(x-3)^2 ]",
        "9: x^2-9 => x^2-6x+9 [square=(x-3)^2 parts=x^2-3^2 place=(x-3)^2 ]"}},
  };
  for (const Case& c : cases) EXPECT_EQ(node_slips(c.node), c.expected) << c.node;
}

// The walk writes its results into the vector handed to it, which starts empty here, so the list
// holds the proposals of this one side.
std::vector<std::string> walk_slips(const char* text) {
  std::vector<SlipCandidate> found;
  collect_slip_candidates(test_support::read_test_expression(text), "s:x", english(), found);
  return described(found);
}

// In (x^2*x^3)^2 the slip belongs to the base, and the expected text puts x^6 back under the outer
// square. The row 1/(2 + 3x) expects nothing although 2 + 3x as a node of its own does give a
// proposal in the table above.
TEST(SlipWalk, LiftsEveryProposalToTheWholeSideInPreOrder) {
  struct Case {
    const char* side;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"x", {}},
      {"5", {}},
      // A replacement that is a sum is spliced into the outer sum.
      {"1 + (x + 1)^2", {"8: 1+x^2+1 => 1+x^2+2x+1 [square=(x+1)^2 parts=x^2+1^2 place=(x+1)^2 ]"}},
      // The node's own proposals come before its children's.
      {"1 + 3*(x + 1)^2",
       {"1: 4(x+1)^2 => 1+3(x+1)^2 [first=1+3 by=(x+1)^2 place=1+3(x+1)^2 ]",
        "8: 1+3(x^2+1) => 1+3(x^2+2x+1) [square=(x+1)^2 parts=x^2+1^2 place=(x+1)^2 ]"}},
      // A factor's replacement keeps the product's length.
      {"2*(x + 3)^2", {"8: 2(x^2+9) => 2(x^2+6x+9) [square=(x+3)^2 parts=x^2+3^2 place=(x+3)^2 ]"}},
      {"(2 + 3x)/4",
       {"16: 1/2+3x => 1/2+3x/4 [d=4 done=2 place=(2+3x)/4 ]", "16: 2+3x/4 => 1/2+3x/4 [d=4 done=3x place=(2+3x)/4 ]",
        "1: 5x/4 => (2+3x)/4 [first=2+3 by=x place=2+3x ]"}},
      {"-(1/2 + 1/3)",
       {"4: -1/2+1/3 => -1/2-1/3 [first=1/2 place=-(1/2+1/3) ]",
        "2: -2/5 => -(3/6+2/6) [numerators=1+1 denominators=2+3 op=+ place=1/2+1/3 ]"}},
      {"(x^2*x^3)^2", {"3: (x^6)^2 => (x^5)^2 [m=2 n=3 place=x^2·x^3 ]"}},
      // Nothing inside a denominator.
      {"1/(2 + 3x)", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(walk_slips(c.side), c.expected) << c.side;
}

}  // namespace
}  // namespace kelvra::core::expression_slips_test
