/*
 * Checks the slot texts of a division directly, then runs the detector over parsed quotients and
 * compares the findings in order. The table holds both nodes that produce slips and nodes that
 * each fail one of the detector's entry conditions.
 */
#include "core/slips/long_division_slips.h"

#include <gtest/gtest.h>

#include "core/testing/expr_trees.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::long_division_slips_test {
namespace {

using Slots = std::vector<SlipSlot>;

// Covers the three sizes the slot list can take: four base slots, five with a written quotient,
// and seven when the division also has a zero step.
TEST(LongDivisionSlips, SlotsOfADivision) {
  const LongDivision exact{1050, 5, 210, 0};
  EXPECT_EQ(division_slip_slots(exact, std::nullopt),
            (Slots{{"dividend", "1050"}, {"divisor", "5"}, {"quotient", "210"}, {"remainder", "0"}}));
  // Dividing 1050 by 5 uses up 105 for the digits 2 and 1; the last 0 brought down is smaller than
  // 5 and gives the digit 0. Hence "before" is 105 and "small" is 0.
  EXPECT_EQ(division_slip_slots(exact, mpz_class(21)), (Slots{{"dividend", "1050"},
                                                              {"divisor", "5"},
                                                              {"quotient", "210"},
                                                              {"remainder", "0"},
                                                              {"written", "21"},
                                                              {"before", "105"},
                                                              {"small", "0"}}));
  // No step with quotient digit 0: the written quotient alone is added.
  EXPECT_EQ(division_slip_slots(LongDivision{127, 5, 25, 2}, mpz_class(52)).size(), 5u);
}

TEST(LongDivisionSlips, FindingsOnAQuotientOfWholeNumbers) {
  struct Case {
    std::string_view node;
    std::vector<test_support::ExpectedSlip> findings;
  };
  const auto slots = [](std::vector<std::pair<std::string_view, std::string>> pairs) {
    Slots out;
    for (auto& [name, value] : pairs) out.push_back({name, std::move(value)});
    return out;
  };
  // The expected slots end with "place", which division_slip_slots does not write. In 102/5 both
  // slips occur, and the zero slip must come first. Among the empty rows, 3/5 has n < d, 10/1 has
  // d < 2, 7.5 is no natural number, and 10/(2+1) has a sum where a literal is needed.
  const Case cases[] = {
      {"1005/5",
       {{Slip::QuotientZero, "21", "201",
         slots({{"dividend", "1005"},
                {"divisor", "5"},
                {"quotient", "201"},
                {"remainder", "0"},
                {"written", "21"},
                {"before", "10"},
                {"small", "0"},
                {"place", "1005/5"}})}}},
      {"7/2",
       {{Slip::RemainderDropped, "3", "3+1/2",
         slots({{"dividend", "7"}, {"divisor", "2"}, {"quotient", "3"}, {"remainder", "1"}, {"place", "7/2"}})}}},
      {"102/5",
       {{Slip::QuotientZero, "2+2/5", "20+2/5",
         slots({{"dividend", "102"},
                {"divisor", "5"},
                {"quotient", "20"},
                {"remainder", "2"},
                {"written", "2"},
                {"before", "10"},
                {"small", "2"},
                {"place", "102/5"}})},
        {Slip::RemainderDropped, "20", "20+2/5",
         slots({{"dividend", "102"}, {"divisor", "5"}, {"quotient", "20"}, {"remainder", "2"}, {"place", "102/5"}})}}},
      {"3/5", {}},
      {"10/1", {}},
      {"7.5/2", {}},
      {"10/(2+1)", {}},
      {"-10/2", {}},
      {"x/2", {}},
      {"10", {}},
  };
  for (const auto& [text, expected] : cases) {
    // The detector appends, so each row starts from an empty vector.
    std::vector<SlipCandidate> found;
    const Expr node = test_support::read_test_expression(text);
    detect_division_slips(node, found);
    test_support::expect_node_slips(text, found, expected);
  }
  // A zero divisor does not read, but a tree may still hold one.
  std::vector<SlipCandidate> found;
  // The tree is built by hand to reach the d < 2 test, which has to return before GMP is asked to
  // divide by zero.
  detect_division_slips(test_support::quotient(test_support::n(10), test_support::n(0)), found);
  EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace kelvra::core::long_division_slips_test
