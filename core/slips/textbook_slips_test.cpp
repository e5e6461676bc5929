/*
 * Feeds small expressions to detect_book_slips and holds the candidates it appends against written
 * expectations. Most checks are table rows: the text of a node is read into a tree, the detectors
 * run on it, and an empty list of slips means that the node must give none. The other tests call
 * the detectors directly, because they look at the parts of a slip, at the mark of another
 * notation, or at trees built by hand with a zero denominator or extreme exponents.
 */
#include "core/slips/textbook_slips.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/expression/plain_text.h"
#include "core/notation.h"
#include "core/testing/expr_trees.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::textbook_slips_test {
namespace {

using test_support::ExpectedSlip;
// The symbol id, not the displayed letter: x in the row texts is the symbol s:x, so a row such as
// 3y^2 holds no unknown and gives nothing.
constexpr std::string_view kUnknown = "s:x";

struct Case {
  std::string_view node;
  // An entry gives the code, the wrong result, the right result and the named slots.
  std::vector<ExpectedSlip> slips;
};

void expect_table(std::span<const Case> cases, std::string_view unknown = kUnknown) {
  const Notation& english = *find_notation("en");
  for (const auto& [text, expected] : cases) {
    // A fresh vector for each row, since the detectors append and slips of earlier rows would
    // otherwise enter this comparison.
    std::vector<SlipCandidate> found;
    detect_book_slips(test_support::read_flat_expression(text), unknown, english, found);
    test_support::expect_slips(found, expected, text);
  }
}

// A bracket gives one slip for each term left unmultiplied: 3(x+2) yields x+3·2 = x+6 and 3x+2. In
// -(2(x+3)) the outer minus joins the factor, so k is -2 and leaving x alone gives x-6. The
// factors 1, 0 and -1 give nothing.
TEST(TextbookSlips, ProductsQuotientsAndSums) {
  // (6x+4)/2 has one term divided at a time, giving 3x+4 and 6x+2. Striking x from (x+2)/(x+5)
  // leaves 2/5, while (x+2)/(x+0) would leave 2/0 and stays silent. A difference is reversed when
  // it is negative: 3-5 = -2 is shown as 2, but 5-3 gives nothing.
  const Case cases[] = {
      {"3(x+2)",
       {{Slip::TermNotMultiplied, "x+6", "3x+6", {{"k", "3"}, {"left", "x"}, {"form", "bracket"}, {"place", "3(x+2)"}}},
        {Slip::TermNotMultiplied,
         "3x+2",
         "3x+6",
         {{"k", "3"}, {"left", "2"}, {"form", "bracket"}, {"place", "3(x+2)"}}}}},
      {"-(2(x+3))",
       {{Slip::TermNotMultiplied,
         "x-6",
         "-2x-6",
         {{"k", "-2"}, {"left", "x"}, {"form", "bracket"}, {"place", "-2(x+3)"}}},
        {Slip::TermNotMultiplied,
         "-2x+3",
         "-2x-6",
         {{"k", "-2"}, {"left", "3"}, {"form", "bracket"}, {"place", "-2(x+3)"}}}}},
      {"-(x+2)", {}},
      {"1(x+2)", {}},
      {"0(x+2)", {}},
      {"(-1)(x+2)", {}},
      {"(6x+4)/2",
       {{Slip::OneTermDivided, "3x+4", "3x+2", {{"d", "2"}, {"done", "6x"}, {"place", "(6x+4)/2"}}},
        {Slip::OneTermDivided, "6x+2", "3x+2", {{"d", "2"}, {"done", "4"}, {"place", "(6x+4)/2"}}}}},
      {"(6x+4)/1", {}},
      {"(x^2+x)/x",
       {{Slip::OneTermDivided, "x+x", "x+1", {{"d", "x"}, {"done", "x^2"}, {"place", "(x^2+x)/x"}}},
        {Slip::OneTermDivided, "x^2+1", "x+1", {{"d", "x"}, {"done", "x"}, {"place", "(x^2+x)/x"}}}}},
      {"(x+1)/x", {}},
      {"(x+2)/(x+5)", {{Slip::TermCancelled, "2/5", "(x+2)/(x+5)", {{"term", "x"}, {"place", "(x+2)/(x+5)"}}}}},
      {"(1+2)/(1+5)", {{Slip::TermCancelled, "2/5", "3/6", {{"term", "1"}, {"place", "(1+2)/(1+5)"}}}}},
      // Struck against a zero: nothing left to divide by.
      {"(x+2)/(x+0)", {}},
      {"5-(-3)",
       {{Slip::MinusANegative, "5-3", "5+3", {{"written", "5-(-3)"}, {"as", "5-3"}, {"b", "3"}, {"place", "5-(-3)"}}}}},
      {"3-5+x",
       {{Slip::DifferenceReversed,
         "2+x",
         "-2+x",
         {{"difference", "3-5"}, {"reversed", "5-3"}, {"value", "-2"}, {"place", "3-5"}}}}},
      {"5-3", {}},
      {"0-5",
       {{Slip::DifferenceReversed,
         "5",
         "-5",
         {{"difference", "0-5"}, {"reversed", "5-0"}, {"value", "-5"}, {"place", "0-5"}}}}},
      {"(-2)(-3)",
       {{Slip::MinusTimesMinus,
         "-6",
         "6",
         {{"a", "-2"}, {"b", "-3"}, {"product", "6"}, {"op", "times"}, {"place", "(-2)\u00B7(-3)"}}}}},
      {"(-6)/(-3)",
       {{Slip::MinusTimesMinus,
         "-2",
         "2",
         {{"a", "-6"}, {"b", "-3"}, {"product", "2"}, {"op", "divide"}, {"place", "(-6)/(-3)"}}}}},
      {"(-2)\u00B73", {}},
  };
  expect_table(cases);

  // A zero denominator does not read, but a tree may still hold one.
  using test_support::n;
  std::vector<SlipCandidate> found;
  // Striking the common 1 would leave 2/(-1), which has a value, but the quotient itself is 3/0
  // and offers no right result to set against it.
  detect_book_slips(test_support::quotient(test_support::sum({n(1), n(2)}), test_support::sum({n(1), n(-1)})), kUnknown,
                    *find_notation("en"), found);
  EXPECT_TRUE(found.empty());
}

// A result that equals the right one is no slip, hence several empty rows: (2x)^1 is 2x whichever
// part is raised, (1x)^2 is x^2 with or without the square on the 1, and (x+2)(x-2) = x^2-4
// already is the product of its ends. Likewise (1/x)^2 lists just 1/x, as leaving the 1 unraised
// changes nothing.
TEST(TextbookSlips, PowersAndTwoFactorProducts) {
  // One node can give slips of two kinds: for (x-2)(x-3) the ends alone make x^2+(-2)(-3) = x^2+6,
  // and the full product with the sign of the 6 turned makes x^2-5x-6.
  const Case cases[] = {
      {"(2x)^3",
       {{Slip::PartNotRaised,
         "2x^3",
         "8x^3",
         {{"raised", "x"}, {"left", "2"}, {"form", "product"}, {"place", "(2x)^3"}}}}},
      {"(x*y)^2", {}},
      {"(1x)^2", {}},
      {"(x/3)^2",
       {{Slip::PartNotRaised,
         "x^2/3",
         "x^2/9",
         {{"raised", "x"}, {"left", "3"}, {"form", "fraction"}, {"place", "(x/3)^2"}}},
        {Slip::PartNotRaised,
         "x/9",
         "x^2/9",
         {{"raised", "3"}, {"left", "x"}, {"form", "fraction"}, {"place", "(x/3)^2"}}}}},
      {"(1/x)^2",
       {{Slip::PartNotRaised,
         "1/x",
         "1/x^2",
         {{"raised", "1"}, {"left", "x"}, {"form", "fraction"}, {"place", "(1/x)^2"}}}}},
      {"(-3)^2", {{Slip::PowerOfNegative, "-9", "9", {{"power", "(-3)^2"}, {"parity", "even"}, {"place", "(-3)^2"}}}}},
      {"(-2)^3", {{Slip::PowerOfNegative, "8", "-8", {{"power", "(-2)^3"}, {"parity", "odd"}, {"place", "(-2)^3"}}}}},
      {"(-x)^2", {}},
      {"3^2", {}},
      {"(-3)^1", {}},
      {"(2x)^1", {}},
      {"3x^2",
       {{Slip::CoefficientInPower,
         "(3x)^2",
         "3x^2",
         {{"product", "3x"}, {"power", "x^2"}, {"base", "x"}, {"place", "3x^2"}}}}},
      {"3\u00B72^3",
       {{Slip::CoefficientInPower,
         "6^3",
         "3\u00B78",
         {{"product", "3\u00B72"}, {"power", "2^3"}, {"base", "2"}, {"place", "3\u00B72^3"}}}}},
      {"3y^2", {}},
      {"1x^2", {}},
      {"3\u00B71^2", {}},
      {"x^2+x",
       {{Slip::UnlikeTerms,
         "2x^2",
         "x^2+x",
         {{"first", "x^2"}, {"second", "x"}, {"unknown", "x"}, {"place", "x^2+x"}}}}},
      {"3x+2", {}},
      {"x^2+3x^2", {}},
      {"x^2-x", {}},
      {"(x+2)(x+3)",
       {{Slip::ProductOfEnds,
         "x^2+6",
         "x^2+5x+6",
         {{"firsts", "x\u00B7x"}, {"lasts", "2\u00B73"}, {"place", "(x+2)(x+3)"}}}}},
      {"(x+2)(x-2)", {}},
      {"(x-2)(x-3)",
       {{Slip::ProductOfEnds,
         "x^2+6",
         "x^2-5x+6",
         {{"firsts", "x\u00B7x"}, {"lasts", "-2\u00B7(-3)"}, {"place", "(x-2)(x-3)"}}},
        {Slip::MinusTimesMinus,
         "x^2-5x-6",
         "x^2-5x+6",
         {{"a", "-2"}, {"b", "-3"}, {"product", "6"}, {"op", "times"}, {"place", "(x-2)(x-3)"}}}}},
      {"2\u00B73", {}},
      {"0\u00B70.5", {}},
  };
  expect_table(cases);
}

TEST(TextbookSlips, DecimalPointInTheRowsMark) {
  std::vector<SlipCandidate> found;
  const Expr node = test_support::read_flat_expression("0.2\u00B70.3");
  // The text is read with a point, yet the slots below expect a comma, because the notation passed
  // here sets the mark that the detector writes.
  detect_book_slips(node, kUnknown, *find_notation("pt"), found);
  // Another count must end the test here, since the loop indexes moved by the position in found.
  ASSERT_EQ(found.size(), 6u);
  // The value 0.06 with its point moved by one, two and three places, to the right first each
  // time: 0.6, 0.006, 6, 0.0006, 60 and 0.00006, as fractions in lowest terms.
  const std::string_view moved[] = {"3/5", "3/500", "6", "3/5000", "60", "3/50000"};
  for (std::size_t k = 0; k < found.size(); ++k) {
    EXPECT_EQ(found[k].code, Slip::DecimalPoint);
    EXPECT_EQ(expr_text(found[k].wrong), moved[k]);
    // The right side is the product as given, not its value 0.06.
    EXPECT_EQ(found[k].right, node);
    EXPECT_FALSE(found[k].parts);
    EXPECT_EQ(found[k].slots,
              (std::vector<SlipSlot>{
                  {"factors", "0,2\u00B70,3"}, {"places", "2"}, {"product", "0,06"}, {"place", "0,2\u00B70,3"}}));
  }
  // A third does not end within the places a textbook writes.
  found.clear();
  detect_book_slips(
      test_support::product({test_support::quotient(test_support::n(1), test_support::n(3)), test_support::n(2)}),
      kUnknown, *find_notation("pt"), found);
  EXPECT_TRUE(found.empty());
}

TEST(TextbookSlips, WithoutAnUnknownNoUnlikeTerms) {
  // With x as the unknown this node gives 2x^2, as the table of powers shows.
  const Case cases[] = {{"x^2+x", {}}};
  expect_table(cases, "");
}

TEST(TextbookSlips, PartsOfSignSlips) {
  std::vector<SlipCandidate> found;
  detect_book_slips(test_support::read_flat_expression("5-(-3)"), kUnknown, *find_notation("en"), found);
  ASSERT_EQ(found.size(), 1u);
  // The parts single out the piece that differs: -3 in the wrong sum where the right one has 3.
  EXPECT_EQ(found[0].parts, (SlipParts{{test_support::neg(test_support::n(3))}, {test_support::n(3)}}));
  found.clear();
  detect_book_slips(test_support::read_flat_expression("3\u00B72^3"), kUnknown, *find_notation("en"), found);
  ASSERT_EQ(found.size(), 1u);
  // Here the parts are the whole results, 6^3 against 3·8.
  EXPECT_EQ(found[0].parts, (SlipParts{{found[0].wrong}, {found[0].right}}));
  found.clear();
  detect_book_slips(test_support::read_flat_expression("3x^2"), kUnknown, *find_notation("en"), found);
  ASSERT_EQ(found.size(), 1u);
  // The same kind of slip on a power of the unknown carries no parts.
  EXPECT_FALSE(found[0].parts);
}

// Bases whose powers never grow, raised to the widest exponents a tree can
// hold, are answered at once.
TEST(TextbookSlips, ExtremeExponentsFinishAtOnce) {
  using test_support::n;
  using test_support::power;
  using test_support::quotient;
  const Expr x = make_symbol("s:x");
  // This exponent is odd, so (-1)^widest is -1 and the slip shows 1; widest - 1 is even, which
  // exchanges the two signs.
  const std::int32_t widest = std::numeric_limits<std::int32_t>::max();
  // Its negation does not fit in 32 bits, so code that flips the sign of an exponent would
  // overflow on it. The rows that use it expect no slips.
  const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  struct Row {
    Expr node;
    std::vector<std::string_view> wrong;
  };
  // With 0, 1 or -1 above x there is one slip, x left unraised, because an odd power does not
  // change these numerators. For x/3 both parts change, so there are two. (-2)^widest is far
  // outside the rational bound and gives none.
  const Row rows[] = {
      {power(quotient(n(0), x), widest), {"0/x"}},
      {power(quotient(n(1), x), widest), {"1/x"}},
      {power(quotient(n(-1), x), widest), {"-1/x"}},
      {power(n(-1), widest), {"1"}},
      {power(test_support::neg(n(1)), widest - 1), {"-1"}},
      {power(n(-2), widest), {}},
      // Other bases leave the rational bound within a few squarings.
      {power(test_support::product({n(2), x}), widest), {"2x^2147483647"}},
      {power(quotient(x, n(3)), widest), {"x^2147483647/3", "x/3^2147483647"}},
      {power(quotient(n(1), x), lowest), {}},
      {power(n(-1), lowest), {}},
  };
  for (const auto& [node, wrong] : rows) {
    std::vector<SlipCandidate> found;
    detect_book_slips(node, kUnknown, *find_notation("en"), found);
    ASSERT_EQ(found.size(), wrong.size()) << expr_text(node);
    for (std::size_t k = 0; k < found.size(); ++k) EXPECT_EQ(expr_text(found[k].wrong), wrong[k]);
  }
}

}  // namespace
}  // namespace kelvra::core::textbook_slips_test
