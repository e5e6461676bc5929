/*
 * Compares shifted rules with expected expression trees that are put together from the same node
 * types and helpers as the shift itself. A table runs through the node kinds with the index name
 * kept, and a second test changes the name and uses the most negative shift.
 */
#include "core/sequences/index_shift.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/rational.h"

namespace kelvra::core::index_shift_test {
namespace {

namespace se = sequence_expr;

SequenceExpr whole(std::int64_t value) { return se::Rational{rational_from_integer(value)}; }
SequenceExpr n() { return se::Index{"n"}; }
// n + (-a) with the rational written out, as the shift builds it.
SequenceExpr n_plus(SequenceExpr minus_a) { return sequences_make_add(n(), std::move(minus_a)); }

// One row of the table: shifting rule by a must give expected. The name is printed when the
// comparison fails, since the rows share one assertion.
struct IndexShiftCase {
  std::string name;
  SequenceExpr rule;
  std::int64_t a;
  SequenceExpr expected;
};

// Expected trees hold the negated shift: a = 2 appears as n + (-2), in the base and in the
// exponent alike.
TEST(ShiftSequenceIndex, EveryNodeKind) {
  const std::vector<IndexShiftCase> cases = {
      {"zero shift keeps n + 0", n(), 0, n_plus(whole(0))},
      {"2n + 1 by 1", sequences_make_add(sequences_make_multiply(whole(2), n()), whole(1)), 1,
       sequences_make_add(sequences_make_multiply(whole(2), n_plus(whole(-1))), whole(1))},
      {"negative shift", se::Negate{n()}, -3, se::Negate{n_plus(whole(3))}},
      {"divide and power", se::Divide{se::IntegerPower{n(), n()}, se::Parameter{"k"}}, 2,
       se::Divide{se::IntegerPower{n_plus(whole(-2)), n_plus(whole(-2))}, se::Parameter{"k"}}},
      {"no index: unchanged, earlier terms not shifted",
       sequences_make_add(se::Previous{1}, sequences_make_multiply(se::Parameter{"r"}, whole(5))), 7,
       sequences_make_add(se::Previous{1}, sequences_make_multiply(se::Parameter{"r"}, whole(5)))},
  };
  for (const IndexShiftCase& c : cases) {
    // The shift consumes its argument, so the const row is copied into it and stays intact.
    EXPECT_EQ(shift_sequence_index(c.rule, "n", c.a), c.expected) << c.name;
  }
}

TEST(ShiftSequenceIndex, TakesTheGivenNameAndNegatesTheMostNegativeShiftExactly) {
  // 2^63 does not fit a machine integer; the shift must still be +2^63.
  const auto two_to_63 = rational_from_parts("9223372036854775808", "1");
  // The value is dereferenced below, so the test has to stop here if the number could not be read.
  ASSERT_TRUE(two_to_63);
  // Old name i and new name k differ, which shows that the result takes its name from the
  // argument.
  EXPECT_EQ(shift_sequence_index(se::Index{"i"}, "k", std::numeric_limits<std::int64_t>::min()),
            sequences_make_add(se::Index{"k"}, se::Rational{*two_to_63}));
}

}  // namespace
}  // namespace kelvra::core::index_shift_test
