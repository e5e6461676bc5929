/*
 * Tests the factorising step at several depths: whole chains as one-line outlines, one chain as
 * JSON, and the number search and the part iterator called on their own. A table row gives an old
 * line, a new line and the expected outline, with "none" for a rewrite that must be refused. The
 * two sides are read from the row's texts and handed with their context to factorise_side_steps.
 * The search and iterator tests build their input by hand, so they can reach bounds and sign forms
 * that the table does not show.
 */
#include "core/steps/factorising_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/format.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/steps/testing/side_steps.h"
#include "core/testing/expr_trees.h"
#include "core/wire/steps_json.h"

namespace kelvra::core::factorising_steps_test {
namespace {

using kelvra::test_support::read_test_expression;
using testing::SideStepCase;

// An outline reads from left to right as the way and rule, then the small steps, then the line
// reached. Braces hold a step's values, square brackets its parts as from>to, and angle brackets
// the pairs tried, where y marks the pair that worked.
TEST(FactorisingSteps, EachRuleNamesItsStepsOrPassesTheRewriteOn) {
  // For 2x^2-5x-3 the product is 2·(-3) = -6 and the sum -5. The pair 1, -6 fits at once, so -5x
  // splits into x-6x, the halves group as x(2x+1) and -3(2x+1), and the common bracket leaves
  // (2x+1)(x-3). A row with "=" also checks that the untouched side is written back in its place.
  const SideStepCase cases[] = {
      // Common factor.
      {"6x+9", "3(2x+3)", "factorised common-factor | common {factor=3} [6x>3·2x, 9>3·3] | 3(2x+3)"},
      {"12=6x-9", "12=3(2x-3)", "factorised common-factor | common {factor=3} [6x>3·2x, -9>3·(-3)] | 12=3(2x-3)"},
      {"-x-2", "-(x+2)", "factorised common-factor | common {factor=-1} [-x>(-1)·x, -2>(-1)·2] | -(x+2)"},
      // A bracket with fewer or more terms than the old side is no common factor.
      {"6x+6+3", "3(2x+3)", "none"},
      {"6x+9", "3(2x+1+2)", "none"},
      // Grouping, then the common bracket.
      {"x^2+2x+3x+6", "x*(x+2)+3(x+2)",
       "factorised common-factor | group [x^2+2x>x(x+2), 3x+6>3(x+2)] | x(x+2)+3(x+2)"},
      {"x*(x+2)+3(x+2)", "(x+3)(x+2)", "factorised common-factor | common-bracket {factor=(x+2)} | (x+3)(x+2)"},
      {"x*(x+2)-(x+2)=0", "(x-1)(x+2)=0", "factorised common-factor | common-bracket {factor=(x+2)} | (x-1)(x+2)=0"},
      // Difference of squares: only the terms not written as squares get a part.
      {"x^2-9", "(x+3)(x-3)",
       "factorised difference-of-squares | squares [9>3^2] | difference {first=x,second=3} | (x+3)(x-3)"},
      {"4x^2-9=0", "(2x+3)(2x-3)=0",
       "factorised difference-of-squares | squares [4x^2>(2x)^2, 9>3^2] | difference {first=2x,second=3} | "
       "(2x+3)(2x-3)=0"},
      {"x^2-3^2", "(x+3)(x-3)", "factorised difference-of-squares | difference {first=x,second=3} | (x+3)(x-3)"},
      {"x^2-2", "(x+\\sqrt{2})(x-\\sqrt{2})", "none"},
      // Square of a sum or of a difference.
      {"x^2+6x+9", "(x+3)^2",
       "factorised square-of-sum | square-parts [6x>2·3·x, 9>3^2] | square-back {first=x,second=3} | (x+3)^2"},
      {"x^2-6x+9", "(x-3)^2",
       "factorised square-of-difference | square-parts [6x>-2·3·x, 9>3^2] | "
       "square-back {first=x,second=3} | (x-3)^2"},
      {"y=4x^2+4x+1+5", "y=(2x+1)^2+5",
       "factorised square-of-sum | square-parts [4x^2>(2x)^2, 4x>2·1·(2x), 1>1^2] | "
       "square-back {first=2x,second=1} | y=(2x+1)^2+5"},
      // A square in the new side that the old terms do not spell falls to the
      // two numbers, which need a product of two brackets.
      {"x^2+2x+1+4x+8", "(x+1)^2+4(x+2)", "none"},
      // Two numbers.
      {"x^2+5x+6", "(x+2)(x+3)",
       "factorised two-numbers | wanted {member=x^2+5x+6,product=6,sum=5} | pairs <1,6,n; 2,3,y> | "
       "part-with {term=5x} [5x>2x+3x] | group [x^2+2x>x(x+2), 3x+6>3(x+2)] | "
       "common-bracket {factor=(x+2)} | (x+2)(x+3)"},
      {"2x^2-5x-3=0", "(2x+1)(x-3)=0",
       "factorised two-numbers | wanted {member=2x^2-5x-3,product=-6,sum=-5} | pairs <1,-6,y> | "
       "part-with {term=-5x} [-5x>x-6x] | group [2x^2+x>x(2x+1), -6x-3>-3(2x+1)] | "
       "common-bracket {factor=(2x+1)} | (2x+1)(x-3)=0"},
      // Five candidates: the first is no longer shown.
      {"x^2+14x+48", "(x+6)(x+8)",
       "factorised two-numbers | wanted {member=x^2+14x+48,product=48,sum=14} | "
       "pairs <2,24,n; 3,16,n; 4,12,n; 6,8,y> | part-with {term=14x} [14x>6x+8x] | "
       "group [x^2+6x>x(x+6), 8x+48>8(x+6)] | common-bracket {factor=(x+6)} | (x+6)(x+8)"},
      // |a·c| at the bound is searched; one past it is not.
      {"x^2+200x+10000", "(x+100)(x+100)",
       "factorised two-numbers | wanted {member=x^2+200x+10000,product=10000,sum=200} | "
       "pairs <40,250,n; 50,200,n; 80,125,n; 100,100,y> | part-with {term=200x} [200x>100x+100x] | "
       "group [x^2+100x>x(x+100), 100x+10000>100(x+100)] | common-bracket {factor=(x+100)} | (x+100)(x+100)"},
      {"x^2+210x+10001", "(x+73)(x+137)", "none"},
      // Fractional coefficients, and sides that differ in value.
      {"x^2+5x/2+1", "(x+2)(x+1/2)", "none"},
      {"x^2+5x+6", "(x+1)(x+6)", "none"},
      {"6x+9", "3(2x+9)", "none"},
      {"x^2+6x+9", "(x+9)^2", "none"},
  };
  // The lambda fixes the letter to "s:x", the id form in which the step functions take the
  // unknown, and leaves the three arguments that vary from row to row.
  testing::expect_side_step_outlines(cases, [](const Expr& old_side, const Expr& new_side, const SideContext& context) {
    return factorise_side_steps(old_side, new_side, context, "s:x");
  });
}

// Pins the written form of a chain with both kinds of link: "wanted" and "pairs" rewrite nothing,
// so their line is null, while the other three carry the whole line they reach.
TEST(FactorisingSteps, TwoNumbersChainAsJson) {
  const testing::SideLines lines = testing::side_lines("x^2+5x+6=0", "(x+2)(x+3)=0");
  // The context supplies the side that did not change. That is why the lines below end in "=0"
  // while the value "member" holds the left side alone.
  const std::optional<StepChain> chain = factorise_side_steps(lines.old_side, lines.new_side, lines.context(), "s:x");
  ASSERT_TRUE(chain);
  // The comparison is on the whole text, so key order, empty lists and numbers written as strings
  // all count. "tried" stands in the "pairs" link and in no other.
  const std::string expected =
      R"j({"links":[)j"
      R"j({"does":"wanted","line":null,"parts":[],"values":{"member":"x^2+5x+6","product":"6","sum":"5"}},)j"
      R"j({"does":"pairs","line":null,"parts":[],"tried":[["1","6",false],["2","3",true]],"values":{}},)j"
      R"j({"does":"part-with","line":"x^2+2x+3x+6=0","parts":[{"from":"5x","to":"2x+3x"}],"values":{"term":"5x"}},)j"
      R"j({"does":"group","line":"x(x+2)+3(x+2)=0","parts":[{"from":"x^2+2x","to":"x(x+2)"},)j"
      R"j({"from":"3x+6","to":"3(x+2)"}],"values":{}},)j"
      R"j({"does":"common-bracket","line":"(x+2)(x+3)=0","parts":[],"values":{"factor":"(x+2)"}}],)j"
      R"j("rule":"two-numbers","way":"factorised"})j";
  EXPECT_EQ(print_json_value(wire_write_small_steps_value(*chain)), expected);
}

// Calls the search with coefficients given directly, so that each reason for an empty answer can
// be met by itself.
TEST(FactorisingSteps, TwoNumbersSearchRefusesWhatItCannotBound) {
  using testing::q;
  // The coefficients are not read from this side here, so it need not match them.
  const Expr side = read_test_expression("x");
  const auto search = [&](const BoundedRational& a, const BoundedRational& b, const BoundedRational& c) {
    return two_numbers_search(QuadraticCoefficients{a, b, c}, side);
  };
  // a·c is -10000, whose size is exactly the limit, so the search still runs. The pair found is
  // -100 and 100, with product -10000 and sum 0.
  const std::optional<TwoNumbers> found = search(q("-1"), q("0"), q("10000"));
  ASSERT_TRUE(found);
  // p and q keep the order in which they were found, so swapping them would fail here although sum
  // and product stay the same.
  EXPECT_EQ(found->p, -100);
  EXPECT_EQ(found->q, 100);
  EXPECT_EQ(search(q("1"), q("1"), q("0")), std::nullopt);                    // no constant: a·c is 0
  EXPECT_EQ(search(q("1"), q("0"), q("-10001")), std::nullopt);               // past the bound
  EXPECT_EQ(search(q("1"), q("3"), q("5")), std::nullopt);                    // no pair sums to b
  EXPECT_EQ(search(q("1"), q("1", "2"), q("1")), std::nullopt);               // not whole
  // The first number is 2^62, which fits in 64 bits, and so does 4. Their product 2^64 does not,
  // so the refusal has to come from the multiplication and not from reading the coefficients.
  EXPECT_EQ(search(q("4611686018427387904"), q("1"), q("4")), std::nullopt);  // a·c past 64 bits
}

// Sets the two texts and leaves the other fields at their defaults, as expected for parts that
// carry nothing else.
StepPart factorising_part(std::string from, std::string to) {
  StepPart part;
  part.from = std::move(from);
  part.to = std::move(to);
  return part;
}

TEST(FactorisingSteps, PartEntriesSkipTermsAlreadyWrittenAsTheirTargets) {
  // The four terms pair by index with the texts below. The first and third agree once brackets and
  // signs are left out, while the second and fourth differ, so two parts come out of four pairs.
  const std::vector<Expr> terms = {read_test_expression("x^2"), read_test_expression("-6x"),
                                   read_test_expression("-(-x)"), read_test_expression("9")};
  const std::vector<std::string> written = {"(x)^2", "-2·3·x", "x", "3^2"};
  EXPECT_FALSE(steps_texts_differ(terms[0], written[0]));
  EXPECT_FALSE(steps_texts_differ(terms[2], written[2]));  // signs are normalised first
  // The cursor is kept by the caller between calls. The first call passes index 0, answers index 1
  // and leaves 2; the second passes index 2, answers index 3 and leaves 4.
  std::size_t position = 0;
  std::optional<StepPart> part = steps_next_part_entry(terms, written, position);
  ASSERT_TRUE(part);
  // "from" has lost the minus of -6x, while "to" is the written text exactly as given, with its
  // own minus.
  EXPECT_EQ(*part, factorising_part("6x", "-2·3·x"));
  EXPECT_EQ(position, 2U);
  part = steps_next_part_entry(terms, written, position);
  ASSERT_TRUE(part);
  EXPECT_EQ(*part, factorising_part("9", "3^2"));
  // With the cursor at the end there is nothing to answer, and it stays at the length of the
  // lists.
  EXPECT_EQ(steps_next_part_entry(terms, written, position), std::nullopt);
  EXPECT_EQ(position, 4U);
}

}  // namespace
}  // namespace kelvra::core::factorising_steps_test
