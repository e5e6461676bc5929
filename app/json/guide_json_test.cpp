/*
 * Checks how plans, resolved guides, steps, cases, cards, operations and anchors are read from and
 * written to JSON. Two sample builders feed the writer tests, which compare whole strings, and the
 * sweeps, which start from written values. The read tests run tables of inputs over the text,
 * content and value roads, and a row expects either the record written back or an exact error
 * message. Moving a field in its declaration breaks expected strings, key numbers and stored lines
 * alike.
 */
#include "app/json/guide_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/fixture.h"
#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::app::guide_json_test {
namespace {

using core::test_support::kContentRoad;
using core::test_support::kEveryRoad;
using core::test_support::kTextRoad;
using core::test_support::kValueRoad;

Operation sample_operation() {
  return Operation{"vertex-form", 2, {"current", "c1"}, nlohmann::json{{"lens", "forms"}}};
}

// The card's text is an empty optional and its evidence a JSON null; both are written as null. The
// expected strings below spell this step out in full, so a change here has to be carried into
// them.
GuideStep sample_step() {
  return GuideStep{"s1",
                   "Complete the square",
                   "Move the constant.",
                   sample_operation(),
                   "forms",
                   {MathCard{"Vertex form", "(x-1)^2+2", std::nullopt, "checked", {"expand"}, nullptr}},
                   "ready",
                   std::nullopt};
}

// Each record is compared twice because the two writers order keys differently: the text writer
// follows the declared order, while a value printed from nlohmann::json has its keys sorted at
// each level. Whole strings are compared, so a lost, extra or moved key shows up.
TEST(GuideJson, BothWritersKeepEveryKey) {
  // A card without LaTeX and text keeps both keys as null; a step without
  // cards writes an empty array.
  GuideStep step = sample_step();
  step.cards = {MathCard{"Note", std::nullopt, std::nullopt, "info", {}, nlohmann::json::object()}};
  core::test_support::expect_both_writers(
      step,
      R"({"id":"s1","title":"Complete the square","explanation":"Move the constant.",)"
      R"("operation":{"ruleId":"vertex-form","ruleVersion":2,"caseIds":["current","c1"],"arguments":{"lens":"forms"}},)"
      R"("lens":"forms","cards":[{"label":"Note","latex":null,"text":null,"status":"info","prerequisites":[],)"
      R"("evidence":{}}],"status":"ready","diagnostic":null})",
      R"({"cards":[{"evidence":{},"label":"Note","latex":null,"prerequisites":[],"status":"info","text":null}],)"
      R"("diagnostic":null,"explanation":"Move the constant.","id":"s1","lens":"forms",)"
      R"("operation":{"arguments":{"lens":"forms"},"caseIds":["current","c1"],"ruleId":"vertex-form","ruleVersion":2},)"
      R"("status":"ready","title":"Complete the square"})");
  step.cards.clear();
  step.diagnostic = new_app_error("guide_rule_failed", "The rule does not apply.");
  EXPECT_EQ(wire_write_guide_step_json(step).value(),
            R"({"id":"s1","title":"Complete the square","explanation":"Move the constant.",)"
            R"("operation":{"ruleId":"vertex-form","ruleVersion":2,"caseIds":["current","c1"],"arguments":{"lens":"forms"}},)"
            R"("lens":"forms","cards":[],"status":"ready",)"
            R"("diagnostic":{"code":"guide_rule_failed","message":"The rule does not apply."}})");

  // The stored guide: profile first, definitions last, versions over the
  // whole unsigned 32-bit range.
  const ResolvedGuide guide{ProfileId{"scalar-algebra-v1", 4294967295u},
                            4294967295u,
                            "Vertex",
                            "partial",
                            {GuideCase{"c1", "a = 2", nlohmann::json{{"revision", 3}}, std::nullopt}},
                            {sample_step()},
                            nlohmann::json::object()};
  // Both versions hold 2^32 - 1, the largest unsigned 32-bit number, and must come out in plain
  // digits; a signed 32-bit step on the way would print -1.
  core::test_support::expect_both_writers(
      guide,
      R"({"profile":{"id":"scalar-algebra-v1","version":4294967295},"checkerVersion":4294967295,"title":"Vertex",)"
      R"("status":"partial","cases":[{"id":"c1","label":"a = 2","snapshot":{"revision":3},"diagnostic":null}],)"
      R"("steps":[{"id":"s1","title":"Complete the square","explanation":"Move the constant.",)"
      R"("operation":{"ruleId":"vertex-form","ruleVersion":2,"caseIds":["current","c1"],"arguments":{"lens":"forms"}},)"
      R"("lens":"forms","cards":[{"label":"Vertex form","latex":"(x-1)^2+2","text":null,"status":"checked",)"
      R"("prerequisites":["expand"],"evidence":null}],"status":"ready","diagnostic":null}],"definitions":{}})",
      R"({"cases":[{"diagnostic":null,"id":"c1","label":"a = 2","snapshot":{"revision":3}}],"checkerVersion":4294967295,)"
      R"("definitions":{},"profile":{"id":"scalar-algebra-v1","version":4294967295},"status":"partial",)"
      R"("steps":[{"cards":[{"evidence":null,"label":"Vertex form","latex":"(x-1)^2+2","prerequisites":["expand"],)"
      R"("status":"checked","text":null}],"diagnostic":null,"explanation":"Move the constant.","id":"s1",)"
      R"("lens":"forms","operation":{"arguments":{"lens":"forms"},"caseIds":["current","c1"],"ruleId":"vertex-form",)"
      R"("ruleVersion":2},"status":"ready","title":"Complete the square"}],"title":"Vertex"})");

  const GuideAnchor anchor{ProfileId{"polynomial-guide-v1", 1}, "mr1", InputOrigin{input_origin::Typed{}}, "sr1",
                           nullptr};
  core::test_support::expect_both_writers(
      anchor,
      R"({"profile":{"id":"polynomial-guide-v1","version":1},"mathRevisionId":"mr1","sourceOrigin":{"kind":"typed"},)"
      R"("sourceRevisionId":"sr1","snapshot":null})",
      R"({"mathRevisionId":"mr1","profile":{"id":"polynomial-guide-v1","version":1},"snapshot":null,)"
      R"("sourceOrigin":{"kind":"typed"},"sourceRevisionId":"sr1"})");
  // An unset origin keeps its key as null, and an empty array given as the snapshot stays an
  // array.
  EXPECT_EQ(core::print_json_value(wire_write_guide_anchor_value(GuideAnchor{anchor.profile, "mr1", std::nullopt,
                                                                              "sr1", nlohmann::json::array()})),
            R"({"mathRevisionId":"mr1","profile":{"id":"polynomial-guide-v1","version":1},"snapshot":[],)"
            R"("sourceOrigin":null,"sourceRevisionId":"sr1"})");
}

// Plan, profile, case and step proposal each refuse a key they do not list. A bad member is
// reported when it is read, so a lone version of -1 names the integer and not the missing profile.
TEST(GuideJson, PlanReadingRefusesWhatItDoesNotKnow) {
  // Members that several object rows share, with no opening brace and a trailing comma, so a row
  // adds the brace before and more members after.
  const std::string plan_head = R"("version":1,"profile":{"id":"p","version":1},"title":"T",)";
  // A row gives the roads to run, the input and the outcome. An outcome that starts with = is the
  // text written back, so array forms return as objects in declared order; otherwise it is the
  // error message. The numbers sit at the edges of u32: 4294967295 reads, 4294967296 and -1 do
  // not, and 1.0 is refused though it is whole. The repeated version skips the value road, because
  // an nlohmann::json object holds a key only once.
  core::test_support::run_wire_cases<GuidePlan>({
      // Free values keep any key; array and object forms mix at every level.
      {kEveryRoad,
       R"({"steps":[["s1","Step","Why",{"ruleId":"r","ruleVersion":4294967295,"caseIds":[],"arguments":{"extra":1}}]],)"
       R"("cases":[{"id":"c1","values":null},["c2",[1]]],"title":"T","profile":["p",1],"version":2})",
       R"(={"version":2,"profile":{"id":"p","version":1},"title":"T","cases":[{"id":"c1","values":null},)"
       R"({"id":"c2","values":[1]}],"steps":[{"id":"s1","title":"Step","explanation":"Why",)"
       R"("operation":{"ruleId":"r","ruleVersion":4294967295,"caseIds":[],"arguments":{"extra":1}}}]})"},
      {kEveryRoad, R"([1,["p",1],"T",[],[]])",
       R"(={"version":1,"profile":{"id":"p","version":1},"title":"T","cases":[],"steps":[]})"},
      {kEveryRoad, "{" + plan_head + R"("cases":[],"steps":[],"note":1})",
       "unknown field `note`, expected one of `version`, `profile`, `title`, `cases`, `steps`"},
      {kEveryRoad, R"({"version":1,"profile":{"id":"p","version":1,"label":"x"},"title":"T","cases":[],"steps":[]})",
       "unknown field `label`, expected `id` or `version`"},
      {kEveryRoad, "{" + plan_head + R"("cases":[{"id":"c","values":{},"x":0}],"steps":[]})",
       "unknown field `x`, expected `id` or `values`"},
      {kEveryRoad, "{" + plan_head + R"("cases":[],"steps":[{"id":"s","title":"t","explanation":"e","lens":"x"}]})",
       "unknown field `lens`, expected one of `id`, `title`, `explanation`, `operation`"},
      {kEveryRoad, R"({"version":1,"profile":{"id":"p","version":1},"steps":[]})", "missing field `title`"},
      {kEveryRoad, R"([1,["p",1],"T",[],[["s1","Step","Why"]]])",
       "invalid length 3, expected struct StepProposal with 4 elements"},
      {kEveryRoad, R"([1,["p",1],"T",[]])", "invalid length 4, expected struct GuidePlan with 5 elements"},
      {kEveryRoad, R"("plan")", R"(invalid type: string "plan", expected struct GuidePlan)"},
      {kEveryRoad, R"({"version":-1})", "invalid value: integer `-1`, expected u32"},
      {kEveryRoad, R"({"version":4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {kEveryRoad, R"({"version":1.0})", "invalid type: floating point `1.0`, expected u32"},
      {kTextRoad | kContentRoad, R"({"version":1,"version":1})", "duplicate field `version`"},
  });
  // Counted from one, the plan's closing bracket is column 21, the blank 22 and the x 23. The plan
  // itself is complete, so what follows a whole value is refused, not ignored.
  EXPECT_EQ(wire_read_guide_plan_json(R"([1,["p",1],"T",[],[]] x)").error().message,
            "trailing characters at line 1 column 23");
}

// An absent key means different things by member: an optional such as latex, text or sourceOrigin
// then reads as unset and is written as null, but free JSON such as arguments, evidence or
// snapshot must be given, even if only as null.
TEST(GuideJson, OperationAndStoredRecordRules) {
  // Null is accepted for arguments, which takes free JSON, but not for caseIds, which must be a
  // list. An empty object is reported by its first declared key, ruleId.
  core::test_support::run_wire_cases<Operation>({
      {kEveryRoad, R"({"ruleId":"r","ruleVersion":0,"caseIds":[],"arguments":null})",
       R"(={"ruleId":"r","ruleVersion":0,"caseIds":[],"arguments":null})"},
      {kEveryRoad, R"({"ruleId":"r","ruleVersion":0,"caseIds":[]})", "missing field `arguments`"},
      {kEveryRoad, "{}", "missing field `ruleId`"},
      {kEveryRoad, R"({"ruleId":"r","ruleVersion":0,"caseIds":null,"arguments":{}})",
       "invalid type: null, expected a sequence"},
      {kEveryRoad, R"({"ruleId":"r","ruleVersion":0,"caseIds":[1],"arguments":{}})",
       "invalid type: integer `1`, expected a string"},
      // The unknown key is met before the bad rule id is looked at.
      {kTextRoad | kContentRoad, R"({"comment":"x","ruleId":3})",
       "unknown field `comment`, expected one of `ruleId`, `ruleVersion`, `caseIds`, `arguments`"},
  });
  // Lacks the closing brace and is already in declared order, so the first row can add it to both
  // the input and the expected text.
  const std::string guide_tail = R"("title":"T","status":"ready","cases":[],"steps":[],"definitions":{})";
  // A stored guide drops an unknown key where a plan would refuse it: notes goes in and does not
  // come out. An error in a nested record reaches the top unchanged and without a path, so the
  // step and card rows expect the innermost message alone.
  core::test_support::run_wire_cases<ResolvedGuide>({
      {kEveryRoad, R"({"profile":["p",1],"checkerVersion":1,"notes":[1],)" + guide_tail + "}",
       R"(={"profile":{"id":"p","version":1},"checkerVersion":1,)" + guide_tail + "}"},
      {kEveryRoad, R"({"profile":["p",1],"checkerVersion":1.0,)" + guide_tail + "}",
       "invalid type: floating point `1.0`, expected u32"},
      {kEveryRoad, R"({"profile":null,"checkerVersion":1,)" + guide_tail + "}",
       "invalid type: null, expected struct ProfileId"},
      {kEveryRoad, "null", "invalid type: null, expected struct ResolvedGuide"},
      {kEveryRoad, "{}", "missing field `profile`"},
      // A card deep inside fails the whole guide.
      {kEveryRoad,
       R"({"profile":["p",1],"checkerVersion":1,"title":"T","status":"ready","cases":[],"definitions":null,)"
       R"("steps":[{"id":"s","title":"t","explanation":"e","operation":["r",1,[],{}],"lens":"forms",)"
       R"("cards":[["a",null,null,"ok",[],1],{"status":"ok","prerequisites":[],"evidence":1}],"status":"ready"}]})",
       "missing field `label`"},
      {kEveryRoad,
       R"({"profile":["p",1],"checkerVersion":1,"title":"T","status":"ready","cases":[],"definitions":null,)"
       R"("steps":[{"id":"s","title":"t","explanation":"e","operation":null,"lens":"forms","cards":[],"status":"r"}]})",
       "invalid type: null, expected struct Operation"},
  });
  core::test_support::run_wire_cases<MathCard>({
      {kEveryRoad, R"({"label":"a","status":"ok","prerequisites":[],"evidence":null,"latex":null})",
       R"(={"label":"a","latex":null,"text":null,"status":"ok","prerequisites":[],"evidence":null})"},
      {kEveryRoad, R"({"label":"a","latex":1,"status":"ok","prerequisites":[],"evidence":null})",
       "invalid type: integer `1`, expected a string"},
      {kEveryRoad, R"({"label":"a","status":"ok","prerequisites":[]})", "missing field `evidence`"},
  });
  // The skipped note leaves no trace, and the absent origin returns as null in its declared place.
  // A given origin needs its tagged form: the bare string is refused although typed is a known
  // tag.
  core::test_support::run_wire_cases<GuideAnchor>({
      {kEveryRoad,
       R"({"profile":{"id":"p","version":1},"mathRevisionId":"m","sourceRevisionId":"s","snapshot":null,"note":1})",
       R"(={"profile":{"id":"p","version":1},"mathRevisionId":"m","sourceOrigin":null,"sourceRevisionId":"s",)"
       R"("snapshot":null})"},
      {kEveryRoad, R"({"profile":{"id":"p","version":1},"mathRevisionId":"m","sourceOrigin":"typed",)"
                   R"("sourceRevisionId":"s","snapshot":null})",
       R"(invalid type: string "typed", expected internally tagged enum InputOrigin)"},
      {kEveryRoad, R"({"profile":{"id":"p","version":1},"mathRevisionId":"m","sourceRevisionId":"s"})",
       "missing field `snapshot`"},
  });
  // The keys arrive in reverse and are written back in declared order. With both id and label
  // missing, the error names id, which is declared first.
  core::test_support::run_wire_cases<GuideCase>({
      {kEveryRoad, R"({"diagnostic":null,"snapshot":1,"label":"L","id":"c"})",
       R"(={"id":"c","label":"L","snapshot":1,"diagnostic":null})"},
      {kEveryRoad, R"({"snapshot":1})", "missing field `id`"},
  });
}

// A matcher turns a key into its zero-based place in the declared order and compares case exactly.
// Matchers of records that refuse unknown keys return a result that can fail; those of records
// that skip them return a plain number, one past the last place when the key is unknown.
TEST(GuideJson, KeyMatchers) {
  EXPECT_EQ(wire_read_guide_plan_field("steps").value(), 4u);
  EXPECT_EQ(wire_read_guide_plan_field("Steps").error().message,
            "unknown field `Steps`, expected one of `version`, `profile`, `title`, `cases`, `steps`");
  EXPECT_EQ(wire_read_step_proposal_field("operation").value(), 3u);
  EXPECT_FALSE(wire_read_step_proposal_field("lens"));
  EXPECT_EQ(wire_read_operation_field("caseIds").value(), 2u);
  EXPECT_FALSE(wire_read_operation_field("caseids"));
  // A step has eight keys, numbered 0 to 7, so an unknown one gives 8; a resolved guide has seven,
  // so its pair is 6 and 7. Adding a field moves the unknown number too.
  EXPECT_EQ(wire_read_guide_step_field("diagnostic"), 7u);
  EXPECT_EQ(wire_read_guide_step_field("extra"), 8u);
  EXPECT_EQ(wire_read_resolved_guide_field("definitions"), 6u);
  EXPECT_EQ(wire_read_resolved_guide_field("profiles"), 7u);
}

// Where a list of names follows the sample, it holds the record's own members of free JSON. A step
// has no such list, since its free JSON lies one level down, in the operation and the cards.
TEST(GuideJson, Sweeps) {
  using core::test_support::sweep_json_record;
  GuideStep step = sample_step();
  step.diagnostic = new_app_error("guide_rule_failed", "The rule does not apply.");
  step.operation.arguments = nlohmann::json{{"a", 1}};
  sweep_json_record<ProfileId>(wire_write_profile_id_value(ProfileId{"p", 1}));
  sweep_json_record<Operation>(wire_write_operation_value(sample_operation()), {"arguments"});
  sweep_json_record<MathCard>(
      wire_write_math_card_value(MathCard{"a", "x", "t", "ok", {"b"}, nlohmann::json{{"k", 1}}}), {"evidence"});
  sweep_json_record<GuideStep>(wire_write_guide_step_value(step));
  sweep_json_record<GuideCase>(
      wire_write_guide_case_value(GuideCase{"c", "L", nlohmann::json{{"k", 1}}, step.diagnostic}), {"snapshot"});
  sweep_json_record<GuideAnchor>(
      wire_write_guide_anchor_value(GuideAnchor{ProfileId{"p", 1}, "m", InputOrigin{input_origin::Typed{}}, "s",
                                                nlohmann::json{{"k", 1}}}),
      {"snapshot"});
  sweep_json_record<ResolvedGuide>(
      core::write_json_value(ResolvedGuide{ProfileId{"p", 1}, 1, "T", "ready", {}, {step}, nlohmann::json{{"k", 1}}}),
      {"definitions"});
  sweep_json_record<CaseProposal>(core::write_json_value(CaseProposal{"c", nlohmann::json{{"a", 1}}}), {"values"});
  sweep_json_record<StepProposal>(core::write_json_value(StepProposal{"s", "t", "e", sample_operation()}));
  sweep_json_record<GuidePlan>(core::write_json_value(
      GuidePlan{1, ProfileId{"p", 1}, "T", {CaseProposal{"c", nullptr}}, {StepProposal{"s", "t", "e", {}}}}));
}

// Reads each stored line and expects the same bytes when it is written again. That holds only for
// lines in declared key order without extra spaces, and it catches a renamed, moved or dropped key
// that would alter stored records.
TEST(GuideJson, StoredGuidesStillRead) {
  for (const auto& line : core::test_support::fixture_lines("stored/guide_plan.jsonl")) {
    SCOPED_TRACE(line);
    // A plan's text opens with version and a resolved guide's with profile, so the first key picks
    // the reader.
    if (line.starts_with(R"({"version")")) {
      auto plan = wire_read_guide_plan_json(line);
      // Ends the test before a failed result is dereferenced below.
      ASSERT_TRUE(plan) << plan.error().message;
      EXPECT_EQ(core::write_json_text(*plan).value(), line);
      continue;
    }
    auto guide = wire_read_resolved_guide_json(line);
    ASSERT_TRUE(guide) << guide.error().message;
    EXPECT_EQ(wire_write_resolved_guide_json(*guide).value(), line);
  }
}

}  // namespace
}  // namespace kelvra::app::guide_json_test
