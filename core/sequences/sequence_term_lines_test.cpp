/*
 * Compares the formatted lines with exact LaTeX text for a negative start, an empty list and
 * indices beyond the signed 64-bit range.
 */
#include "core/sequences/sequence_term_lines.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/sequences/testing/proof_exprs.h"

namespace kelvra::core::sequence_term_lines_test {
namespace {

using namespace test_support::seq;

TEST(SequenceTermLines, OneLinePerTermFromTheFirstIndex) {
  const std::vector<SequenceExpr> terms{E(3).x, frac(-1, 2).x, (E(2) + 1).x, (prev(1) * idx("k")).x};
  EXPECT_EQ(format_sequence_term_lines("b", "k", -1, terms),
            (std::vector<std::string>{"b_{-1}=3", R"(b_{0}=-\frac{1}{2})", R"(b_{1}=\left(2+1\right))",
                                      R"(b_{2}=b_{k-1}\cdot k)"}));
  EXPECT_TRUE(format_sequence_term_lines("a", "n", 0, {}).empty());
  // The second line's index is 9223372036854775807 + 1, which a signed 64-bit counter could not
  // hold.
  const auto last = format_sequence_term_lines("a", "n", std::numeric_limits<std::int64_t>::max(), {E(1).x, E(2).x});
  EXPECT_EQ(last.back(), "a_{9223372036854775808}=2");
}

}  // namespace
}  // namespace kelvra::core::sequence_term_lines_test
