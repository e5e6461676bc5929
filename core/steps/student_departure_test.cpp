/*
 * Checks the marking of a student's departure on two chains built by hand, one of a single step
 * and one where a later step gathers terms of an earlier one. Each case runs on its own chain,
 * which the call modifies, and the outcome is reduced to the few marks being compared. The refused
 * inputs compare the whole chain instead, to show that it was left as it was.
 */
#include "core/steps/student_departure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/testing/expr_trees.h"

namespace kelvra::core::student_departure_test {
namespace {

using kelvra::test_support::read_test_expression;
using kelvra::test_support::read_test_item;

// The target is given once and serves as both text and tree, so the two agree. Parts that gathered
// no earlier terms leave the last argument out.
StepPart part(std::string from, const char* to, std::vector<Expr> old_terms = {}) {
  StepPart made;
  made.from = std::move(from);
  made.to = to;
  made.expression = read_test_expression(to);
  made.old_terms = std::move(old_terms);
  return made;
}

// 3(x + 2) = 12 to 3x + 6 = 12: one link distributing 3.
StepChain distributed_chain() {
  StepChain chain{"expanded", "distributive", {}, std::nullopt};
  // The escape takes exactly four hex digits, so the 2 after 00B7 is a plain digit and the text
  // reads 3·2.
  chain.links.push_back(StepLink{"distribute", {}, {part("3\u00B7x", "3x"), part("3\u00B72", "6")}, {}, "3x+6=12"});
  return chain;
}

// 2(x + 1) + 3x to 5x + 2: distribute, then collect 2x and 3x.
StepChain distributed_and_collected_chain() {
  StepChain chain{"expanded", "distributive", {}, std::nullopt};
  chain.links.push_back(
      StepLink{"distribute", {}, {part("2\u00B7x", "2x"), part("2\u00B71", "2")}, {}, "2x+2+3x"});
  // The old terms tie this step to the one before: 2x is the result of a part there, while 3x was
  // already in the line and belongs to none.
  chain.links.push_back(StepLink{"collect",
                                 {},
                                 {part("2x+3x", "5x", {read_test_expression("2x"), read_test_expression("3x")})},
                                 {},
                                 "5x+2"});
  return chain;
}

// Holds what the call is expected to set: the failed index, the number of links left after the
// cut, and the marks of the failed step's parts in order.
struct Marks {
  std::optional<std::uint64_t> failed;
  std::size_t links = 0;
  std::vector<std::optional<bool>> kept;
  std::vector<std::optional<std::string>> wrote;
  bool operator==(const Marks&) const = default;
};

Marks marks(const StepChain& chain) {
  Marks out{chain.failed, chain.links.size(), {}, {}};
  // Without a valid failed index there is no step to read, and both lists stay empty.
  if (chain.failed && *chain.failed < chain.links.size()) {
    for (const StepPart& p : chain.links[*chain.failed].parts) {
      out.kept.push_back(p.kept);
      out.wrote.push_back(p.wrote);
    }
  }
  return out;
}

TEST(StudentDeparture, MarksTheFirstSmallStepTheStudentLeft) {
  struct Case {
    StepChain chain;
    const char* conclusion;
    const char* student;
    Marks expected;
  };
  // In the first row 6 is missing and 2 stands in its place, so 3x is kept and 2 is named. In the
  // last row the cut removes the collecting step, leaving one link of two, with the failure placed
  // at the distribution.
  const std::vector<Case> cases = {
      {distributed_chain(), "3x+6=12", "3x+2=12", {0, 1, {true, false}, {std::nullopt, "2"}}},
      // Only the left side's missing 6 belongs to the lost part.
      {distributed_chain(), "3x+6=12", "3x+5=11", {0, 1, {true, false}, {std::nullopt, "5"}}},
      // Two results lost: no single replacement to name.
      {distributed_chain(), "3x+6=12", "2x+2=12", {0, 1, {false, false}, {std::nullopt, std::nullopt}}},
      // The lost collection takes the part whose term it gathered with it;
      // 2x itself is not missing, so nothing is named as written.
      {distributed_and_collected_chain(), "5x+2", "4x+2", {0, 1, {false, true}, {std::nullopt, std::nullopt}}},
  };
  // Each case is copied because the call changes its chain, while the table is const.
  for (Case c : cases) {
    EXPECT_TRUE(locate_student_departure(c.chain, read_test_item(c.conclusion), read_test_item(c.student)))
        << c.student;
    EXPECT_EQ(marks(c.chain), c.expected) << c.student;
  }
}

TEST(StudentDeparture, LeavesTheChainWhenNothingIsMissingOrTheSidesDiffer) {
  // The first line equals the conclusion, so nothing is missing; the second has one side against
  // two and is refused before any terms are compared.
  for (const char* student : {"3x+6=12", "3x+6"}) {
    StepChain chain = distributed_chain();
    EXPECT_FALSE(locate_student_departure(chain, read_test_item("3x+6=12"), read_test_item(student))) << student;
    // The chain is compared with a freshly built one, so a change to any compared member would
    // show, not just to the marks.
    EXPECT_EQ(chain, distributed_chain()) << student;
  }
}

}  // namespace
}  // namespace kelvra::core::student_departure_test
