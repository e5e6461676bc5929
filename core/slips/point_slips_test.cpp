/*
 * Runs both point detectors on the same lines, each against its own expected list. A line is read
 * into joined relations, which go once to detect_point_slips as written and once to
 * detect_system_solution_slips as a system to solve. The lists differ wherever a line is a system
 * but not a point, or names its letters in another order than x, y.
 */
#include "core/slips/point_slips.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/testing/expr_trees.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::point_slips_test {
namespace {

using test_support::ExpectedLineSlip;

constexpr Slip kSwapped = Slip::CoordinatesSwapped;
constexpr Slip kSign = Slip::CoordinateSign;

// Slots of a swap, in the order the detector pushes them: the right point, then the wrong one.
std::vector<SlipSlot> point_slots(std::string_view asked, std::string_view marked) {
  return {{"asked", std::string(asked)}, {"marked", std::string(marked)}};
}

// Slots of a sign slip, which add the position of the changed number as a third entry.
std::vector<SlipSlot> point_slots(std::string_view asked, std::string_view marked, std::string_view coordinate) {
  return {{"asked", std::string(asked)}, {"marked", std::string(marked)}, {"coordinate", std::string(coordinate)}};
}

// The line, what the point detector finds on it, and what the detector of
// a system's solution finds on it.
struct Case {
  // An empty list is a real expectation: the detector must find nothing on that line.
  std::string_view text;
  std::vector<ExpectedLineSlip> point;
  std::vector<ExpectedLineSlip> solution;
};

TEST(PointSlips, PointAndSystemSolution) {
  // Traced for y = 3 ∧ x = 2: the point detector keeps the written order, so it reads (3;2) and
  // its "x" means the first number, the one belonging to y. The system detector rebuilds the line
  // as x = 2 ∧ y = 3 and so swaps (2;3) into (3;2). Equal numbers leave just the two sign slips,
  // and a zero coordinate loses its own. The closing rows each break one condition: a missing or
  // repeated letter, a right side that is no number, a relation other than "eq", or a third
  // relation.
  const Case cases[] = {
      // Both detectors run on a point line, so the swap is proposed twice.
      {"x = 2 \xE2\x88\xA7 y = 3",
       {{kSwapped, "x=3\xE2\x88\xA7y=2", "x=2\xE2\x88\xA7y=3", "(2;3)", point_slots("(2;3)", "(3;2)")},
        {kSign, "x=-2\xE2\x88\xA7y=3", "x=2\xE2\x88\xA7y=3", "(2;3)", point_slots("(2;3)", "(-2;3)", "x")},
        {kSign, "x=2\xE2\x88\xA7y=-3", "x=2\xE2\x88\xA7y=3", "(2;3)", point_slots("(2;3)", "(2;-3)", "y")}},
       {{kSwapped, "x=3\xE2\x88\xA7y=2", "x=2\xE2\x88\xA7y=3", "(2;3)", point_slots("(2;3)", "(3;2)")}}},
      {"x = 2 \xE2\x88\xA7 y = 2",
       {{kSign, "x=-2\xE2\x88\xA7y=2", "x=2\xE2\x88\xA7y=2", "(2;2)", point_slots("(2;2)", "(-2;2)", "x")},
        {kSign, "x=2\xE2\x88\xA7y=-2", "x=2\xE2\x88\xA7y=2", "(2;2)", point_slots("(2;2)", "(2;-2)", "y")}},
       {}},
      {"x = 0 \xE2\x88\xA7 y = 5",
       {{kSwapped, "x=5\xE2\x88\xA7y=0", "x=0\xE2\x88\xA7y=5", "(0;5)", point_slots("(0;5)", "(5;0)")},
        {kSign, "x=0\xE2\x88\xA7y=-5", "x=0\xE2\x88\xA7y=5", "(0;5)", point_slots("(0;5)", "(0;-5)", "y")}},
       {{kSwapped, "x=5\xE2\x88\xA7y=0", "x=0\xE2\x88\xA7y=5", "(0;5)", point_slots("(0;5)", "(5;0)")}}},
      // "x" and "y" name the positions; the solution is written in id order.
      {"y = 3 \xE2\x88\xA7 x = 2",
       {{kSwapped, "y=2\xE2\x88\xA7x=3", "y=3\xE2\x88\xA7x=2", "(3;2)", point_slots("(3;2)", "(2;3)")},
        {kSign, "y=-3\xE2\x88\xA7x=2", "y=3\xE2\x88\xA7x=2", "(3;2)", point_slots("(3;2)", "(-3;2)", "x")},
        {kSign, "y=3\xE2\x88\xA7x=-2", "y=3\xE2\x88\xA7x=2", "(3;2)", point_slots("(3;2)", "(3;-2)", "y")}},
       {{kSwapped, "x=3\xE2\x88\xA7y=2", "x=2\xE2\x88\xA7y=3", "(2;3)", point_slots("(2;3)", "(3;2)")}}},
      // Numbers are taken at their value and written back as numbers.
      {"x = 1/2 \xE2\x88\xA7 y = -6/2",
       {{kSwapped, "x=-3\xE2\x88\xA7y=1/2", "x=1/2\xE2\x88\xA7y=-3", "(1/2;-3)", point_slots("(1/2;-3)", "(-3;1/2)")},
        {kSign, "x=-1/2\xE2\x88\xA7y=-3", "x=1/2\xE2\x88\xA7y=-3", "(1/2;-3)",
         point_slots("(1/2;-3)", "(-1/2;-3)", "x")},
        {kSign, "x=1/2\xE2\x88\xA7y=3", "x=1/2\xE2\x88\xA7y=-3", "(1/2;-3)", point_slots("(1/2;-3)", "(1/2;3)", "y")}},
       {{kSwapped, "x=-3\xE2\x88\xA7y=1/2", "x=1/2\xE2\x88\xA7y=-3", "(1/2;-3)",
         point_slots("(1/2;-3)", "(-3;1/2)")}}},
      {"2x + y = 7 \xE2\x88\xA7 x - y = 2",
       {},
       {{kSwapped, "x=1\xE2\x88\xA7y=3", "x=3\xE2\x88\xA7y=1", "(3;1)", point_slots("(3;1)", "(1;3)")}}},
      // Not a point as written, but a system with one solution.
      {"2 = x \xE2\x88\xA7 y = 3",
       {},
       {{kSwapped, "x=3\xE2\x88\xA7y=2", "x=2\xE2\x88\xA7y=3", "(2;3)", point_slots("(2;3)", "(3;2)")}}},
      {"x + y = 1 \xE2\x88\xA7 x + y = 2", {}, {}},          // no solution
      {"x + y = 1 \xE2\x88\xA7 2x + 2y = 2", {}, {}},        // infinitely many
      {"a + b = 3 \xE2\x88\xA7 a - b = 1", {}, {}},          // no letters x and y
      {"x = 2 \xE2\x88\xA7 x = 3", {}, {}},                  // the same letter twice
      {"x = t \xE2\x88\xA7 y = 3", {}, {}},
      {"x = 2 \xE2\x88\xA7 y < 3", {}, {}},
      {"x = 1 \xE2\x88\xA7 y = 2 \xE2\x88\xA7 x + y = 3", {}, {}},
  };
  for (const auto& [text, point, solution] : cases) {
    // Kept in a named variable because joined points into it, and the relations passed to both
    // detectors live there.
    const ScalarItem line = test_support::read_test_item(text);
    const auto* joined = std::get_if<item::Joined>(&line);
    // Guards the dereferences below. As this stands in the test body itself, a failure ends the
    // whole test and the remaining rows do not run.
    ASSERT_NE(joined, nullptr) << text;
    // The suffix in the label tells which of the two detectors failed on a line that both receive.
    test_support::expect_line_slips(detect_point_slips(joined->relations), point, std::string(text) + " (point)");
    // Gets the relations as written, not the point detector's result, so a line such as 2 = x ∧ y
    // = 3 can still give a swap here after giving nothing above.
    test_support::expect_line_slips(detect_system_solution_slips(joined->relations), solution,
                                    std::string(text) + " (system)");
  }
}

}  // namespace
}  // namespace kelvra::core::point_slips_test
