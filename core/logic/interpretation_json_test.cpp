/*
 * Pins down the JSON form of an interpretation from both sides: the exact text each writer gives,
 * the value or error message each reader gives, and the position of a key. One sample model serves
 * the writer and round-trip checks, while the reading cases run as a table over several input
 * roads.
 */
#include "core/logic/interpretation_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::interpretation_json_test {
namespace {

// Two objects a and b, a constant c denoting b, P true of both, f swapping them.
Interpretation sample_interpretation() {
  Interpretation model;
  model.domain = {"a", "b"};
  // The keys are given out of order, so the expected "a0" before "c" shows that the map sorts
  // them.
  model.constants = {{"c", 1}, {"a0", 0}};
  model.variables = {};
  // Three edge shapes: "E" is listed but holds of nothing, and "R0" holds of the one empty tuple,
  // the form of a true predicate without arguments. They must stay apart as [] and [[]].
  model.predicates = {{"P", {{0}, {1}}}, {"E", {}}, {"R0", {{}}}};
  model.functions = {{"f", {1, 0}}};
  return model;
}

TEST(InterpretationJson, InterpretationKeyOrderAndRoundTrip) {
  // Text: declared order, "functions" last; maps by key in both writers.
  test_support::expect_both_writers(
      sample_interpretation(),
      R"({"domain":["a","b"],"constants":{"a0":0,"c":1},"variables":{},)"
      R"("predicates":{"E":[],"P":[[0],[1]],"R0":[[]]},"functions":{"f":[1,0]}})",
      R"({"constants":{"a0":0,"c":1},"domain":["a","b"],"functions":{"f":[1,0]},)"
      R"("predicates":{"E":[],"P":[[0],[1]],"R0":[[]]},"variables":{}})");
  // Empty members are written out, not dropped, because the reader requires all five keys.
  EXPECT_EQ(print_json_value(wire_write_interpretation_value(Interpretation{})),
            R"({"constants":{},"domain":[],"functions":{},"predicates":{},"variables":{}})");
  EXPECT_EQ(wire_read_interpretation_value(wire_write_interpretation_value(sample_interpretation())).value(),
            sample_interpretation());
  test_support::sweep_json_record<Interpretation>(wire_write_interpretation_value(sample_interpretation()));
}

TEST(InterpretationJson, ReadingInterpretations) {
  using test_support::kContentRoad;
  using test_support::kEveryRoad;
  using test_support::kTextRoad;
  constexpr std::string_view kKeys =
      "expected one of `domain`, `constants`, `variables`, `predicates`, `functions`";
  // An expectation starting with "=" is the text of the model that was read; the others are error
  // messages. The first case lists the keys backwards and expects them in declared order, and the
  // second gives the members by position in an array. The duplicate key runs on two roads only,
  // since a parsed JSON object holds a key once and the repeat is gone by then.
  test_support::run_wire_cases<Interpretation>({
      {kEveryRoad,
       R"({"functions":{"f":[0]},"predicates":{"P":[[0]]},"variables":{"x":0},"constants":{"c":0},"domain":["a"]})",
       R"(={"domain":["a"],"constants":{"c":0},"variables":{"x":0},"predicates":{"P":[[0]]},"functions":{"f":[0]}})"},
      {kEveryRoad, R"([["a"],{},{},{"P":[]},{}])",
       R"(={"domain":["a"],"constants":{},"variables":{},"predicates":{"P":[]},"functions":{}})"},
      // Any key besides the five is refused, before its value is looked at.
      {kEveryRoad,
       R"({"domain":[],"constants":{},"labels":{"kind":1},"variables":{},"predicates":{},"functions":{}})",
       "unknown field `labels`, " + std::string(kKeys)},
      {kEveryRoad, R"({"domain":[],"constants":{},"variables":{},"predicates":{}})", "missing field `functions`"},
      {kEveryRoad, R"({"domain":[],"constants":{},"variables":{},"predicates":{},"functions":null})",
       "invalid type: null, expected a map"},
      // Object indexes are non-negative JSON integers only.
      {kEveryRoad, R"({"domain":["a"],"constants":{"c":-1},"variables":{},"predicates":{},"functions":{}})",
       "invalid value: integer `-1`, expected u64"},
      {kEveryRoad, R"({"domain":["a"],"constants":{},"variables":{"x":1.0},"predicates":{},"functions":{}})",
       "invalid type: floating point `1.0`, expected u64"},
      {kEveryRoad, R"({"domain":["a"],"constants":{},"variables":{},"predicates":{"P":[0]},"functions":{}})",
       "invalid type: integer `0`, expected a sequence"},
      {kEveryRoad, R"({"domain":["a"],"constants":{},"variables":{},"predicates":{},"functions":{"f":["a"]}})",
       R"(invalid type: string "a", expected u64)"},
      {kTextRoad | kContentRoad,
       R"({"domain":[],"domain":[],"constants":{},"variables":{},"predicates":{},"functions":{}})",
       "duplicate field `domain`"},
      {kEveryRoad, R"("model")", R"(invalid type: string "model", expected struct Interpretation)"},
      {kEveryRoad, R"([[],{},{},{}])", "invalid length 4, expected struct Interpretation with 5 elements"},
  });
}

TEST(InterpretationJson, InterpretationFieldMatcher) {
  EXPECT_EQ(wire_read_interpretation_field("domain").value(), 0u);
  EXPECT_EQ(wire_read_interpretation_field("functions").value(), 4u);
  // Matching is case-sensitive: a capital "F" already makes the key unknown.
  EXPECT_EQ(wire_read_interpretation_field("Functions").error().message,
            "unknown field `Functions`, expected one of `domain`, `constants`, `variables`, `predicates`, "
            "`functions`");
}

}  // namespace
}  // namespace kelvra::core::interpretation_json_test
