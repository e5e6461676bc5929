/*
 * Checks the wire forms of domains, intervals, periodic exclusions, pieces and expressions in both
 * directions. Small builders make the values, which are then written by the text writer and the
 * value writer and read back for comparison. The reading tests instead run tables of raw JSON,
 * where an expectation starting with "=" is the text written back and any other is the failure
 * message. The named wire functions are exercised beside the generic codec calls, so the two
 * cannot drift apart unnoticed.
 */
#include "core/functions/function_expr_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::function_expr_json_test {
namespace {

using test_support::kContentRoad;
using test_support::kEveryRoad;
using test_support::kTextRoad;

// Takes the terms as text, as rational_from_parts does, and unwraps the result at once. Pass valid
// terms only, with a nonzero denominator.
FunctionExpr number(std::string_view numerator, std::string_view denominator = "1") {
  return function_expr::Rational{rational_from_parts(numerator, denominator).value()};
}
// Keeps the quotient as a tree, so π/2 stays exact instead of becoming a decimal.
FunctionExpr pi_over(std::string_view denominator) {
  return function_expr::Divide{FunctionExpr{function_expr::Pi{}}, number(denominator)};
}
// A default interval has no ends and both flags false, which is the whole real line.
Interval whole_line() { return Interval{}; }

const std::string whole_line_text = R"({"lower":null,"upper":null,"lowerClosed":false,"upperClosed":false})";

// The text writer keeps the declared field order, while the value writer goes through
// nlohmann::json, whose objects sort their keys. That is why each value has two expected strings:
// "intervals" comes first in one, "excludedPoints" in the other.
TEST(RealDomainJson, KeyOrderOfBothWriters) {
  const RealDomain line{{whole_line()}, {}, {}};
  test_support::expect_both_writers(
      line, R"({"intervals":[)" + whole_line_text + R"(],"excludedPoints":[],"periodicExclusions":[]})",
      R"({"excludedPoints":[],"intervals":[{"lower":null,"lowerClosed":false,"upper":null,"upperClosed":false}],)"
      R"("periodicExclusions":[]})");
  // Pins the named function to the generic writer, so both must produce the same value.
  EXPECT_EQ(wire_write_real_domain_value(line), write_json_value(line));

  // The interval [-1, e), with different flags at its ends so that a swap of the two would be
  // seen. Sorting puts each flag right after its own end, as "lower" is a prefix of "lowerClosed".
  const Interval closed{Box<FunctionExpr>(number("-1")), Box<FunctionExpr>(FunctionExpr{function_expr::E{}}), true,
                        false};
  test_support::expect_both_writers(
      closed,
      R"({"lower":{"kind":"rational","value":{"numerator":"-1","denominator":"1"}},"upper":{"kind":"e"},)"
      R"("lowerClosed":true,"upperClosed":false})",
      R"({"lower":{"kind":"rational","value":{"denominator":"1","numerator":"-1"}},"lowerClosed":true,)"
      R"("upper":{"kind":"e"},"upperClosed":false})");
  EXPECT_EQ(wire_write_interval_value(closed), write_json_value(closed));
}

TEST(RealDomainJson, ListsKeepTheirOrder) {
  // The excluded points 1/2 and -3 are deliberately not in ascending order, so a codec that sorted
  // them would fail. The periodic family is π/2 + kπ: π/2 for k = 0, 3π/2 for k = 1, -π/2 for k =
  // -1.
  const RealDomain domain{{whole_line()},
                          {number("1", "2"), number("-3")},
                          {PeriodicExclusion{pi_over("2"), FunctionExpr{function_expr::Pi{}}}}};
  auto from_value = wire_read_real_domain_value(wire_write_real_domain_value(domain));
  // Stops the test before the dereference below and shows the reader's message.
  ASSERT_TRUE(from_value) << from_value.error().message;
  EXPECT_EQ(*from_value, domain);
  auto from_text = read_json_text<RealDomain>(write_json_text(domain).value());
  ASSERT_TRUE(from_text) << from_text.error().message;
  EXPECT_EQ(*from_text, domain);
  // Prints one exclusion by itself through the value writer, hence "denominator" before
  // "numerator"; the remaining keys happen to be in sorted order already.
  EXPECT_EQ(print_json_value(write_json_value(domain.periodic_exclusions[0])),
            R"({"offset":{"kind":"divide","left":{"kind":"pi"},)"
            R"("right":{"kind":"rational","value":{"denominator":"1","numerator":"2"}}},)"
            R"("positivePeriod":{"kind":"pi"}})");
}

// Covers what each record requires, what it fills in, and how it names a failure.
TEST(RealDomainJson, Reading) {
  const std::string empty = R"(={"intervals":[],"excludedPoints":[],"periodicExclusions":[]})";
  // A list of exclusions may be absent but not null. In the array form the single element of [[]]
  // is the list of intervals, and the other two are filled in. An interval may itself be given by
  // position inside an object, so the two forms can be mixed.
  test_support::run_wire_cases<RealDomain>({
      {kEveryRoad, R"({"intervals":[]})", empty},
      {kEveryRoad, "[[]]", empty},
      {kEveryRoad, R"({"excludedPoints":[]})", "missing field `intervals`"},
      {kEveryRoad, R"({"intervals":[],"excludedPoints":null})", "invalid type: null, expected a sequence"},
      {kEveryRoad, "[]", "invalid length 0, expected struct RealDomain with 3 elements"},
      {kEveryRoad, R"("R")", R"(invalid type: string "R", expected struct RealDomain)"},
      {kEveryRoad, R"({"intervals":[{"lowerClosed":true,"upperClosed":false,"label":{"a":[1]}}]})",
       R"(={"intervals":[{"lower":null,"upper":null,"lowerClosed":true,"upperClosed":false}],)"
       R"("excludedPoints":[],"periodicExclusions":[]})"},
      {kEveryRoad, R"({"intervals":[[null,null,false,false]]})",
       R"(={"intervals":[)" + whole_line_text + R"(],"excludedPoints":[],"periodicExclusions":[]})"},
  });
  // Missing ends are no failure, so the first complaint is about a flag. By position nothing may
  // be left out, and three elements are too few. An end that is present must be a full expression:
  // a bare 5 is not taken as a rational.
  test_support::run_wire_cases<Interval>({
      {kEveryRoad, R"({"lower":null,"upper":null})", "missing field `lowerClosed`"},
      {kEveryRoad, R"({"lowerClosed":true})", "missing field `upperClosed`"},
      {kEveryRoad, "[null,null,true]", "invalid length 3, expected struct Interval with 4 elements"},
      {kEveryRoad, "[null,null,true,false]",
       R"(={"lower":null,"upper":null,"lowerClosed":true,"upperClosed":false})"},
      {kEveryRoad, R"({"lower":5,"lowerClosed":true,"upperClosed":true})",
       "invalid type: integer `5`, expected internally tagged enum Expr"},
  });
  // The repeated `offset` is refused even though the record is otherwise complete. It is not run
  // on the value road, where only one of the two could exist.
  test_support::run_wire_cases<PeriodicExclusion>({
      {kTextRoad | kContentRoad, R"({"offset":{"kind":"pi"},"positivePeriod":{"kind":"pi"},"offset":{"kind":"e"}})",
       "duplicate field `offset`"},
      {kEveryRoad, R"({"offset":{"kind":"pi"}})", "missing field `positivePeriod`"},
  });
}

// Each sample fills in every declared field of its record, the optional ends and defaulted lists
// included, so that the sweep starts from complete input. A field added to a record belongs in its
// sample too.
TEST(RealDomainJson, RecordSweeps) {
  const nlohmann::json pi = {{"kind", "pi"}};
  const nlohmann::json interval = {{"lower", pi}, {"upper", pi}, {"lowerClosed", true}, {"upperClosed", true}};
  test_support::sweep_json_record<Interval>(interval);
  test_support::sweep_json_record<PeriodicExclusion>(nlohmann::json{{"offset", pi}, {"positivePeriod", pi}});
  // In nlohmann::json braces around one object make a list of one element, but empty braces do not
  // make an empty list, so that is spelled out with array().
  const nlohmann::json domain = {
      {"intervals", {interval}}, {"excludedPoints", {pi}}, {"periodicExclusions", nlohmann::json::array()}};
  test_support::sweep_json_record<RealDomain>(domain);
  test_support::sweep_json_record<Piece>(nlohmann::json{{"argument", "x"}, {"domain", domain}, {"value", pi}});
}

// The two trees together use all sixteen variants.
TEST(FunctionExprJson, WritersAndRoundTrip) {
  using namespace function_expr;
  const FunctionExpr x{Symbol{"x"}};
  const RealDomain positive{{Interval{Box<FunctionExpr>(number("0")), std::nullopt, false, false}}, {}, {}};
  // The sum of ln t applied at t = x on the positive numbers, and a piecewise function of x. The
  // second case covers every real but 0, so x = 3 lies in both domains; the codec keeps both cases
  // in their order and does not object to the overlap.
  const FunctionExpr tree{Add{
      Applied{"t", x, ElementaryCall{"ln", FunctionExpr{Symbol{"t"}}}, positive},
      Piecewise{{Piece{"x", positive, Box<FunctionExpr>(x)},
                 Piece{"x", RealDomain{{whole_line()}, {number("0")}, {}}, Box<FunctionExpr>(Negate{x})}}}}};
  // The exponent is the smallest 32-bit integer, written as a subtraction because 2147483648 alone
  // does not fit a 32-bit int.
  const FunctionExpr others{Multiply{
      Divide{Approximate{rational_from_integer(3), rational_from_parts("1", "100").value()}, E{}},
      Multiply{IntegerPower{x, -2147483647 - 1},
               Add{PositiveRealPower{x, Pi{}},
                   Restricted{FunctionCall{"f", x}, x, RealDomain{{whole_line()}, {}, {}}}}}}};
  for (const FunctionExpr& value : {tree, others}) {
    auto from_value = wire_read_function_expr(wire_write_function_expr_value(value));
    ASSERT_TRUE(from_value) << from_value.error().message;
    EXPECT_EQ(*from_value, value);
    auto from_text = read_json_text<FunctionExpr>(write_json_text(value).value());
    ASSERT_TRUE(from_text) << from_text.error().message;
    EXPECT_EQ(*from_text, value);
  }
  // A default domain has no intervals, and its three lists are still written as []. In the sorted
  // form "cases" moves ahead of "kind", and "id" does too.
  test_support::expect_both_writers(
      FunctionExpr{Piecewise{{Piece{"x", RealDomain{}, Box<FunctionExpr>(x)}}}},
      R"({"kind":"piecewise","cases":[{"argument":"x","domain":{"intervals":[],"excludedPoints":[],)"
      R"("periodicExclusions":[]},"value":{"kind":"symbol","id":"x"}}]})",
      R"({"cases":[{"argument":"x","domain":{"excludedPoints":[],"intervals":[],"periodicExclusions":[]},)"
      R"("value":{"id":"x","kind":"symbol"}}],"kind":"piecewise"})");
}

// Reads expressions in object and positional form, including pieces and domains nested inside
// them.
TEST(FunctionExprJson, Reading) {
  const std::string domain = R"({"intervals":[]})";
  // In the row with `tau`, the add node has two bad children, the unknown tag on the left and a
  // bare 1 on the right. The left one is reported, because the first failure ends the read.
  // Likewise the repeated `left` is reported although `right` is missing as well: duplicates are
  // noticed while the keys are read, missing fields only after the last key. A tag alone in an
  // array is enough for `pi`, and anything after it is one element too many.
  test_support::run_wire_cases<FunctionExpr>({
      {kEveryRoad, R"({"kind":"pi","note":[1,{"a":2}]})", R"(={"kind":"pi"})"},
      {kEveryRoad, R"(["pi"])", R"(={"kind":"pi"})"},
      {kEveryRoad, R"(["pi",1])", "invalid length 1, expected 0 elements in sequence"},
      {kEveryRoad, R"({"kind":"multiply","right":{"kind":"e"},"left":{"kind":"pi"}})",
       R"(={"kind":"multiply","left":{"kind":"pi"},"right":{"kind":"e"}})"},
      {kEveryRoad, R"({"kind":"divide","Left":{"kind":"pi"},"right":{"kind":"e"}})", "missing field `left`"},
      {kTextRoad | kContentRoad, R"({"kind":"multiply","left":{"kind":"pi"},"left":{"kind":"pi"}})",
       "duplicate field `left`"},
      {kEveryRoad, R"({"kind":"applied","input":{"kind":"pi"},"domain":)" + domain + "}", "missing field `binding`"},
      {kEveryRoad, R"({"kind":"elementaryCall","function":"","argument":{"kind":"pi"}})",
       R"(={"kind":"elementaryCall","function":"","argument":{"kind":"pi"}})"},
      {kEveryRoad, R"({"kind":"elementaryCall","function":1,"argument":{"kind":"pi"}})",
       "invalid type: integer `1`, expected a string"},
      {kEveryRoad, R"({"kind":"integerPower","base":{"kind":"pi"},"exponent":2.0})",
       "invalid type: floating point `2.0`, expected i32"},
      {kEveryRoad, R"({"kind":"piecewise","cases":[]})", R"(={"kind":"piecewise","cases":[]})"},
      {kEveryRoad, R"({"kind":"piecewise","cases":null})", "invalid type: null, expected a sequence"},
      {kEveryRoad,
       R"({"kind":"approximate","value":{"numerator":"1","denominator":"1"},)"
       R"("precision":{"numerator":"1","denominator":"0"}})",
       "A rational denominator must be nonzero."},
      {kEveryRoad, R"(["divide",{"kind":"pi"}])",
       "invalid length 1, expected struct variant Expr::Divide with 2 elements"},
      {kEveryRoad, R"(["divide",{"kind":"pi"},{"kind":"e"},{"kind":"e"}])",
       "invalid length 3, expected 2 elements in sequence"},
      {kEveryRoad, R"(["restricted",{"kind":"pi"},{"kind":"e"},)" + domain + "]",
       R"(={"kind":"restricted","value":{"kind":"pi"},"input":{"kind":"e"},)"
       R"("domain":{"intervals":[],"excludedPoints":[],"periodicExclusions":[]}})"},
      {kEveryRoad, R"({"kind":"divide","left":{"kind":"pi"},"right":{"kind":"add","left":{"kind":"tau"},"right":1}})",
       "unknown variant `tau`, expected one of `rational`, `approximate`, `pi`, `e`, `symbol`, `negate`, `add`, "
       "`multiply`, `divide`, `integerPower`, `positiveRealPower`, `elementaryCall`, `functionCall`, `piecewise`, "
       "`applied`, `restricted`"},
      {kEveryRoad, "2", "invalid type: integer `2`, expected internally tagged enum Expr"},
      // Pieces: any order, unknown members skipped; the first failing piece
      // fails the whole expression.
      {kEveryRoad,
       R"({"kind":"piecewise","cases":[{"value":{"kind":"pi"},"argument":"x","domain":{"intervals":[]},"n":1}]})",
       R"(={"kind":"piecewise","cases":[{"argument":"x","domain":{"intervals":[],"excludedPoints":[],)"
       R"("periodicExclusions":[]},"value":{"kind":"pi"}}]})"},
      {kEveryRoad,
       R"({"kind":"piecewise","cases":[{"argument":"x","domain":{"intervals":[]},"value":{"kind":"pi"}},)"
       R"({"argument":"x","value":{"kind":"pi"}}]})",
       "missing field `domain`"},
      {kEveryRoad, R"({"kind":"piecewise","cases":[["x",{"intervals":[]}]]})",
       "invalid length 2, expected struct Piece with 3 elements"},
  });
}

}  // namespace
}  // namespace kelvra::core::function_expr_json_test
