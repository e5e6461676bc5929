// The reading rules of the bodies of the functions engine's expression
// variants, from "multiply" to "restricted": fields in any order, unknown
// keys passed over, the first missing field in declared order, positional
// forms, and failures of nested children ending the whole read.

#include <gtest/gtest.h>

#include "core/functions/function_expr_json.h"
#include "core/json/codec_value.h"
#include "core/json/testing/read_cases.h"

namespace kelvra::core::function_expr_bodies_test {
namespace {

using test_support::kContentRoad;
using test_support::kEveryRoad;
using test_support::kTextRoad;
using test_support::run_wire_cases;

// Ready-made child texts, spliced into larger ones below. They are already in the writer's key
// order and lowest terms, so the same string serves as input and as expected output.
const std::string kOne = R"({"kind":"rational","value":{"numerator":"1","denominator":"1"}})";
const std::string kTwo = R"({"kind":"rational","value":{"numerator":"2","denominator":"1"}})";
const std::string kX = R"({"kind":"symbol","id":"x"})";
// One interval with both ends null, which is the whole line. The two exclusion lists are left out
// on purpose, so reading it also exercises their defaults.
const std::string kWhole = R"({"intervals":[{"lower":null,"upper":null,"lowerClosed":false,"upperClosed":false}]})";
// What kWhole becomes once written back: the defaulted lists appear as []. A row that reads kWhole
// must expect this text, not kWhole itself.
const std::string kWholeWritten =
    R"({"intervals":[{"lower":null,"upper":null,"lowerClosed":false,"upperClosed":false}],"excludedPoints":[],"periodicExclusions":[]})";

// An expectation that begins with "=" is the text the value is written back as; without it, the
// string is the failure message. Keys match by case, so "Left" is skipped as unknown and `left` is
// then missing. The applied row lacks both `binding` and `body`, and the earlier one is named. An
// empty function name is accepted, since names are not looked up on reading.
TEST(FunctionExprBodies, ObjectFormTakesFieldsInAnyOrder) {
  const std::string product = R"(={"kind":"multiply","left":)" + kX + R"(,"right":)" + kTwo + "}";
  // The duplicate row leaves out the value road because a nlohmann::json object holds one value
  // per key, so a repeated key cannot reach the reader there. In the approximate rows a zero
  // denominator is refused, 6/4 comes back reduced to 3/2, and a precision of -1/100 is kept with
  // its sign.
  run_wire_cases<FunctionExpr>({
      {kEveryRoad, R"({"kind":"multiply","left":)" + kX + R"(,"right":)" + kTwo + "}", product},
      {kEveryRoad, R"({"right":)" + kTwo + R"(,"kind":"multiply","left":)" + kX + "}", product},
      {kEveryRoad, R"({"kind":"divide","note":{"any":[1]},"left":)" + kX + R"(,"right":)" + kTwo + "}",
       R"(={"kind":"divide","left":)" + kX + R"(,"right":)" + kTwo + "}"},
      {kEveryRoad, R"({"kind":"divide","Left":)" + kX + R"(,"right":)" + kTwo + "}", "missing field `left`"},
      {kTextRoad | kContentRoad,
       R"({"kind":"multiply","left":)" + kX + R"(,"left":)" + kX + R"(,"right":)" + kTwo + "}",
       "duplicate field `left`"},
      {kEveryRoad, R"({"kind":"applied","input":)" + kX + R"(,"domain":)" + kWhole + "}", "missing field `binding`"},
      {kEveryRoad, R"({"kind":"elementaryCall","function":"","argument":)" + kX + "}",
       R"(={"kind":"elementaryCall","function":"","argument":)" + kX + "}"},
      {kEveryRoad, R"({"kind":"functionCall","function":5,"argument":)" + kX + "}",
       "invalid type: integer `5`, expected a string"},
      {kEveryRoad, R"({"kind":"piecewise","cases":[]})", R"(={"kind":"piecewise","cases":[]})"},
      {kEveryRoad, R"({"kind":"piecewise","cases":null})", "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"kind":"piecewise","cases":{}})", "invalid type: map, expected a sequence"},
      {kEveryRoad,
       R"({"kind":"approximate","value":{"numerator":"3","denominator":"2"},"precision":{"numerator":"1","denominator":"0"}})",
       "A rational denominator must be nonzero."},
      {kEveryRoad,
       R"({"kind":"approximate","value":{"numerator":"6","denominator":"4"},"precision":{"numerator":"-1","denominator":"100"}})",
       R"(={"kind":"approximate","value":{"numerator":"3","denominator":"2"},"precision":{"numerator":"-1","denominator":"100"}})"},
  });
}

// Both ends of the range are accepted, and one step past either is an invalid value rather than a
// wrapped number. A float, a string or null is an invalid type instead, even 2.0, which has an
// integral value.
TEST(FunctionExprBodies, IntegerExponentIsASigned32BitInteger) {
  // Stops right after the exponent's colon, so each row adds a number and the closing brace. The
  // fields are in written order, which lets the same prefix build the expected text.
  const std::string head = R"({"kind":"integerPower","base":)" + kX + R"(,"exponent":)";
  run_wire_cases<FunctionExpr>({
      {kEveryRoad, head + "2147483647}", "=" + head + "2147483647}"},
      {kEveryRoad, head + "-2147483648}", "=" + head + "-2147483648}"},
      {kEveryRoad, head + "2147483648}", "invalid value: integer `2147483648`, expected i32"},
      {kEveryRoad, head + "-2147483649}", "invalid value: integer `-2147483649`, expected i32"},
      {kEveryRoad, head + "2.0}", "invalid type: floating point `2.0`, expected i32"},
      {kEveryRoad, head + R"("2"})", R"(invalid type: string "2", expected i32)"},
      {kEveryRoad, head + "null}", "invalid type: null, expected i32"},
  });
}

// The tag comes first and the fields follow in declared order. The tag is not counted in the
// lengths: "divide" with one child has length 1 and with three has length 3. Too few elements
// names the variant, while too many only states the expected number. Output is in object form
// whichever form was read.
TEST(FunctionExprBodies, PositionalForms) {
  run_wire_cases<FunctionExpr>({
      {kEveryRoad, R"(["divide",)" + kX + "]",
       "invalid length 1, expected struct variant Expr::Divide with 2 elements"},
      {kEveryRoad, R"(["divide",)" + kX + "," + kTwo + "," + kOne + "]",
       "invalid length 3, expected 2 elements in sequence"},
      {kEveryRoad, R"(["divide",)" + kX + "," + kTwo + "]",
       R"(={"kind":"divide","left":)" + kX + R"(,"right":)" + kTwo + "}"},
      {kEveryRoad, R"(["restricted",)" + kX + "," + kOne + "," + kWhole + "]",
       R"(={"kind":"restricted","value":)" + kX + R"(,"input":)" + kOne + R"(,"domain":)" + kWholeWritten + "}"},
      {kEveryRoad, R"(["applied","t",)" + kX + "," + kOne + "]",
       "invalid length 3, expected struct variant Expr::Applied with 4 elements"},
      {kEveryRoad, R"(["piecewise"])", "invalid length 0, expected struct variant Expr::Piecewise with 1 element"},
      // Children are nested content whichever road the outer value came by.
      {kEveryRoad, R"({"kind":"negate","value":["integerPower",["symbol","x"],3]})",
       R"(={"kind":"negate","value":{"kind":"integerPower","base":)" + kX + R"(,"exponent":3}})"},
      {kEveryRoad, "7", "invalid type: integer `7`, expected internally tagged enum Expr"},
  });
}

// The message is that of the innermost failure, with no path added, so it reads the same at any
// depth.
TEST(FunctionExprBodies, NestedFailuresEndTheWholeRead) {
  const std::string bad_left = R"({"kind":"multiply","left":{"kind":"nope"},"right":)" + kOne + "}";
  const std::string piece = R"({"argument":"x","domain":)" + kWhole + R"(,"value":)" + kX + "}";
  // The unknown kind sits two levels down, in the left child of the right child. The second piece
  // fails although the first is complete. The interval may omit its ends and does give
  // `lowerClosed`, so `upperClosed` is the first field found missing.
  run_wire_cases<FunctionExpr>({
      {kEveryRoad, R"({"kind":"add","left":)" + kX + R"(,"right":)" + bad_left + "}",
       "unknown variant `nope`, expected one of `rational`, `approximate`, `pi`, `e`, `symbol`, `negate`, `add`, "
       "`multiply`, `divide`, `integerPower`, `positiveRealPower`, `elementaryCall`, `functionCall`, `piecewise`, "
       "`applied`, `restricted`"},
      {kEveryRoad, R"({"kind":"piecewise","cases":[)" + piece + R"(,{"argument":"x","value":)" + kX + "}]}",
       "missing field `domain`"},
      {kEveryRoad,
       R"({"kind":"applied","binding":"u","input":)" + kX +
           R"(,"body":{"kind":"e"},"domain":{"intervals":[{"lowerClosed":true}]}})",
       "missing field `upperClosed`"},
      {kEveryRoad, R"({"kind":"positiveRealPower","base":)" + kX + R"(,"exponent":{"value":)" + kOne + "}}",
       "missing field `kind`"},
  });
}

// The one tree below uses all sixteen variants at least once. A variant added later is covered
// only if it is also added here by hand.
TEST(FunctionExprBodies, EveryBodyRoundTrips) {
  using namespace function_expr;
  const FunctionExpr x = Symbol{"x"};
  const FunctionExpr half = Rational{rational_from_parts("1", "2").value()};
  RealDomain positive;
  // An open lower end and no upper end. The domain is shared by the piece, the applied function
  // and the restriction, which each hold their own copy.
  positive.intervals.push_back(Interval{Box<FunctionExpr>(Rational{}), std::nullopt, false, false});
  // Add takes two operands, so the remaining variants are chained through nested right operands.
  // The double braces of Piecewise are one pair for the struct and one for its vector of cases.
  const FunctionExpr tree =
      Add{Multiply{Divide{x, half}, IntegerPower{x, -3}},
          Add{PositiveRealPower{x, Pi{}},
              Add{ElementaryCall{"sin", x},
                  Add{FunctionCall{"f", E{}},
                      Add{Piecewise{{Piece{"x", positive, Negate{x}}}},
                          Add{Approximate{rational_from_integer(3), rational_from_parts("1", "100").value()},
                              Add{Applied{"u", x, Multiply{Symbol{"u"}, Symbol{"u"}}, positive},
                                  Restricted{x, x, positive}}}}}}}};
  // Writing can fail, so the result is checked before it is dereferenced below.
  const auto text = write_json_text(tree);
  ASSERT_TRUE(text);
  // Equality compares the variants and their children, so a change in any nested field shows up
  // here. Text and generic value are read back separately because they take different roads.
  EXPECT_EQ(read_json_text<FunctionExpr>(*text).value(), tree);
  EXPECT_EQ(read_json_value<FunctionExpr>(write_json_value(tree)).value(), tree);
}

}  // namespace
}  // namespace kelvra::core::function_expr_bodies_test
