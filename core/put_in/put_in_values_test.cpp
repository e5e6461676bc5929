/*
 * Tests the put-in readers and the replacement on short texts, mostly through tables of a text and
 * its expected result. An empty optional stands for a text that must be refused, so the tables fix
 * the limits of each reader as well as its normal answers. The three keys below are shared by the
 * tests.
 */
#include "core/put_in/put_in_values.h"

#include <gtest/gtest.h>

namespace kelvra::core::put_in_values_test {
namespace {

const PutInKey x = put_in_letter_key("x");
const PutInKey y = put_in_letter_key("y");
const PutInKey sen_x = put_in_call_key("sen", "x");

TEST(PutInKeys, KeysOfTextsAndTheirOrder) {
  // The kind is the first field compared, so it outweighs the names: z sorts before cos a although
  // "z" comes after "a" and "cos".
  EXPECT_LT(put_in_letter_key("z"), put_in_call_key("cos", "a"));  // letters before calls

  struct Case {
    std::string_view text;
    std::optional<PutInKeySet> expected;
  };
  // The empty set for "2 + 3" and the empty optional for the last two rows are different answers:
  // no keys, against no usable item.
  const Case cases[] = {
      {"sen x + x", PutInKeySet{sen_x, x}},
      {"sen(2x) = 1/2", PutInKeySet{x}},  // not a call of a letter: its letter counts
      {"2 + 3", PutInKeySet{}},
      {"x < y", PutInKeySet{x, y}},
      {"f(x) = x^2", std::nullopt},
      {"2 +* )", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(put_in_item_keys(c.text), c.expected) << c.text;

  EXPECT_EQ(read_put_in_key("sen x"), sen_x);
  EXPECT_EQ(read_put_in_key("tg t"), put_in_call_key("tg", "t"));
  EXPECT_EQ(read_put_in_key("sen(2x)"), std::nullopt);
  // A relation is not an expression item, so no key is read from it even though its left side is
  // one.
  EXPECT_EQ(read_put_in_key("x = 2"), std::nullopt);
}

TEST(PutInKeys, StatedValues) {
  EXPECT_EQ(read_put_in_value("2/4"), "\\frac{1}{2}");
  // The sum is evaluated, not just written out: 3/6 + 2/6 = 5/6.
  EXPECT_EQ(read_put_in_value("1/2 + 1/3"), "\\frac{5}{6}");
  EXPECT_EQ(read_put_in_value("x + 1"), std::nullopt);

  using Sides = std::pair<PutInKey, std::string>;
  EXPECT_EQ(read_trig_equation_sides("x = 3"), Sides(x, "3"));
  EXPECT_EQ(read_trig_equation_sides("3 = x"), Sides(x, "3"));
  EXPECT_EQ(read_trig_equation_sides("sen x = 1/2"), Sides(sen_x, "\\frac{1}{2}"));
  // The refusals that follow cover a key on both sides, a key on neither side, and an operator
  // other than equality; sen(2x) fails because its argument is not a bare letter.
  EXPECT_EQ(read_trig_equation_sides("x = y"), std::nullopt);
  EXPECT_EQ(read_trig_equation_sides("x + 1 = 3"), std::nullopt);
  EXPECT_EQ(read_trig_equation_sides("x < 3"), std::nullopt);
  EXPECT_EQ(read_trig_equation_sides("sen(2x) = 1/2"), std::nullopt);
}

TEST(PutInKeys, AssignmentsWithPlusMinus) {
  struct Case {
    std::string_view text;
    std::optional<PutInAssignment> expected;
  };
  // The positive value is expected first, whichever side the key is on. In "±1/2" the sign covers
  // the whole fraction, giving 1/2 and -1/2. "±y" is refused because the value holds a key.
  const Case cases[] = {
      {"x = 3", PutInAssignment{x, {"3"}}},
      {"x = \u00B12", PutInAssignment{x, {"2", "-2"}}},
      {"\u00B12 = x", PutInAssignment{x, {"2", "-2"}}},
      {"sen x = \u00B11/2", PutInAssignment{sen_x, {"\\frac{1}{2}", "-\\frac{1}{2}"}}},
      // Typed "+-" and "+−" are ±, never a plus before a minus.
      {"x = +-2", PutInAssignment{x, {"2", "-2"}}},
      {"sen x = +\u22121/2", PutInAssignment{sen_x, {"\\frac{1}{2}", "-\\frac{1}{2}"}}},
      {"x = 1 \u00B1 2", std::nullopt},  // "x = 1  2" does not read
      {"x = \u00B1y", std::nullopt},
      {"x = 2 + y", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_put_in_assignment(c.text), c.expected) << c.text;
}

TEST(PutInValues, ValuesPutIntoAnItem) {
  struct Case {
    std::string_view text;
    PutInValues values;
    std::optional<std::string> expected;
  };
  // The two "sen x + x" rows show that keys are matched as wholes: a value for sen x leaves the
  // lone x, while a value for x replaces it both inside the call and outside. The value "x = 3" is
  // refused for being a relation.
  const Case cases[] = {
      // a negative value goes in as the negation of its size
      {"2x + 1", {{x, "-3"}}, "2 \\cdot -3 + 1"},
      {"2x + 1 = 7", {{x, "3"}}, "2 \\cdot 3 + 1 = 7"},
      {"sen x + x", {{sen_x, "1/2"}}, "\\frac{1}{2} + x"},
      {"sen x + x", {{x, "30"}}, "\\operatorname{sen}\\left(30\\right) + 30"},
      {"2x + 1", {{y, "3"}}, std::nullopt},  // nothing replaced
      {"2x + 1", {{x, "y"}}, std::nullopt},  // the value uses a letter
      {"2x + 1", {{x, "x = 3"}}, std::nullopt},
      {"f(x) = x^2", {{x, "3"}}, std::nullopt},
  };
  // The text is added to the message because the loop runs every row through the same expectation.
  for (const Case& c : cases) EXPECT_EQ(put_in_values(c.text, c.values), c.expected) << c.text;
}

}  // namespace
}  // namespace kelvra::core::put_in_values_test
