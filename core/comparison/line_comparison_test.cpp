/*
 * Checks the comparison outcome as a plain value: which index each case has, how a witness is
 * stored inside a difference, and what equality looks at. Callers may keep the index as a number,
 * so reordering the variant's cases would break them and has to fail here.
 */
#include "core/comparison/line_comparison.h"

#include <gtest/gtest.h>

#include "core/testing/expr_trees.h"

namespace kelvra::core::line_comparison_test {
namespace {

using test_support::read_test_item;

// x + 1 against x + 2 at x = 0: the witness lists the one value and both
// evaluations, and a copy of the outcome owns a witness of its own.
TEST(LineComparison, ValuesWitnessIsOwnedByItsOutcome) {
  auto budget = start_computation_budget();
  const SymbolValues at_zero{{"s:x", make_integer(0)}};
  auto previous = evaluate_item_at(read_test_item("x + 1"), at_zero, budget);
  auto next = evaluate_item_at(read_test_item("x + 2"), at_zero, budget);
  ASSERT_TRUE(previous && next);

  // The values go into the box without being wrapped as a LineWitness first, which also exercises
  // the BoxAccepts specialisation.
  const LineComparison outcome = line_comparison::Differs{line_witness::Values{at_zero, *previous, *next}};
  ASSERT_EQ(outcome.index(), 1u);
  const auto& witness = std::get<line_witness::Values>(*std::get<line_comparison::Differs>(outcome).witness);
  ASSERT_EQ(witness.values.size(), 1u);
  EXPECT_EQ(witness.values.begin()->first, "s:x");
  EXPECT_EQ(witness.values.begin()->second, make_integer(0));
  EXPECT_EQ(witness.previous.value, rational_from_integer(1));
  EXPECT_EQ(witness.next.value, rational_from_integer(2));

  LineComparison copy = outcome;
  auto& copied = std::get<line_witness::Values>(*std::get<line_comparison::Differs>(copy).witness);
  EXPECT_EQ(copy, outcome);
  // Changing the copy's witness must leave the original at 2; a box that shared its content would
  // change both outcomes, and they would still compare equal.
  copied.next.value = rational_from_integer(3);
  EXPECT_NE(copy, outcome);
  EXPECT_EQ(witness.next.value, rational_from_integer(2));
}

TEST(LineComparison, CasesAndWitnessesKeepTheirOrderAndFields) {
  EXPECT_EQ(LineComparison(line_comparison::Equivalent{}).index(), 0u);
  const LineComparison unavailable = line_comparison::Unavailable{"needs_context"};
  EXPECT_EQ(unavailable.index(), 2u);
  EXPECT_EQ(std::get<line_comparison::Unavailable>(unavailable).code, "needs_context");

  // The coefficients 1, 0, −2 are those of x² − 2, and "minus" selects the root −√2 that the text
  // shows.
  const line_witness::RootPoint root{
      "s:x", "-\\sqrt{2}",
      real_root::QuadraticRoot{rational_from_integer(1), rational_from_integer(0), rational_from_integer(-2), "minus"},
      true};
  const line_witness::PeriodicDifference outside{"s:x", "150^{\\circ}", "[0^{\\circ}, 90^{\\circ}]", true};
  line_witness::PeriodicDifference inside = outside;
  // The two periodic witnesses differ in nothing but the interval, so they share index 3 and only
  // the optional can tell them apart.
  inside.interval_latex.reset();
  const LineWitness witnesses[] = {line_witness::Values{}, root, line_witness::ApproximateRoot{"s:x", "1.260", true},
                                   outside, inside};
  EXPECT_EQ(witnesses[1].index(), 1u);
  EXPECT_EQ(witnesses[2].index(), 2u);
  EXPECT_EQ(witnesses[3].index(), 3u);
  // No two of them compare equal: the optional interval counts.
  for (std::size_t i = 0; i < std::size(witnesses); ++i) {
    // Each pair is compared in both orders, and each witness with itself.
    for (std::size_t j = 0; j < std::size(witnesses); ++j) EXPECT_EQ(witnesses[i] == witnesses[j], i == j);
  }
}

}  // namespace
}  // namespace kelvra::core::line_comparison_test
