/*
 * Checks the line readers against tables of written lines, each beside the exact text or reading
 * expected, or none where the line must be refused. Lines to be rewritten go through the
 * expression writer under a notation with a decimal comma or a decimal point, and where the result
 * has to be usable it is also given to the core item reader. The other readers are called directly
 * on the raw text. Many rows are near misses of a pattern, so a change that widens one reading
 * tends to fail on a neighbouring row. The tests share no state, and a new row can go anywhere in
 * its table.
 */
#include "app/reading/written_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/parser/item_reader.h"
#include "core/value_json/rational_json.h"

namespace kelvra::app::written_lines_test {
namespace {

// The notation decides more than the decimal mark: under this one the rows below also write "ou"
// between answers and mdc for a call whose comma must survive.
const core::Notation& comma_notation() { return core::lookup_notation("pt"); }
const core::Notation& point_notation() { return core::lookup_notation("en"); }

// The expected text is compared byte for byte, so a row must keep the very signs written: "−"
// (U+2212) and "-" are different here, and "<=" does not turn into "≤".
struct ExpressionCase {
  const core::Notation& notation;
  std::string_view written;
  std::string_view expression;
};

// Several rewrites can meet in one line: x(x − 1) = 0 = y first needs its "·", as x stands as an
// unknown elsewhere in the line, and then its chain cut into two relations that repeat the middle
// side 0.
TEST(WrittenLinesExpression, RewritesWhatTheReaderCannotReadAsMeant) {
  const ExpressionCase cases[] = {
      // Points, named or bare, with either separator.
      {comma_notation(), "A = (2; 3)", "x = 2 ∧ y = 3"},
      {comma_notation(), "(2,5; −1/2)", "x = 2.5 ∧ y = −1/2"},
      {point_notation(), " (1.5, -2) ", "x = 1.5 ∧ y = -2"},
      // A lone comma between digits parts the coordinates, whatever the mark.
      {comma_notation(), "(2,5)", "x = 2 ∧ y = 5"},
      // ± as both signs, also inside a group and before the number.
      {comma_notation(), "x = ±3", "x = 3 ∨ x = -3"},
      {comma_notation(), "x = (1 ± √5)/2", "x = (1 + √5)/2 ∨ x = (1 - √5)/2"},
      // "+-" typed for ±.
      {comma_notation(), "x = +-7", "x = 7 ∨ x = -7"},
      {comma_notation(), "x = +−7", "x = 7 ∨ x = -7"},
      {point_notation(), "x = (1 +- √5)/2", "x = (1 + √5)/2 ∨ x = (1 - √5)/2"},
      // Chained relations become pairs, the signs as written.
      {comma_notation(), "1 < x <= 3", "1 < x ∧ x <= 3"},
      {comma_notation(), "1 ≤ x ≤ 3", "1 ≤ x ∧ x ≤ 3"},
      {point_notation(), "3 ≥ x > 1", "3 ≥ x ∧ x > 1"},
      {comma_notation(), "2·3 + 1 = 6 + 1 = 7", "2·3 + 1 = 6 + 1 ∧ 6 + 1 = 7"},
      {comma_notation(), "x(x − 1) = 0 = y", "x·(x − 1) = 0 ∧ 0 = y"},
      // Products written without a sign.
      {comma_notation(), "(x − 2) (x − 3) = 0", "(x − 2)·(x − 3) = 0"},
      {comma_notation(), "2(x − 1) = 4", "2·(x − 1) = 4"},
      {comma_notation(), "2x(x + 3) = 0", "2x·(x + 3) = 0"},
      // The decimal comma of the notation, also after ≈.
      {comma_notation(), "x = 2,5", "x = 2.5"},
      {comma_notation(), "x = 935/7 ≈ 133,6", "x = 935/7 ≈ 133.6"},
  };
  for (const ExpressionCase& c : cases) {
    const std::string expression = written_line_to_expression(c.written, c.notation);
    EXPECT_EQ(expression, c.expression) << c.written;
    // Matching the expected text is not enough, since a row could itself hold something
    // unreadable; the item reader must accept the result too.
    const auto reading = core::read_scalar_item(expression, "s");
    // The error is asked for only when the reading failed, as a successful one has no error to
    // give.
    EXPECT_TRUE(reading) << expression << ": " << (reading ? "" : reading.error().message);
  }
}

// A union of intervals one of which is bounded reads as its members, each
// an item; every other line, a union of half-lines among them, as none.
TEST(WrittenLinesExpression, PartsAUnionWithABoundedIntervalIntoItsMembers) {
  const struct {
    const core::Notation& notation;
    std::string_view written;
    std::optional<std::vector<std::string>> members;
  } cases[] = {
      {point_notation(), "−4 < t ≤ 0 or t > 3", std::vector<std::string>{"−4 < t ∧ t ≤ 0", "t > 3"}},
      {point_notation(), "y ≤ −1 ∨ 2 ≤ y ≤ 7", std::vector<std::string>{"y ≤ −1", "2 ≤ y ∧ y ≤ 7"}},
      {comma_notation(), "−0,5 < x < 1 ou 3 <= x < 4,5",
       std::vector<std::string>{"−0.5 < x ∧ x < 1", "3 <= x ∧ x < 4.5"}},
      {comma_notation(), "x ∈ ]−3; 0] ∪ [2; +∞[", std::vector<std::string>{"−3 < x ∧ x ≤ 0", "2 ≤ x"}},
      {point_notation(), "x ∈ (−∞, −2) ∪ [1, 6)", std::vector<std::string>{"x < −2", "1 ≤ x ∧ x < 6"}},
      // Half-lines alone are one item; a value and a bound, or = in a chain,
      // join no intervals.
      {point_notation(), "x < −1 or x > 4", std::nullopt},
      {point_notation(), "x = 2 ∨ x = 3", std::nullopt},
      {point_notation(), "1 < x < 2", std::nullopt},
      {point_notation(), "x = 1 = y or 0 < x < 1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.written));
    // The cutting works on expression text, so the written line is rewritten first. For −0,5 < x <
    // 1 ou 3 <= x < 4,5 that step brings the decimal points, the pairs joined by ∧ and the ∨ at
    // which the members are then parted.
    const std::string expression = written_line_to_expression(c.written, c.notation);
    const std::optional<std::vector<std::string>> members = interval_union_members(expression);
    EXPECT_EQ(members, c.members) << expression;
    // With no members the fallback is an empty vector and the loop does nothing, so the rows
    // expecting none rest on the comparison above alone.
    for (const std::string& member : members.value_or(std::vector<std::string>{})) {
      EXPECT_TRUE(core::read_scalar_item(member, "s")) << member;
    }
  }
}

// No expected text is needed, because the written line is its own expected result.
struct UnchangedCase {
  const core::Notation& notation;
  std::string_view written;
};

// Each row comes close to a rewrite that must not fire. In x^2(x − 1) the 2 before the bracket is
// an exponent, in f(2) the bracket belongs to a call, and in mdc(12,18) the comma parts two
// arguments although digits stand on both sides.
TEST(WrittenLinesExpression, LeavesAsWrittenWhatAlreadyReadsAsMeant) {
  const UnchangedCase cases[] = {
      {comma_notation(), "2x + 1 = 5"},
      {comma_notation(), "f(x) = x³"},
      {comma_notation(), "f'(x) = 3x^2"},
      {comma_notation(), "f(2) = 8"},
      {comma_notation(), "x^2(x − 1) = 0"},
      {comma_notation(), "log_(2)(8) = 3"},
      {comma_notation(), "log 2(8) = 4"},
      {comma_notation(), "mdc(12,18) = 6"},
      {comma_notation(), "x = 1 ∧ y = 2"},
      {comma_notation(), "= 2x"},
      {comma_notation(), "3 cm = 30 mm"},
      // The comma is no decimal mark here; the reader refuses it.
      {point_notation(), "x = 2,5"},
      // A point is written with the notation's decimal mark.
      {comma_notation(), "(2.5; 3)"},
  };
  for (const UnchangedCase& c : cases) {
    // The result is not given to the item reader here, since being left alone does not mean being
    // readable: x = 2,5 under the point notation stays as it is and is refused later.
    EXPECT_EQ(written_line_to_expression(c.written, c.notation), c.written);
  }
}

// A line none of the rewrites touches still has its ill-formed bytes
// repaired, as every other line has, so the reader refuses the same character.
TEST(WrittenLinesExpression, RepairsTheIllFormedBytesOfALineWrittenPlainly) {
  // The byte FF cannot occur in UTF-8; it comes out as the three bytes of U+FFFD, the replacement
  // character, while the text before it is kept.
  EXPECT_EQ(written_line_to_expression("x = 3\xFF", point_notation()), "x = 3\xEF\xBF\xBD");
}

struct PointCase {
  const core::Notation& notation;
  std::string_view written;
  std::optional<PointReading> point;
};

// A long run of digits is read in one pass: ten times the digits costs
// about ten times the work, not a hundred (CPU time, so a busy machine does
// not change the ratio much; the bound is generous for it).
TEST(WrittenLinesExpression, ReadsALongRunOfDigitsInLinearTime) {
  const auto cpu_seconds_for = [](std::size_t digits) {
    // The bracket after the digits makes the run matter: the writer must recognise the whole run
    // as a number before it can put "·" in front of the bracket.
    const std::string line = "x = " + std::string(digits, '7') + "(x + 1)";
    const std::clock_t start = std::clock();
    const std::string expression = written_line_to_expression(line, point_notation());
    const std::clock_t stop = std::clock();
    // Proves that the timed call did the rewrite and did not skip the long line. A failure prints
    // just the last 40 characters, not the whole run of digits, and the clock has already stopped.
    EXPECT_NE(expression.find("7·(x + 1)"), std::string::npos) << expression.substr(expression.size() - 40);
    return static_cast<double>(stop - start) / CLOCKS_PER_SEC;
  };
  // The floor of one millisecond guards the division below, as a short run may measure as zero on
  // a coarse clock. With the floor in force, the long run passes when it takes less than 30 ms.
  const double small = std::max(cpu_seconds_for(10'000), 1e-3);
  const double large = cpu_seconds_for(100'000);
  EXPECT_LT(large / small, 30.0) << small << " s for 10,000 digits, " << large << " s for 100,000";
}

// Coordinates come back as written: "2,5" keeps its comma here, though the expression text for the
// same point has 2.5. The refused rows each break one part of the shape, such as a small letter, a
// two-letter name, a missing "=", a third coordinate or text after the bracket.
TEST(WrittenLinesPoint, ReadsNamedAndBarePoints) {
  const PointCase cases[] = {
      {comma_notation(), "A = (2; 3)", PointReading{"A", "2", "3"}},
      {comma_notation(), "  V=(1;−4) ", PointReading{"V", "1", "−4"}},
      {comma_notation(), "(2,5; 3/4)", PointReading{std::nullopt, "2,5", "3/4"}},
      {point_notation(), "(-1/2, 0.75)", PointReading{std::nullopt, "-1/2", "0.75"}},
      {comma_notation(), "(2.5; 3)", std::nullopt},
      {comma_notation(), "a = (1; 2)", std::nullopt},
      {comma_notation(), "AB = (1; 2)", std::nullopt},
      {comma_notation(), "A(1; 2)", std::nullopt},
      {comma_notation(), "(1; 2; 3)", std::nullopt},
      {comma_notation(), "(x; 2)", std::nullopt},
      {comma_notation(), "(1; 2) + 1", std::nullopt},
  };
  for (const PointCase& c : cases) {
    EXPECT_EQ(read_point_text(c.written, c.notation), c.point) << c.written;
  }
}

// A part left empty refuses the whole line and is not skipped, so "= = 7" and a closing "=" both
// give none. α takes two bytes in UTF-8 yet counts as one letter, while xy is two.
TEST(WrittenLinesCheckLine, ReadsLetterValueAndWorking) {
  const std::pair<std::string_view, std::optional<CheckLineReading>> cases[] = {
      {"x = (3) : 2·3 + 1 = 6 + 1 = 7", CheckLineReading{"x", "3", {"2·3 + 1", "6 + 1", "7"}}},
      {"t=( −2 ):t^2=4", CheckLineReading{"t", "−2", {"t^2", "4"}}},
      {"α = (2,5) : 2α = 5", CheckLineReading{"α", "2,5", {"2α", "5"}}},
      {"x = (3) : 2·3 + 1 = = 7", std::nullopt},
      {"x = (3) : 2·3 + 1 =", std::nullopt},
      {"x = (3) :", std::nullopt},
      {"x = ( ) : 1 = 1", std::nullopt},
      {"x = 3 : 2·3 = 6", std::nullopt},
      {"xy = (3) : 9 = 9", std::nullopt},
  };
  for (const auto& [written, reading] : cases) {
    EXPECT_EQ(read_check_line(written), reading) << written;
  }
}

TEST(WrittenLinesCheckLine, ReadsTheValueAsAnExactNumber) {
  // Builds the JSON form that the exact numbers are compared in, with both parts as strings.
  const auto wire = [](const char* numerator, const char* denominator) {
    return nlohmann::json{{"numerator", numerator}, {"denominator", denominator}};
  };
  // Values are expected in lowest terms with the sign on the numerator: -6/4 gives -3/2, and 1,5/4
  // is 3/2 divided by 4, which is 3/8. A sign is accepted only as a leading minus, so +3 and 3/-4
  // are refused.
  const std::pair<std::string_view, std::optional<nlohmann::json>> cases[] = {
      {"3", wire("3", "1")},
      {"−2", wire("-2", "1")},
      {"-0", wire("0", "1")},
      {"2,5", wire("5", "2")},
      {"2.5", wire("5", "2")},
      {"-6/4", wire("-3", "2")},
      {"1,5/4", wire("3", "8")},
      {"007", wire("7", "1")},
      {"a", std::nullopt},
      {"+3", std::nullopt},
      {".5", std::nullopt},
      {"3/0", std::nullopt},
      {"3/", std::nullopt},
      {"3/-4", std::nullopt},
      {"2 5", std::nullopt},
      {"", std::nullopt},
      // Past the bound of an exact number.
      {std::string_view("123456789012345678901234567890123456789012345678901234567890123456789012345678901234"),
       std::nullopt},
  };
  for (const auto& [written, value] : cases) {
    // transform writes a number that was read and passes none through, so refused texts compare
    // equal to an empty expectation.
    EXPECT_EQ(read_check_value(written).transform(core::wire_write_rational_value), value) << written;
  }
}

// The search must go on after a hit inside a word: in exp + x = 1 the first x has letters on both
// sides and the second stands alone. Letters beyond ASCII count as neighbours too, so é hides the
// x in éx. For "xy" only the x is looked for.
TEST(WrittenLinesCheckLine, FindsALetterStandingAlone) {
  const struct {
    std::string_view text;
    std::string_view letter;
    bool mentioned;
  } cases[] = {
      {"2x + 1 = 7", "x", true},
      {"x=3", "x", true},
      {"max(a, 2) = 4", "x", false},
      {"exp + x = 1", "x", true},
      {"2α = 5", "α", true},
      {"2αβ = 5", "α", false},
      {"éx = 1", "x", false},
      {"x·y = 4", "y", true},
      {"2x + 1 = 7", "", false},
      {"2x + 1 = 7", "xy", true},
      {"2y + 1 = 7", "x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(line_mentions_letter(c.text, c.letter), c.mentioned) << c.text << " / " << c.letter;
  }
}

// Factors are compared in written order. In 3(x-1)(x+2) the 3 is dropped and two factors remain,
// but in 2·(3) both are numbers and nothing is left. (x-1)^2 yields a single factor once its
// exponent is left out, one short of the two needed.
TEST(WrittenLinesZeroProduct, SplitsAProductSetToZero) {
  using Factors = std::vector<std::string>;
  const std::pair<std::string_view, Factors> cases[] = {
      {"(x − 2)(x − 3) = 0", {"(x − 2)", "(x − 3)"}},
      {"0 = x(x + 1)", {"x", "(x + 1)"}},
      {"3(x-1)(x+2) = 0", {"(x-1)", "(x+2)"}},
      {"−x·(x+1) = 0", {"x", "(x+1)"}},
      {"2x(x − 3) = 0", {"2x", "(x − 3)"}},
      {"x^2(x-1) = 0", {"x", "(x-1)"}},
      {"sen x × cos x = 0", {"sen x", "cos x"}},
      // A call is one factor: sin(x) is no product of sin and x.
      {"x·sin(x) = 0", {"x", "sin(x)"}},
      {"sen(2x)(x − 1) = 0", {"sen(2x)", "(x − 1)"}},
      {"((x-1)(x+1))*x = 0", {"((x-1)(x+1))", "x"}},
      // Not a product of two factors set to zero.
      {"(x-1)^2 = 0", {}},
      {"x(x+1) - 2 = 0", {}},
      {"(x-1)(x+2) = 3", {}},
      {"x(x+1)/2 = 0", {}},
      {"x(x+1) = 0 = y", {}},
      {"x) (x+1 = 0", {}},
      {"(x-1)(x+2 = 0", {}},
      {"(x-1)(x+2) <= 0", {}},
      {"2·(3) = 0", {}},
      {"sin(x) = 0", {}},
      {"log(x) = 0", {}},
  };
  for (const auto& [written, factors] : cases) {
    EXPECT_EQ(read_zero_product_factors(written), factors) << written;
  }
}

TEST(WrittenLinesContinuedStep, TakesTheStepAfterALeadingEquals) {
  EXPECT_EQ(continued_step_text("= b^9"), std::optional<std::string>("b^9"));
  EXPECT_EQ(continued_step_text("  =2(x + 1) "), std::optional<std::string>("2(x + 1)"));
  // The refusals cover a line with no leading "=", one with nothing but blanks after it, and one
  // whose remainder holds another relation. "≠ 2" fails because its sign is a character of its
  // own, not an "=".
  for (std::string_view text : {"b^9", "x = 2", "=", " = ", "== 2", "= x = 2", "= x < 2", "≠ 2"}) {
    EXPECT_EQ(continued_step_text(text), std::nullopt) << text;
  }
}

TEST(WrittenLinesPatterns, FindSignsAndUnits) {
  EXPECT_TRUE(relation_pattern_matches("x ≥ 1"));
  EXPECT_TRUE(relation_pattern_matches("a ≠ b"));
  EXPECT_FALSE(relation_pattern_matches("2 + 3·x"));

  EXPECT_TRUE(inequality_pattern_matches("x ≤ 1"));
  EXPECT_TRUE(inequality_pattern_matches("1 < x"));
  // "≠" counts as a relation but not as an inequality, which is where the two patterns differ.
  EXPECT_FALSE(inequality_pattern_matches("x = 1 ≠ 2"));

  for (const std::string_view text : {"3 cm", "(2+3)KG.", "x = 12mm", "5 kz"}) {
    EXPECT_TRUE(unit_pattern_matches(text)) << text;
  }
  // Each text misses one condition: no digit or closing bracket before the unit, a letter right
  // after it, or, with m alone, a unit that is not in the list.
  for (const std::string_view text : {"x cm", "3 cms", "2 kgx", "3 m"}) {
    EXPECT_FALSE(unit_pattern_matches(text)) << text;
  }
}

}  // namespace
}  // namespace kelvra::app::written_lines_test
