/*
 * Pins the JSON of constructions, parameters and measurements: exact written texts, accepted and
 * refused inputs with their messages, and stored lines that must survive a round trip. Small
 * builders supply the sample values, and the shared helpers run them or the raw inputs through the
 * codec. The construction samples start from one bare version and fill in what a test needs.
 */
#include "app/json/geometry_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"
#include "core/rational.h"

namespace kelvra::app::geometry_json_test {
namespace {

using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;

core::FunctionExpr number(std::string_view numerator) {
  return core::function_expr::Rational{core::rational_from_parts(numerator, "1").value()};
}

// [0, 10].
core::RealDomain zero_to_ten() {
  return core::RealDomain{{core::Interval{number("0"), number("10"), true, true}}, {}, {}};
}

// The barest construction: both optional members, the lists and the map are empty. Tests that want
// more set the members on their own copy.
Construction first_version() {
  return Construction{"gv1", "g1", "nb", std::nullopt, "Triangle", ScopeRef{"s1", "sv1"}, {}, {}, {}, "t0",
                      std::nullopt};
}

// The first expected text is in declared order, the second has its keys sorted by byte, so
// branchOf leads it although it is declared last.
TEST(GeometryJson, BothWritersKeepEveryKey) {
  // A first version without parameters: no key is left out.
  core::test_support::expect_both_writers(
      first_version(),
      R"({"id":"gv1","constructionId":"g1","notebookId":"nb","parentVersionId":null,"title":"Triangle",)"
      R"("scopeRef":{"scopeId":"s1","versionId":"sv1"},"members":[],"parameters":[],"currentValues":{},)"
      R"("createdAt":"t0","branchOf":null})",
      R"({"branchOf":null,"constructionId":"g1","createdAt":"t0","currentValues":{},"id":"gv1","members":[],)"
      R"("notebookId":"nb","parameters":[],"parentVersionId":null,"scopeRef":{"scopeId":"s1","versionId":"sv1"},)"
      R"("title":"Triangle"})");

  Construction branched = first_version();
  branched.parent_version_id = "gv0";
  branched.members = {ItemRef{"i1", "iv1"}};
  branched.parameters = {ConstructionParameter{"p1", "a", zero_to_ten()}};
  // The ids are given out of order and differ in case: "P1" must be written before "p2", as the
  // byte of P is 0x50 and that of p is 0x70. The only declared parameter is "p1", so this also
  // shows that the codec does not check these ids against the parameters.
  branched.current_values = {{"p2", std::nullopt}, {"P1", number("3")}};
  branched.branch_of = ConstructionRef{"g0", "gv9"};
  const std::string domain_text =
      R"({"intervals":[{"lower":{"kind":"rational","value":{"numerator":"0","denominator":"1"}},)"
      R"("upper":{"kind":"rational","value":{"numerator":"10","denominator":"1"}},"lowerClosed":true,"upperClosed":true}],)"
      R"("excludedPoints":[],"periodicExclusions":[]})";
  EXPECT_EQ(wire_write_construction_json(branched).value(),
            R"({"id":"gv1","constructionId":"g1","notebookId":"nb","parentVersionId":"gv0","title":"Triangle",)"
            R"("scopeRef":{"scopeId":"s1","versionId":"sv1"},"members":[{"itemId":"i1","versionId":"iv1"}],)"
            R"("parameters":[{"id":"p1","name":"a","domain":)" + domain_text +
                R"(}],"currentValues":{"P1":{"kind":"rational","value":{"numerator":"3","denominator":"1"}},"p2":null},)"
                R"("createdAt":"t0","branchOf":{"constructionId":"g0","versionId":"gv9"}})");
  // The record must come back equal by value and by text, with p2 still a key that has no value
  // and not a missing key.
  EXPECT_EQ(wire_read_construction_value(wire_write_construction_value(branched)).value(), branched);
  EXPECT_EQ(wire_read_construction_json(wire_write_construction_json(branched).value()).value(), branched);
  EXPECT_EQ(wire_write_construction_ref_json(ConstructionRef{"g0", "gv9"}).value(),
            R"({"constructionId":"g0","versionId":"gv9"})");
  EXPECT_EQ(wire_write_construction_parameter_json(branched.parameters[0]).value(),
            R"({"id":"p1","name":"a","domain":)" + domain_text + "}");

  // A measurement of one object still writes secondObjectRef, as null. In the sorted text it comes
  // before selector, since "sec" sorts before "sel".
  core::test_support::expect_both_writers(
      Measurement{ConstructionRef{"g1", "gv1"}, ItemRef{"i1", "iv1"}, "length", "p1", std::nullopt},
      R"({"constructionRef":{"constructionId":"g1","versionId":"gv1"},"objectRef":{"itemId":"i1","versionId":"iv1"},)"
      R"("selector":"length","parameterId":"p1","secondObjectRef":null})",
      R"({"constructionRef":{"constructionId":"g1","versionId":"gv1"},"objectRef":{"itemId":"i1","versionId":"iv1"},)"
      R"("parameterId":"p1","secondObjectRef":null,"selector":"length"})");
}

// Each case gives the roads to run, an input and the outcome: text that starts with = is what the
// record is written back as, other text is the expected failure message.
TEST(GeometryJson, ReadingRules) {
  // Some inputs stop soon after head and still expect a type or duplicate failure, so those are
  // reported ahead of the fields that are missing.
  const std::string head = R"("id":"gv1","constructionId":"g1","notebookId":"nb",)";
  const std::string body = R"("scopeRef":["s1","sv1"],"members":[],"parameters":[],)";
  const std::string written =
      R"(={"id":"gv1","constructionId":"g1","notebookId":"nb","parentVersionId":null,"title":"T",)"
      R"("scopeRef":{"scopeId":"s1","versionId":"sv1"},"members":[],"parameters":[],)";
  // Repeated keys are tried on the text and content roads alone, because an nlohmann object holds
  // one entry per key. A repeated record field is refused, while in currentValues the last entry
  // wins, so "p" ends as null. "Title" is an unknown key and is skipped, hence the missing title.
  core::test_support::run_wire_cases<Construction>({
      {kEveryRoad, "{" + head + R"("title":"T","kind":"free",)" + body + R"("currentValues":{},"createdAt":"t"})",
       written + R"("currentValues":{},"createdAt":"t","branchOf":null})"},
      {kEveryRoad, "{" + head + R"("title":"T",)" + body + R"("currentValues":{"p1":null},"createdAt":"t","branchOf":null})",
       written + R"("currentValues":{"p1":null},"createdAt":"t","branchOf":null})"},
      {kEveryRoad, "{" + head + R"("title":"T",)" + body + R"("currentValues":null,"createdAt":"t"})",
       "invalid type: null, expected a map"},
      {kEveryRoad, "{" + head + R"("title":"T",)" + body + R"("currentValues":[],"createdAt":"t"})",
       "invalid type: sequence, expected a map"},
      {kEveryRoad, "{" + head + R"("Title":"T",)" + body + R"("currentValues":{},"createdAt":"t"})",
       "missing field `title`"},
      {kEveryRoad, "{" + head + R"("parentVersionId":7})", "invalid type: integer `7`, expected a string"},
      {kEveryRoad, "{" + head + R"("title":"T","scopeRef":null})", "invalid type: null, expected struct ScopeRef"},
      {kEveryRoad, "{" + head + R"("title":"T","scopeRef":["s1","sv1"],"members":{},"parameters":[]})",
       "invalid type: map, expected a sequence"},
      {kEveryRoad, "{" + head + R"("title":"T","scopeRef":["s1","sv1"],"members":[],"parameters":[["p1","a"]]})",
       "invalid length 2, expected struct Parameter with 3 elements"},
      {kEveryRoad, "{" + head + R"("title":"T","scopeRef":["s1","sv1"],"members":[],"parameters":[{"id":"p","name":"a"}]})",
       "missing field `domain`"},
      {kTextRoad | kContentRoad, "{" + head + R"("branchOf":null,"branchOf":null})", "duplicate field `branchOf`"},
      {kTextRoad | kContentRoad, "{" + head + R"("title":"T",)" + body +
                                     R"("currentValues":{"p":{"kind":"pi"},"p":null},"createdAt":"t"})",
       written + R"("currentValues":{"p":null},"createdAt":"t","branchOf":null})"},
      // The array form may stop before `branchOf`.
      {kEveryRoad, R"(["gv1","g1","nb",null,"T",["s1","sv1"],[],[],{},"t"])",
       written + R"("currentValues":{},"createdAt":"t","branchOf":null})"},
      {kEveryRoad, R"(["gv1","g1","nb",null,"T",["s1","sv1"],[],[],{},"t",["g0","gv0"]])",
       written + R"("currentValues":{},"createdAt":"t","branchOf":{"constructionId":"g0","versionId":"gv0"}})"},
      {kEveryRoad, R"(["gv1","g1","nb",null,"T",["s1","sv1"],[],[],{}])",
       "invalid length 9, expected struct Construction with 11 elements"},
      {kEveryRoad, R"(["gv1","g1","nb",null,"T",["s1","sv1"],[],[],{},"t",["g0"]])",
       "invalid length 1, expected struct ConstructionRef with 2 elements"},
  });
  // Four elements read with secondObjectRef null; three are refused, and the message names the
  // full count of 5.
  core::test_support::run_wire_cases<Measurement>({
      {kEveryRoad, R"([["g1","gv1"],["i1","iv1"],"angle","p1"])",
       R"(={"constructionRef":{"constructionId":"g1","versionId":"gv1"},"objectRef":{"itemId":"i1","versionId":"iv1"},)"
       R"("selector":"angle","parameterId":"p1","secondObjectRef":null})"},
      {kEveryRoad, R"({"constructionRef":["g1","gv1"],"objectRef":["i1","iv1"],"selector":"a","note":1})",
       "missing field `parameterId`"},
      {kEveryRoad, R"({"constructionRef":["g1","gv1"],"objectRef":["i1","iv1"],"selector":3})",
       "invalid type: integer `3`, expected a string"},
      {kEveryRoad, R"([["g1","gv1"],["i1","iv1"],"angle"])", "invalid length 3, expected struct Measurement with 5 elements"},
  });
  // Positions count from 0: the eleven fields of a construction end at 10, so 11 means unknown.
  // For a measurement these are 4 and 5, and a capital S is enough to make the key unknown.
  EXPECT_EQ(wire_read_construction_field("branchOf"), 10u);
  EXPECT_EQ(wire_read_construction_field("kind"), 11u);
  EXPECT_EQ(wire_read_measurement_field("secondObjectRef"), 4u);
  EXPECT_EQ(wire_read_measurement_field("SecondObjectRef"), 5u);
}

TEST(GeometryJson, Sweeps) {
  using core::test_support::sweep_json_record;
  // Both optional members are set and the lists and the map filled, so the sweep starts from a
  // value with nothing null or empty among the construction's own members.
  Construction construction = first_version();
  construction.parent_version_id = "gv0";
  construction.members = {ItemRef{"i1", "iv1"}};
  construction.parameters = {ConstructionParameter{"p1", "a", zero_to_ten()}};
  construction.current_values = {{"p1", number("3")}};
  construction.branch_of = ConstructionRef{"g0", "gv9"};
  sweep_json_record<Construction>(wire_write_construction_value(construction));
  sweep_json_record<ConstructionParameter>(wire_write_construction_parameter_value(construction.parameters[0]));
  sweep_json_record<Measurement>(wire_write_measurement_value(
      Measurement{ConstructionRef{"g1", "gv1"}, ItemRef{"i1", "iv1"}, "distance", "p1", ItemRef{"i2", "iv2"}}));
}

// Each stored line must be written back byte for byte, so a change of key order, of a key's name
// or of how an absent member is written fails here even when the line still reads.
TEST(GeometryJson, StoredVersionsStillRead) {
  for (const auto& line : core::test_support::fixture_lines("stored/construction.jsonl")) {
    SCOPED_TRACE(line);
    auto read = wire_read_construction_json(line);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(wire_write_construction_json(*read).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::app::geometry_json_test
