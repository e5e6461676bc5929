/*
 * Tests for the arithmetic steps at three levels: single steps on hand-built trees, whole chains
 * between two written sides, and the decimal texts both depend on. Steps and chains are flattened
 * into one-line summaries, with "none" for a refusal, so a table row can state the whole expected
 * outcome as a string. The last test compares a complete chain in its JSON form. Chains in the
 * English notation use a decimal point, while the source notation writes a comma.
 */
#include "core/steps/arithmetic_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/notation.h"
#include "core/testing/expr_trees.h"
#include "core/wire/steps_json.h"

namespace kelvra::core::arithmetic_steps_test {
namespace {

using kelvra::test_support::n;
using kelvra::test_support::neg;
using kelvra::test_support::power;
using kelvra::test_support::product;
using kelvra::test_support::quotient;
using kelvra::test_support::read_test_expression;
using kelvra::test_support::sum;

// This is 2147483647, the largest exponent the 32-bit field can hold.
constexpr std::int32_t kLongestExponent = std::numeric_limits<std::int32_t>::max();

const Notation& english() { return lookup_notation("en"); }

// Takes digit texts rather than integers so that the width tests can pass numbers beyond 64 bits.
BoundedRational fraction(std::string_view numerator, std::string_view denominator) {
  return rational_from_parts(numerator, denominator).value();
}

// A tree written for a failure message and a comparison: the decimal text
// in the source row, or "none".
std::string number_text(const Expr& expression) {
  return format_number_expr_text(expression, 0, lookup_source_notation()).value_or("none");
}

// "name from→to rewritten", or "none".
std::string step_summary(const std::optional<ArithmeticStep>& step) {
  if (!step) return "none";
  return std::string(step->name) + " " + number_text(step->from) + "→" + number_text(step->to) + " " +
         number_text(step->rewritten);
}

// Each link as "does from→to" joined by "; ", then " | " and the last line;
// "none" when no chain.
std::string chain_summary(const std::optional<StepChain>& chain) {
  // Besides building the summary, this checks what each chain must have in common: the fixed way
  // and rule, no values, nothing tried and exactly one part a link. Reading the last link relies
  // on a chain never being empty.
  if (!chain) return "none";
  EXPECT_EQ(chain->way, "priority");
  EXPECT_EQ(chain->rule, "priority");
  std::string out;
  for (const StepLink& link : chain->links) {
    EXPECT_TRUE(link.values.empty());
    EXPECT_TRUE(link.tried.empty());
    EXPECT_EQ(link.parts.size(), 1U);
    if (!out.empty()) out += "; ";
    out += link.does + " " + link.parts.front().from + "→" + link.parts.front().to;
  }
  return out + " | " + chain->links.back().line.value_or("(no line)");
}

// The last row of refusals, 3+4·2 to 12, runs out of operations at 11. The row with eight ones
// needs seven additions, one more than a chain may hold.
TEST(ArithmeticSteps, PriorityChainsWorkTheOldSideIntoTheNewOne) {
  struct Case {
    const char* old_side;
    const char* new_side;
    const char* other;  // the unchanged right side; empty for an expression line
    const char* chain;
  };
  const Case cases[] = {
      {"3+4·2", "3+8", "11", "times 4·2→8 | 3+8=11"},
      {"3+4·2", "11", "", "times 4·2→8; add 3+8→11 | 11"},
      {"10-2-3", "5", "", "subtract 10-2→8; subtract 8-3→5 | 5"},
      {"2·(3+4)^2", "98", "", "add 3+4→7; power 7^2→49; times 2·49→98 | 98"},
      {"7/4·2", "3.5", "y", "divide 7/4→1.75; times 1.75·2→3.5 | 3.5=y"},
      {"2^0+1", "2", "", "power 2^0→1; add 1+1→2 | 2"},
      {"3·(-2)+10", "4", "", "times 3·(-2)→-6; add -6+10→4 | 4"},
      // Refused: a letter, a quotient without a short decimal, a root of a
      // non-square, a single operation, a target seven operations away and
      // a target the working passes by.
      {"x+2·3", "x+6", "", "none"},
      {"1/3+1", "4/3", "", "none"},
      {"√8+1", "4", "", "none"},
      {"5+3", "8", "", "none"},
      {"1+1+1+1+1+1+1+1", "8", "", "none"},
      {"3+4·2", "12", "", "none"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> relation;
    std::optional<Expr> other;
    // Relation and other side are set together or not at all; without them the link's line is the
    // bare expression, such as 11 instead of 3+8=11.
    if (*c.other != '\0') {
      relation = "eq";
      other = read_test_expression(c.other);
    }
    const SideContext context{relation, other, english(), 0};
    EXPECT_EQ(chain_summary(priority_steps(read_test_expression(c.old_side), read_test_expression(c.new_side), context)),
              c.chain)
        << c.old_side << " -> " << c.new_side;
  }
}

// Trees are built by hand here to reach forms such as a negative number node or the longest
// exponent. In the nested negation the inner sign turns 5 into -5 and the outer one turns it back
// into 5. The quotient rows show that one call works one operation: 1/(1+3) stops at 1/4, and
// 2·3/4 stops at 6/4.
TEST(ArithmeticSteps, NextStepOfBuiltTrees) {
  struct Case {
    Expr expression;
    const char* step;
  };
  const Case cases[] = {
      // Powers of 0, 1 and -1 under the longest exponent a tree holds are
      // answered at once; repeated multiplication would run 2^31 times.
      {power(n(1), kLongestExponent), "power 1^2147483647→1 1"},
      {power(neg(n(1)), kLongestExponent), "power (-1)^2147483647→-1 -1"},
      {power(n(0), kLongestExponent), "power 0^2147483647→0 0"},
      {sum({n(2), product({n(3), power(n(-1), kLongestExponent)})}),
       "power (-1)^2147483647→-1 2+3·(-1)"},
      {power(n(2), kLongestExponent), "none"},
      // The sign of a power is worked with it.
      {neg(power(n(5), 2)), "power -5^2→-25 -25"},
      {neg(sum({n(2), n(3)})), "add 2+3→5 -5"},
      {neg(neg(sum({n(2), n(3)}))), "add 2+3→5 5"},
      {power(n(2), 0), "power 2^0→1 1"},
      {power(n(2), -1), "none"},
      {Expr(expr::Root{make_rational(fraction("9", "4"))}), "root √(2,25)→1,5 1,5"},
      {Expr(expr::Root{n(8)}), "none"},
      {Expr(expr::Root{n(-4)}), "none"},
      {quotient(n(7), n(4)), "divide 7/4→1,75 1,75"},
      {quotient(n(1), n(3)), "none"},
      {quotient(n(1), n(0)), "none"},
      {quotient(n(1), sum({n(1), n(3)})), "add 1+3→4 1/4"},
      {quotient(product({n(2), n(3)}), n(4)), "times 2·3→6 6/4"},
      {sum({make_symbol("s:x"), n(1)}), "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(step_summary(next_arithmetic_step(c.expression)), c.step) << number_text(c.expression);
  }
}

TEST(ArithmeticSteps, DecimalTextsKeepTheirOwnLimits) {
  // These three sit around the 128-bit limit, and all are odd, so halving leaves a true fraction.
  // The first has 129 bits and fails at once. The second has 127 bits, but five times it needs
  // 129. The third has 126 bits and reaches exactly 128 after scaling, so it is written.
  const mpz_class above_numerator_width = (mpz_class(1) << 128) + 1;
  const mpz_class scaled_past_width = (mpz_class(1) << 126) + 1;
  const mpz_class scaled_within_width = (mpz_class(1) << 125) + 1;
  struct Case {
    BoundedRational value;
    const char* text;
  };
  const Case cases[] = {
      {fraction("7", "4"), "1.75"},
      {fraction("-1", "8"), "-0.125"},
      {fraction("1", "20"), "0.05"},
      {fraction("-12", "1"), "-12"},
      {fraction("1", "512"), "0.001953125"},  // nine places
      {fraction("1", "1024"), "none"},         // ten places
      {fraction("1", "3"), "none"},
      {fraction("1", "6"), "none"},
      {fraction(above_numerator_width.get_str(), "2"), "none"},
      {fraction(scaled_past_width.get_str(), "2"), "none"},  // ·5 passes 128 bits
      {fraction(scaled_within_width.get_str(), "2"), "21267647932558653966460912964485513216.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rational_decimal_text(c.value, english()).value_or("none"), c.text) << c.value;
  }
  // The same value in the source notation differs only in its decimal mark.
  EXPECT_EQ(rational_decimal_text(fraction("7", "4"), lookup_source_notation()), "1,75");

  struct Written {
    Expr expression;
    const char* text;
  };
  // These rows cover where brackets must appear and where they must not: a product under a
  // fraction bar is bracketed, a negated product is not, and negative terms of a sum turn into
  // minus signs. The last two rows cannot be written at all.
  const Written written[] = {
      {product({n(2), neg(n(3)), n(-4)}), "2·(-3)·(-4)"},
      {neg(neg(n(3))), "-(-3)"},
      {neg(product({n(2), n(3)})), "-2·3"},
      {sum({n(1), neg(n(2)), n(-3)}), "1-2-3"},
      {quotient(n(1), product({n(2), n(3)})), "1/(2·3)"},
      {power(sum({n(1), n(2)}), 2), "(1+2)^2"},
      {power(n(-2), 2), "(-2)^2"},
      {product({n(2), sum({n(1), n(2)})}), "2·(1+2)"},
      {Expr(expr::Root{sum({n(4), n(5)})}), "√(4+5)"},
      {power(n(2), -1), "none"},
      {sum({n(1), make_symbol("s:x")}), "none"},
  };
  for (const Written& w : written) {
    EXPECT_EQ(format_number_expr_text(w.expression, 0, english()).value_or("none"), w.text);
  }
}

// The chain works the bracket, the power, the product and then the division, and each line carries
// the unchanged right side ≤100. The target is read with a point but written as 24,5, because both
// texts being compared use the source notation.
TEST(ArithmeticSteps, ChainJsonWhole) {
  const SideContext context{"le", read_test_expression("100"), lookup_source_notation(), 0};
  const auto chain = priority_steps(read_test_expression("2·(3+4)^2/4"), read_test_expression("24.5"), context);
  // Stops the test when there is no chain, since the next line dereferences it.
  ASSERT_TRUE(chain);
  // The comparison covers the full text, so an added, missing or reordered field fails as well as
  // a wrong value.
  EXPECT_EQ(print_json_value(wire_write_small_steps_value(*chain)),
            R"({"links":[)"
            R"({"does":"add","line":"2·7^2/4≤100","parts":[{"from":"3+4","to":"7"}],"values":{}},)"
            R"({"does":"power","line":"2·49/4≤100","parts":[{"from":"7^2","to":"49"}],"values":{}},)"
            R"({"does":"times","line":"98/4≤100","parts":[{"from":"2·49","to":"98"}],"values":{}},)"
            R"({"does":"divide","line":"24,5≤100","parts":[{"from":"98/4","to":"24,5"}],"values":{}}],)"
            R"("rule":"priority","way":"priority"})");
}

}  // namespace
}  // namespace kelvra::core::arithmetic_steps_test
