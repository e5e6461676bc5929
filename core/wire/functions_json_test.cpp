/*
 * Pins the JSON of function specifications, decided properties and real domains down to the
 * character. Small builders make one sample function; the writer cases compare its text form and
 * its value form with literals, and the reading cases feed literal input and expect either a
 * rewritten text or an error message. The remaining cases pass written values to a generic sweep
 * and check that stored lines read and write back unchanged. A renamed key, a moved field or a
 * reworded error therefore fails here. The cases share no changing state and can run in any order.
 */
#include "core/wire/functions_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::functions_json_test {
namespace {

using test_support::kContentRoad;
using test_support::kEveryRoad;
using test_support::kTextRoad;

// Both parts are texts, and value() unwraps the result without a check, so pass only parts that
// form a valid rational. number("2") gives 2 over 1, which the writers show with both parts.
FunctionExpr number(std::string_view numerator, std::string_view denominator = "1") {
  return function_expr::Rational{rational_from_parts(numerator, denominator).value()};
}
FunctionExpr symbol(std::string id) { return function_expr::Symbol{std::move(id)}; }

// A default interval has no lower and no upper bound, so one of them covers the whole line. An
// empty interval list is a different domain, the one RealDomain{} has.
RealDomain whole_line() { return RealDomain{{Interval{}}, {}, {}}; }

// 1/x on the reals without 0.
FunctionSpec reciprocal() {
  // Only this copy loses the point 0. The codomain below comes from a second call to whole_line(),
  // which is why the expected texts list 0 under domain and an empty list under codomain.
  RealDomain domain = whole_line();
  domain.excluded_points.push_back(number("0"));
  return FunctionSpec{"real-function", "f", "x", function_expr::Divide{number("1"), symbol("x")}, domain,
                      whole_line()};
}

// The text writer keeps the declared order, while the value writer returns an nlohmann object,
// whose keys are sorted. A rational shows the difference: numerator comes first in the text and
// second in the value.
TEST(FunctionSpecJson, KeyOrderOfBothWriters) {
  // Ends with an open comma after the intervals, so that each use can append its own excluded
  // points: the 0 for the domain, none for the codomain.
  const std::string line = R"({"intervals":[{"lower":null,"upper":null,"lowerClosed":false,"upperClosed":false}],)";
  // A complete domain, usable only for the codomain. In sorted order excludedPoints comes before
  // intervals, so the domain with its excluded 0 shares no beginning with this text and is spelled
  // out below.
  const std::string sorted_line =
      R"({"excludedPoints":[],"intervals":[{"lower":null,"lowerClosed":false,"upper":null,"upperClosed":false}],)"
      R"("periodicExclusions":[]})";
  test_support::expect_both_writers(
      reciprocal(),
      R"({"kind":"real-function","name":"f","argument":"x","body":{"kind":"divide",)"
      R"("left":{"kind":"rational","value":{"numerator":"1","denominator":"1"}},"right":{"kind":"symbol","id":"x"}},)"
      R"("domain":)" + line + R"("excludedPoints":[{"kind":"rational","value":{"numerator":"0","denominator":"1"}}],)"
      R"("periodicExclusions":[]},"codomain":)" + line + R"("excludedPoints":[],"periodicExclusions":[]}})",
      R"({"argument":"x","body":{"kind":"divide","left":{"kind":"rational","value":{"denominator":"1","numerator":"1"}},)"
      R"("right":{"id":"x","kind":"symbol"}},"codomain":)" + sorted_line +
          R"(,"domain":{"excludedPoints":[{"kind":"rational","value":{"denominator":"1","numerator":"0"}}],)"
          R"("intervals":[{"lower":null,"lowerClosed":false,"upper":null,"upperClosed":false}],)"
          R"("periodicExclusions":[]},"kind":"real-function","name":"f"})");

  // Without a found expression domain or range both keys stay, as null.
  const Decision yes{"yes", "Defined everywhere.", nullptr};
  // The members are given by position: expression domain, totality, range, range status, codomain
  // inclusion, injectivity. A witness is free JSON, so nullptr is written as null and the left and
  // right pair as an object of its own.
  const FunctionProperties properties{std::nullopt, yes, std::nullopt, Decision{"unknown", "No range found.", nullptr},
                                      yes, Decision{"no", "equal at 1 and -1", nlohmann::json{{"left", "1"}, {"right", "-1"}}}};
  test_support::expect_both_writers(
      properties,
      R"({"expressionDomain":null,"totality":{"outcome":"yes","detail":"Defined everywhere.","witness":null},)"
      R"("range":null,"rangeStatus":{"outcome":"unknown","detail":"No range found.","witness":null},)"
      R"("codomainInclusion":{"outcome":"yes","detail":"Defined everywhere.","witness":null},)"
      R"("injectivity":{"outcome":"no","detail":"equal at 1 and -1","witness":{"left":"1","right":"-1"}}})",
      R"({"codomainInclusion":{"detail":"Defined everywhere.","outcome":"yes","witness":null},)"
      R"("expressionDomain":null,"injectivity":{"detail":"equal at 1 and -1","outcome":"no",)"
      R"("witness":{"left":"1","right":"-1"}},"range":null,"rangeStatus":{"detail":"No range found.",)"
      R"("outcome":"unknown","witness":null},"totality":{"detail":"Defined everywhere.","outcome":"yes","witness":null}})");
}

TEST(FunctionSpecJson, DomainTextWriters) {
  EXPECT_EQ(wire_write_real_domain_json(RealDomain{}).value(),
            R"({"intervals":[],"excludedPoints":[],"periodicExclusions":[]})");
  EXPECT_EQ(wire_write_interval_json(Interval{}).value(),
            R"({"lower":null,"upper":null,"lowerClosed":false,"upperClosed":false})");
  // The offset is pi/2 and the period pi, so the points are pi/2 + k*pi: k = 0 gives pi/2 and k =
  // 1 gives 3*pi/2.
  const PeriodicExclusion odd_halves{function_expr::Divide{FunctionExpr{function_expr::Pi{}}, number("2")},
                                     FunctionExpr{function_expr::Pi{}}};
  EXPECT_EQ(wire_write_periodic_exclusion_json(odd_halves).value(),
            R"({"offset":{"kind":"divide","left":{"kind":"pi"},)"
            R"("right":{"kind":"rational","value":{"numerator":"2","denominator":"1"}}},"positivePeriod":{"kind":"pi"}})");
  // Only numerator and denominator change places against the text above, because the other keys
  // already stand in alphabetical order.
  EXPECT_EQ(print_json_value(wire_write_periodic_exclusion_value(odd_halves)),
            R"({"offset":{"kind":"divide","left":{"kind":"pi"},)"
            R"("right":{"kind":"rational","value":{"denominator":"1","numerator":"2"}}},"positivePeriod":{"kind":"pi"}})");
}

// An expected text that starts with an equals sign means that the input reads and is written back
// as the rest of that text; without the sign it is the error message.
TEST(FunctionSpecJson, ReadingRules) {
  // The input leaves out two lists and still reads; they come back as empty lists in the written
  // form. That leniency belongs to the domain: a specification without its body fails. The same
  // holds for arrays, where a domain may be [[]], one empty interval list, but a specification
  // needs all 6 elements. The repeated key is tried only on the text and content roads, since a
  // parsed object holds a key once.
  const std::string domain = R"({"intervals":[]})";
  const std::string written_domain = R"({"intervals":[],"excludedPoints":[],"periodicExclusions":[]})";
  test_support::run_wire_cases<FunctionSpec>({
      // Keys of the item payload beside the specification are skipped.
      {kEveryRoad,
       R"({"scopeRef":{"scopeId":"s"},"codomain":)" + domain + R"(,"domain":)" + domain +
           R"(,"body":{"kind":"symbol","id":"x"},"argument":"x","name":"id","kind":"real-function"})",
       R"(={"kind":"real-function","name":"id","argument":"x","body":{"kind":"symbol","id":"x"},"domain":)" +
           written_domain + R"(,"codomain":)" + written_domain + "}"},
      {kEveryRoad, R"(["k","f","x",{"kind":"pi"},[[]],[[]]])",
       R"(={"kind":"k","name":"f","argument":"x","body":{"kind":"pi"},"domain":)" + written_domain +
           R"(,"codomain":)" + written_domain + "}"},
      {kEveryRoad, R"({"kind":"k","name":"f","argument":"x","domain":)" + domain + R"(,"codomain":)" + domain + "}",
       "missing field `body`"},
      {kEveryRoad,
       R"({"kind":"k","name":"f","argument":"x","body":{"kind":"pi"},"domain":)" + domain + R"(,"codomain":null})",
       "invalid type: null, expected struct RealDomain"},
      {kEveryRoad, "{}", "missing field `kind`"},
      {kEveryRoad, R"(["k","f","x",{"kind":"pi"},[[]]])", "invalid length 5, expected struct FunctionSpec with 6 elements"},
      {kTextRoad | kContentRoad, R"({"name":"f","name":"g"})", "duplicate field `name`"},
  });
  // Positions count from 0, so the sixth and last field answers 5 and a skipped key 6. Both
  // numbers move when a field is added.
  EXPECT_EQ(wire_read_function_spec_field("codomain"), 5u);
  EXPECT_EQ(wire_read_function_spec_field("scopeRef"), 6u);
}

TEST(FunctionSpecJson, Sweeps) {
  test_support::sweep_json_record<FunctionSpec>(wire_write_function_spec_value(reciprocal()));
  test_support::sweep_json_record<Decision>(
      wire_write_decision_value(Decision{"no", "d", nlohmann::json{{"x", 1}}}), {"witness"});
  // One decision fills all four decision members, and both optional domains are given, so no
  // member of the swept record is null.
  const Decision yes{"yes", "d", nlohmann::json{{"x", 1}}};
  test_support::sweep_json_record<FunctionProperties>(
      wire_write_function_properties_value(FunctionProperties{whole_line(), yes, whole_line(), yes, yes, yes}));
}

// The rewritten line must equal the stored one exactly, so a fixture line has to hold every key in
// declared order. A line with an extra or absent key could read and still fail the comparison.
TEST(FunctionSpecJson, StoredSpecificationsStillRead) {
  for (const auto& line : test_support::fixture_lines("stored/function_spec.jsonl")) {
    SCOPED_TRACE(line);
    auto read = read_json_text<FunctionSpec>(line);
    // This has to be an assertion that ends the test, because the next line dereferences the
    // result.
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(write_json_text(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::core::functions_json_test
