/*
 * Runs scalar_expand_ellipsis on hand-built lists and compares each result as one string, so
 * completed lists and refusals fit in the same table: written gives either the terms or the error
 * code.
 */
#include "core/parser/ellipsis.h"

#include <gtest/gtest.h>

#include "core/latex.h"

namespace kelvra::core::ellipsis_test {
namespace {

EllipsisEntry term(Expr e, bool negative = false) { return EllipsisEntry{negative, std::move(e)}; }
EllipsisEntry mark(bool negative = false) { return EllipsisEntry{negative, std::nullopt}; }
Expr num(std::int64_t v) { return make_integer(v); }
Expr times_x(std::int64_t v) { return expr::Multiply{{num(v), make_symbol("s:x")}}; }

// Joins the terms with commas and puts a minus before those flagged negative, so 1 − 2 becomes
// 1,-2. Reading each term without a check relies on the result holding no mark.
std::string written(const MathOutcome<std::vector<EllipsisEntry>>& list) {
  if (!list) return list.error().code;
  std::string out;
  for (const auto& entry : *list) {
    if (!out.empty()) out += ",";
    if (entry.negative) out += "-";
    out += expr_to_latex(*entry.term);
  }
  return out;
}

TEST(Ellipsis, CompletesPatternsAndValues) {
  struct Case {
    std::vector<EllipsisEntry> entries;
    std::string expected;
  };
  // The refused rows stop at different points: x and 2x differ in shape and have no exact value, a
  // lone 1 gives no step, and 2, 4, 6, 8 passes over 7.
  const Case cases[] = {
      {{term(num(1)), term(num(2)), mark(), term(num(5))}, "1,2,3,4,5"},
      {{term(num(2)), term(num(4)), mark(), term(num(10))}, "2,4,6,8,10"},
      {{term(times_x(2)), term(times_x(4)), mark(), term(times_x(10))},
       "2 \\cdot x,4 \\cdot x,6 \\cdot x,8 \\cdot x,10 \\cdot x"},
      {{term(make_symbol("s:x")), term(times_x(2)), mark(), term(times_x(5))}, "ellipsis_step"},
      {{term(num(1)), term(num(2), true), term(num(3)), term(num(4), true), mark(), term(num(9)),
        term(num(10), true)},
       "1,-2,3,-4,5,-6,7,-8,9,-10"},
      {{term(num(1)), term(num(1)), mark(), term(num(1))}, "ellipsis_count"},
      {{term(num(1)), mark(), term(num(5))}, "ellipsis_step"},
      {{term(num(2)), term(num(4)), mark(), term(num(7))}, "ellipsis_step"},
      {{term(num(1)), term(num(2)), mark(), term(num(5)), term(num(6))}, "1,2,3,4,5,6"},
      // Different shapes stepping by a constant value: the arithmetic reading.
      {{term(make_rational(rational_from_parts("1", "2").value())), term(num(1)), mark(), term(num(3))},
       "\\frac{1}{2},1,\\frac{3}{2},2,\\frac{5}{2},3"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(scalar_expand_ellipsis(c.entries)), c.expected);
}

TEST(Ellipsis, TermLimits) {
  auto ten_thousand = scalar_expand_ellipsis({term(num(1)), term(num(2)), mark(), term(num(10000))});
  ASSERT_TRUE(ten_thousand);
  EXPECT_EQ(ten_thousand->size(), 10000u);
  // The reading does reach 10001, but the list is then one term too long. 20000 lies beyond the
  // terms one reading may make, so no reading holds and the step error is given instead.
  EXPECT_EQ(written(scalar_expand_ellipsis({term(num(1)), term(num(2)), mark(), term(num(10001))})),
            "ellipsis_limit");
  EXPECT_EQ(written(scalar_expand_ellipsis({term(num(1)), term(num(2)), mark(), term(num(20000))})),
            "ellipsis_step");
}

}  // namespace
}  // namespace kelvra::core::ellipsis_test
