/*
 * Checks the writing out of brackets on short typed lines, comparing whole chains through a
 * compact outline text. side_lines turns a pair of texts into the two sides and their context, and
 * the generators are then called with the letter "s:x". Further tests look at each link's line, at
 * the helpers that classify and multiply terms, and at the JSON form of a chain.
 */
#include "core/steps/expansion_steps.h"

#include <gtest/gtest.h>

#include <string_view>

#include <nlohmann/json.hpp>

#include "core/expression/plain_text.h"
#include "core/json/format.h"
#include "core/steps/testing/side_steps.h"
#include "core/wire/steps_json.h"

namespace kelvra::core::expansion_steps_test {
namespace {

using testing::outline_step_chain;
using testing::side_lines;
using testing::SideStepCase;

TEST(ExpansionSteps, NamesEachShapeOrRefuses) {
  // Each case holds the old line, the new line and the expected outline: way and rule, then the
  // links with values in braces and parts as from>to, then the last line. A refusal is outlined as
  // "none".
  const SideStepCase cases[] = {
      {"3(x+2)=12", "3x+6=12", "expanded distribute | distribute {by=3} [3·x>3x, 3·2>6] | 3x+6=12"},
      {"-(x-4)=2", "-x+4=2",
       "expanded minus-bracket | minus-one | distribute {by=-1} [(-1)·x>-x, (-1)·(-4)>4] | -x+4=2"},
      {"-2(x+1)", "-2x-2", "expanded distribute | distribute {by=-2} [(-2)·x>-2x, (-2)·1>-2] | -2x-2"},
      {"(x+1)(x+2)", "x^2+2x+x+2",
       "expanded distribute | each-term | products [x·x>x^2, x·2>2x, 1·x>x, 1·2>2] | x^2+2x+x+2"},
      {"(x-3)^2", "x^2-6x+9",
       "expanded square-difference | square | each-term | products [x·x>x^2, x·(-3)>-3x, (-3)·x>-3x, (-3)·(-3)>9]"
       " | collect [-3x-3x>-6x] | x^2-6x+9"},
      {"(x+3)^2", "x^2+3x+3x+9",
       "expanded square-sum | square | each-term | products [x·x>x^2, x·3>3x, 3·x>3x, 3·3>9] | x^2+3x+3x+9"},
      {"(4x+2)/2", "2x+1", "expanded distribute | share {by=2} [4x/2>2x, 2/2>1] | 2x+1"},
      // Terms around the brackets stay; the rule is the last shape's.
      {"5=1+2(x+3)-(x-1)", "5=1+2x+6-x+1",
       "expanded minus-bracket | distribute {by=2} [2·x>2x, 2·3>6] | minus-one | distribute {by=-1} "
       "[(-1)·x>-x, (-1)·(-1)>1] | 5=1+2x+6-x+1"},
      // The written-out terms in another order.
      {"3(x+2)", "6+3x", "expanded distribute | distribute {by=3} [3·x>3x, 3·2>6] | 6+3x"},
      // Refusals: same value but not a collection of the written-out terms,
      // another value, nothing expandable.
      {"3(x+2)", "x+2x+6", "none"},
      {"3(x+2)", "3x+5", "none"},
      {"x\\cdot(x+1)(x+2)", "x^3+3x^2+2x", "none"},
      {"(x+1)/y", "x/y+1/y", "none"},
      {"(x+1)^3", "x^3+3x^2+3x+1", "none"},
      {"x+1", "1+x", "none"},
  };
  // Fixes the letter, because the helper passes a generator only the two sides and the context.
  const auto generator = [](const Expr& old_side, const Expr& new_side, const SideContext& context) {
    return expand_side_steps(old_side, new_side, context, "s:x");
  };
  testing::expect_side_step_outlines(cases, generator);
}

TEST(ExpansionSteps, EveryLinkEndsWithItsWholeLine) {
  const auto lines = side_lines("(x-3)^2+1=0", "x^2-6x+10=0");
  const auto chain = expand_side_steps(lines.old_side, lines.new_side, lines.context(), "s:x");
  ASSERT_TRUE(chain.has_value());
  std::vector<std::string> written;
  // A link left without a line would show up as "none" in the comparison. The bracket stands
  // beside +1 here, so the lines also prove that neighbouring terms are carried along.
  for (const StepLink& link : chain->links) written.push_back(link.line.value_or("none"));
  // The collection gathers the written-out constant with the term beside
  // the bracket.
  EXPECT_EQ(written, (std::vector<std::string>{"(x-3)(x-3)+1=0", "x(x-3)-3(x-3)+1=0", "x^2-3x-3x+9+1=0",
                                               "x^2-6x+10=0"}));
  // The products give 9 and the line already had 1, so the collecting link has two groups: the two
  // -3x and 9+1.
  EXPECT_EQ(outline_step_chain(chain),
            "expanded square-difference | square | each-term | products [x·x>x^2, x·(-3)>-3x, (-3)·x>-3x, "
            "(-3)·(-3)>9] | collect [-3x-3x>-6x, 9+1>10] | x^2-6x+10=0");
}

TEST(ExpansionSteps, TermsReadAsMultiplierAndBracket) {
  // The same text serves as old and new line, since only the old side is read.
  const auto factors_text = [](std::string_view text) -> std::string {
    const auto lines = side_lines(text, text);
    const auto factors = expandable_term_factors(lines.old_side);
    if (!factors) return "none";
    return format_expr_text(factors->first, 0) + " & " + format_expr_text(factors->second, 0);
  };
  EXPECT_EQ(factors_text("3x\\cdot(x+1)"), "3x & x+1");
  // The outer minus moves into the multiplier, 2 becoming -2, while the bracket stays x+1.
  EXPECT_EQ(factors_text("-(2(x+1))"), "-2 & x+1");
  EXPECT_EQ(factors_text("-(x-1)"), "-1 & x-1");
  EXPECT_EQ(factors_text("(x+1)(x+2)"), "none");
  EXPECT_EQ(factors_text("(x+1)^2"), "none");

  const auto shape_of = [](std::string_view text) {
    const auto expandable = classify_expandable_term(side_lines(text, text).old_side);
    // Wrapping the shape keeps "not expandable" apart from every real shape in the comparisons
    // below.
    return expandable ? std::optional(expandable->shape) : std::nullopt;
  };
  // This product has a shape although expandable_term_factors gives none for it, because it has no
  // single multiplier.
  EXPECT_EQ(shape_of("(x+1)(x-2)"), ExpandableShape::bracket_times_bracket);
  // The denominator is not a plain number but evaluates to 2, which is enough.
  EXPECT_EQ(shape_of("(x+1)/(1+1)"), ExpandableShape::bracket_over_constant);
  EXPECT_EQ(shape_of("x\\cdot(x+1)(x+2)"), std::nullopt);
  EXPECT_EQ(shape_of("(x+1)/y"), std::nullopt);
  EXPECT_EQ(shape_of("2(x+1)^2"), std::nullopt);
}

TEST(ExpansionSteps, ProductsOfTermsInTheLetter) {
  const auto product_text = [](std::string_view a, std::string_view b) -> std::string {
    const auto product = multiply_terms(side_lines(a, a).old_side, side_lines(b, b).old_side, "s:x");
    return product ? format_expr_text(*product, 0) : "none";
  };
  // The coefficients give -3 · 1/2 = -3/2 and the powers 1 + 2 = 3.
  EXPECT_EQ(product_text("-3x", "x^2/2"), "-3x^3/2");
  // 2y is no monomial in x, so this runs through the polynomial branch of multiply_terms.
  EXPECT_EQ(product_text("2y", "3x"), "6x·y");
  // The product x^2+x has two terms and therefore no single-term form.
  EXPECT_EQ(product_text("x+1", "x"), "none");
  // Powers whose sum passes the exponent's range give no product.
  const Expr huge = expr::IntegerPower{make_symbol("s:x"), 1 << 30};
  // Each power of 2^30 fits in 32 bits by itself; only the sum 2^31 exceeds the largest value,
  // 2^31 - 1.
  EXPECT_EQ(multiply_terms(huge, huge, "s:x"), std::nullopt);
}

TEST(ExpansionSteps, ChainJsonIsWrittenWhole) {
  const auto lines = side_lines("-(x-4)=2", "-x+4=2");
  const auto chain = expand_side_steps(lines.old_side, lines.new_side, lines.context(), "s:x");
  ASSERT_TRUE(chain.has_value());
  // Compares the complete text, so key order counts too, and so do the empty parts and values of
  // the first link, which are written out and not dropped.
  EXPECT_EQ(print_json_value(wire_write_small_steps_value(*chain)),
            R"j({"links":[{"does":"minus-one","line":"(-1)·(x-4)=2","parts":[],"values":{}},)j"
            R"j({"does":"distribute","line":"-x+4=2","parts":[{"from":"(-1)·x","to":"-x"},)j"
            R"j({"from":"(-1)·(-4)","to":"4"}],"values":{"by":"-1"}}],"rule":"minus-bracket","way":"expanded"})j");
}

}  // namespace
}  // namespace kelvra::core::expansion_steps_test
