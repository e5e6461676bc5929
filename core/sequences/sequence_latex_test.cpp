/*
 * Compares the LaTeX text of expressions and definitions with exact strings, so a changed space or
 * parenthesis counts as a failure. The first test goes through the node kinds and the second
 * through the three forms of a definition, including lists at the edges of what can be written.
 */
#include "core/sequences/sequence_latex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/rational.h"
#include "core/sequences/testing/sequence_builders.h"

namespace kelvra::core::sequence_latex_test {
namespace {

namespace se = sequence_expr;
namespace sd = sequence_definition;
using namespace sequence_testing;


TEST(SequenceExpressionLatex, EveryNodeKind) {
  // Each kind appears at least once, some only inside another. A negative constant gets no
  // parentheses of its own, which is why the sum reads n+-\frac{3}{4}.
  const std::vector<std::pair<SequenceExpr, std::string>> cases = {
      {se::Parameter{"r_1"}, "r\\_1"},
      {se::Previous{1}, "a_b_{n-1}"},
      {sequences_make_multiply(whole(-2), n()), "-2\\cdot n"},
      {se::Negate{sequences_make_add(n(), se::Rational{rational_from_parts("-3", "4").value()})},
       "-\\left(\\left(n+-\\frac{3}{4}\\right)\\right)"},
      {se::Divide{whole(1), sequences_make_multiply(n(), n())}, "\\frac{1}{n\\cdot n}"},
      {se::IntegerPower{se::IntegerPower{se::Parameter{"x"}, whole(2)}, whole(3)},
       "\\left(\\left(x\\right)^{2}\\right)^{3}"},
  };
  for (const auto& [expression, expected] : cases) {
    EXPECT_EQ(sequences_expression_latex(expression, "n", "a_b"), expected);
  }
}

TEST(SequenceDefinitionLatex, EachForm) {
  const auto spec = [](SequenceDefinition definition, std::int64_t first, std::optional<std::int64_t> last) {
    return SequenceSpecification{"sequence", "a", "n", first, last, std::move(definition), std::nullopt};
  };
  EXPECT_EQ(sequences_definition_latex(spec(sd::Explicit{sequences_make_add(n(), whole(1))}, 0, std::nullopt)),
            "a_{n}=\\left(n+1\\right)");
  EXPECT_EQ(sequences_definition_latex(
                spec(sd::Recurrence{{whole(1), whole(1)}, sequences_make_add(se::Previous{1}, se::Previous{2})}, 0,
                     std::nullopt)),
            "\\begin{gathered}a_{0}=1,\\;a_{1}=1\\\\a_{n}=\\left(a_{n-1}+a_{n-2}\\right)\\quad(n\\ge "
            "2)\\end{gathered}");
  EXPECT_EQ(sequences_definition_latex(spec(sd::Terms{{se::Parameter{"v"}}}, 3, 3)), "(v)_{n=3}^{3}");
  // An empty list that starts at 3 ends at 2, the index before its first.
  EXPECT_EQ(sequences_definition_latex(spec(sd::Terms{}, 3, 2)), "()_{n=3}^{2}");
  // The smallest 64-bit value is written as a subtraction because its digits without the sign do
  // not fit the type. With no last index the upper bound becomes first - 1, one below the 64-bit
  // range, so it must be printed without wrapping.
  EXPECT_EQ(sequences_definition_latex(spec(sd::Terms{{whole(1), whole(2)}}, -9'223'372'036'854'775'807 - 1,
                                            std::nullopt)),
            "(1,\\;2)_{n=-9223372036854775808}^{-9223372036854775809}");
}

}  // namespace
}  // namespace kelvra::core::sequence_latex_test
