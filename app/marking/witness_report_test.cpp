/*
 * Checks how a witness becomes a report, first through the plain reader on handwritten JSON, then
 * through the builder on a working document. The reader tests pass null or a small object as the
 * check results, so what they see comes from the merging rules alone. The builder tests accept two
 * real equations and run the task to its end, showing when the items are evaluated and which
 * source wins when both the notebook and the witness speak.
 */
#include "app/marking/witness_report.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/working_document.h"

namespace kelvra::app::witness_report_test {
namespace {

using nlohmann::json;

// A whole number in the wire form of a rational, both parts as text: rational(3) is numerator "3"
// over denominator "1".
json rational(int numerator) { return json{{"denominator", "1"}, {"numerator", std::to_string(numerator)}}; }

// Both checks are null, so each side has to be filled from the witness. The two sides differ on
// purpose: the premise has a residual and no "defined", the conclusion has a null residual and
// says "defined": false.
TEST(WitnessReport, ReadsEveryMemberOfAWitnessThatBringsItsOwnSides) {
  const json witness{
      {"targetSymbolId", "s:x"},
      {"value", rational(3)},
      {"premiseSides",
       {{"left", "7"},
        {"right", "5"},
        {"holds", false},
        {"relations", json::array({{{"operator", "eq"}, {"left", "7"}, {"right", "5"}, {"holds", false}}})},
        {"joiner", "and"},
        {"notation", "7 = 5"}}},
      {"premiseResidual", "2"},
      {"conclusionSides", {{"left", "6"}, {"right", "6"}, {"defined", false}}},
      {"conclusionResidual", nullptr},
      {"values", json::array({{{"symbolId", "s:x"}, {"value", 3}}, {{"symbolId", "y"}, {"value", 4}}})},
      {"notation", "x = 3"},
      {"solves", "premise"},
      {"outside", "x > 0"},
      {"near", true},
  };
  const WitnessReport report = read_witness_report(witness, nullptr, nullptr);

  EXPECT_EQ(report.symbol, "x");
  EXPECT_EQ(report.value, rational(3));
  EXPECT_EQ(*report.above.left, "7");
  EXPECT_EQ(*report.above.right, "5");
  EXPECT_EQ(*report.above.residual, "2");
  // The premise sides come with the residual "2", which is enough to count them as defined.
  EXPECT_FALSE(report.above.undefined);
  EXPECT_EQ(report.above.holds, false);
  ASSERT_EQ(report.above.relations.size(), 1u);
  EXPECT_EQ(report.above.relations[0].relation, "eq");
  EXPECT_EQ(report.above.joiner, "and");
  EXPECT_EQ(report.above.notation, "7 = 5");
  // "defined": false says so outright.
  EXPECT_TRUE(report.here.undefined);
  // The conclusion sides have no "holds", and that stays absent instead of turning into false.
  EXPECT_EQ(report.here.holds, std::nullopt);
  // The ids "s:x" and "y" show that the prefix is optional. The values are kept as the JSON they
  // came as, here plain numbers.
  EXPECT_EQ(report.values, (std::vector<WitnessValue>{{"x", json(3)}, {"y", json(4)}}));
  EXPECT_EQ(report.notation, "x = 3");
  EXPECT_EQ(report.solves, "above");
  EXPECT_EQ(report.outside, "x > 0");
  EXPECT_TRUE(report.near);
  // The reader sets neither of these two fields, whatever the witness holds.
  EXPECT_EQ(report.derived, std::nullopt);
  EXPECT_EQ(report.derivative, std::nullopt);
}

TEST(WitnessReport, ChecksComeBeforeTheWitnessSidesWhenTheySaySomething) {
  const json witness{{"conclusionSides", {{"left", "6"}, {"right", "4"}}}, {"conclusionResidual", "2"}};
  // In a check, the number 0 and the empty text say nothing, so the right side falls back to the
  // witness's "4" and the residual to its "2".
  const json check{{"left", "6"}, {"right", 0}, {"residual", ""}};
  const WitnessReport report = read_witness_report(witness, nullptr, check);
  EXPECT_EQ(*report.here.left, "6");
  EXPECT_EQ(*report.here.right, "4");
  EXPECT_EQ(*report.here.residual, "2");
  // Nothing anywhere: null.
  EXPECT_TRUE(report.above.left->is_null());
  EXPECT_TRUE(report.above.residual->is_null());
}

TEST(WitnessReport, SmallMembersReadOnlyInTheirOwnShapes) {
  struct SymbolCase {
    json id;
    std::string symbol;
  };
  // Only the leading "s:" is taken off, so "s:a:b" keeps its second colon. An id that is no text
  // gives an empty name.
  for (const SymbolCase& c : {SymbolCase{"s:x", "x"}, SymbolCase{"x", "x"}, SymbolCase{"s:", ""},
                              SymbolCase{"s:a:b", "a:b"}, SymbolCase{7, ""}, SymbolCase{nullptr, ""}}) {
    EXPECT_EQ(read_witness_report({{"targetSymbolId", c.id}}, nullptr, nullptr).symbol, c.symbol) << c.id;
  }

  struct SolvesCase {
    json solves;
    std::optional<std::string> side;
  };
  // Any word but the two known ones, and any value that is no text, leaves the side absent.
  for (const SolvesCase& c : {SolvesCase{"premise", "above"}, SolvesCase{"conclusion", "here"},
                              SolvesCase{"both", std::nullopt}, SolvesCase{true, std::nullopt}}) {
    EXPECT_EQ(read_witness_report({{"solves", c.solves}}, nullptr, nullptr).solves, c.side) << c.solves;
  }

  // One value alone says no more than the witness's value.
  const json one_value{{"values", json::array({{{"symbolId", "s:x"}, {"value", 3}}})}};
  EXPECT_TRUE(read_witness_report(one_value, nullptr, nullptr).values.empty());
  // Two values would be enough for a list, but an object is not read as one.
  const json values_object{{"values", {{"s:x", 3}, {"s:y", 4}}}};
  EXPECT_TRUE(read_witness_report(values_object, nullptr, nullptr).values.empty());
  // An entry without an id keeps its value under an empty name.
  EXPECT_EQ(read_witness_value_entry({{"value", 1}}), (WitnessValue{"", json(1)}));

  // Each member has the wrong type: the text "true" is not taken for a boolean, and a number or an
  // array is not taken for text.
  const json wrong_types{{"near", "true"}, {"notation", 1}, {"outside", json::array()}};
  const WitnessReport loose = read_witness_report(wrong_types, nullptr, nullptr);
  EXPECT_FALSE(loose.near);
  EXPECT_EQ(loose.notation, std::nullopt);
  EXPECT_EQ(loose.outside, std::nullopt);

  // A witness that is no object gives an empty report.
  EXPECT_EQ(read_witness_report(nullptr, nullptr, nullptr), WitnessReport{});
}

// The notebook's point witness keys its values by symbol id; listed, the
// report reads every one of them.
TEST(WitnessReport, APointKeyedBySymbolIsListedForTheReport) {
  // The symbols are written y first, but nlohmann::json keeps object members sorted by key, so the
  // list is expected to start with "s:x".
  const json point{{"targetSymbolId", "s:x"},
                   {"value", rational(2)},
                   {"values", {{"s:y", rational(1)}, {"s:x", rational(2)}}},
                   {"system", true}};
  const json listed = witness_with_listed_values(point);
  EXPECT_EQ(listed.at("values"), json::array({{{"symbolId", "s:x"}, {"value", rational(2)}},
                                              {{"symbolId", "s:y"}, {"value", rational(1)}}}));
  // Listing changes "values" alone; other members of the witness pass through.
  EXPECT_EQ(listed.at("system"), true);
  EXPECT_EQ(read_witness_report(listed, nullptr, nullptr).values,
            (std::vector<WitnessValue>{{"x", rational(2)}, {"y", rational(1)}}));

  // A list, no values, or no object at all: handed back as it came.
  const json already{
      {"values", json::array({{{"symbolId", "s:x"}, {"value", 3}}, {{"symbolId", "s:y"}, {"value", 4}}})}};
  for (const json& witness : {already, json{{"targetSymbolId", "s:x"}}, json{{"values", 3}}, json(nullptr)}) {
    EXPECT_EQ(witness_with_listed_values(witness), witness) << witness;
  }
}

// Pins the rule for a side that has no check result. An explicit "defined" decides for its own
// side. Without one, the side is undefined when the witness has a premise sides object and that
// side has no residual.
TEST(WitnessReport, ASideWithoutDefinedIsUndefinedOnlyWhenThePremiseSidesCameWithoutResidual) {
  struct UndefinedCase {
    json witness;
    bool above;
    bool here;
  };
  // In the second row the residual "1" clears the premise, while the conclusion stays undefined
  // although it has no sides of its own: the premise sides object alone brings it under the rule.
  // In the last row "premiseSides" is text, so it counts as missing and neither side is undefined.
  const UndefinedCase cases[] = {
      // The witness's own sides and no residual: both sides undefined.
      {{{"premiseSides", json::object()}}, true, true},
      {{{"premiseSides", json::object()}, {"premiseResidual", "1"}}, false, true},
      {{{"premiseSides", {{"defined", true}}}}, false, true},
      // Without premise sides nothing is undefined unless it says so.
      {{{"conclusionSides", json::object()}}, false, false},
      {{{"conclusionSides", {{"defined", false}}}}, false, true},
      {{{"premiseSides", "no object"}}, false, false},
  };
  for (const UndefinedCase& c : cases) {
    const WitnessReport report = read_witness_report(c.witness, nullptr, nullptr);
    EXPECT_EQ(report.above.undefined, c.above) << c.witness;
    EXPECT_EQ(report.here.undefined, c.here) << c.witness;
  }
}

TEST(WitnessReport, AValueWithoutPremiseSidesIsEvaluatedOnBothItemsByTheNotebook) {
  testing::WorkingDocument working;
  const json premise = working.accept("2x + 1 = 5");
  const json conclusion = working.accept("2x = 6");
  ASSERT_TRUE(premise.is_object() && conclusion.is_object());

  // The value 3 solves the conclusion, 2x = 6, but not the premise, where 2x + 1 gives 7 against
  // 5. The residual "9" is planted so that the test can tell the notebook's residual from the
  // witness's.
  const json witness{{"targetSymbolId", "s:x"}, {"value", rational(3)}, {"conclusionResidual", "9"}};
  // The item references are temporaries that the task only refers to. They last until the end of
  // this full expression, so the task has to be run within it.
  const WitnessReport report = working.run(build_witness_report(
      working.context, testing::item_ref_of(premise), testing::item_ref_of(conclusion), witness));
  EXPECT_EQ(report.symbol, "x");
  EXPECT_FALSE(report.above.left->is_null());
  EXPECT_FALSE(report.above.right->is_null());
  // The sides are compared with each other, not with fixed JSON, so the test does not depend on
  // how the notebook writes 7 and 5.
  EXPECT_NE(report.above.left, report.above.right);
  EXPECT_TRUE(json_value_is_set(report.above.residual));
  EXPECT_EQ(report.here.left, report.here.right);
  // The notebook's residual, zero as it is, comes before the witness's own.
  EXPECT_EQ((*report.here.residual)["numerator"], "0") << *report.here.residual;
  // Values are read, not questions asked.
  EXPECT_EQ(working.context.questions, 0u);

  // A check that cannot run leaves that side to the witness.
  const json missing{{"itemId", "none"}, {"versionId", "none"}};
  // These ids name no item of the document, so the premise check fails. The conclusion is still
  // evaluated, since the two checks do not depend on each other.
  const json with_residual{{"value", rational(3)}, {"premiseResidual", "4"}};
  const WitnessReport partial = working.run(build_witness_report(
      working.context, testing::item_ref_of(missing), testing::item_ref_of(conclusion), with_residual));
  EXPECT_TRUE(partial.above.left->is_null());
  EXPECT_EQ(*partial.above.residual, "4");
  EXPECT_FALSE(partial.here.left->is_null());
}

// The items are real and could be evaluated, so sides left null show that the builder did not ask
// for them.
TEST(WitnessReport, NoValueOrTheWitnessSidesAskNothing) {
  testing::WorkingDocument working;
  const json premise = working.accept("2x + 1 = 5");
  const json conclusion = working.accept("2x = 6");
  ASSERT_TRUE(premise.is_object() && conclusion.is_object());

  // The first witness has a usable value, but its premise sides, though empty, rule out
  // evaluation. The others have no value that reads as an exact rational, the last having none at
  // all.
  const json witnesses[] = {
      {{"value", rational(3)}, {"premiseSides", json::object()}},
      {{"value", 0}},
      {{"value", false}},
      {{"value", nullptr}},
      {{"value", ""}},
      json::object(),
  };
  for (const json& witness : witnesses) {
    const WitnessReport report = working.run(build_witness_report(
        working.context, testing::item_ref_of(premise), testing::item_ref_of(conclusion), witness));
    // None of these witnesses brings a left side, so a left that is not null could only come from
    // an evaluation.
    EXPECT_TRUE(report.above.left->is_null()) << witness;
    EXPECT_TRUE(report.here.left->is_null()) << witness;
  }
}

}  // namespace
}  // namespace kelvra::app::witness_report_test
