/*
 * Pins the JSON form of proofs, from blocks and their lines to check verdicts. Small builders make
 * values that the writers turn into two exact texts, one in declared key order and one with sorted
 * keys, or that are written, read back and compared. The reading tests hand tables of JSON to a
 * shared runner: an expectation starting with `=` is the text the read value is written back as,
 * and any other is the exact failure message. The road flags name the ways of reading that a case
 * covers.
 */
#include "core/wire/proof_json.h"

#include <gtest/gtest.h>

#include "core/json/testing/read_cases.h"
#include "core/json/testing/record_sweep.h"

namespace kelvra::core::proof_json_test {
namespace {

using namespace logic;
using test_support::kContentRoad;
using test_support::kEveryRoad;
using test_support::kTextRoad;
using test_support::kValueRoad;
using test_support::run_wire_cases;

Formula atom(std::string id) { return formula::Predicate{std::move(id), {}}; }

// Fixes the rule version at 1 and leaves `arguments` at its default, which is written as `{}`. A
// formula of std::nullopt gives a line that writes `"formula":null`.
Line line(std::string id, std::optional<Formula> formula, std::string rule, std::vector<Citation> citations = {},
          std::vector<Subproof> subproofs = {}) {
  Line out;
  out.id = std::move(id);
  out.formula = std::move(formula);
  out.rule = std::move(rule);
  out.rule_version = 1;
  out.citations = std::move(citations);
  out.subproofs = std::move(subproofs);
  return out;
}

// P, and from the assumption Q again P: so Q → P, with a nested block.
Block sample_root() {
  // Built first because the root below takes a copy of it. Its line `s2` cites `s1`, a step
  // outside this block, so the sample has a citation that crosses a block boundary.
  Block inner{"b1",
              BlockKind::Assumption,
              atom("Q"),
              std::nullopt,
              {entry::Line{line("s2", atom("P"), "reiterate", {citation::Step{"s1"}})}}};
  // The entries run line, block, line, so both kinds of entry and their order are checked. `s3`
  // has neither formula nor citations; it names its subproof by two ids, block `b1` and step `s2`
  // within it.
  return Block{"b0",
               BlockKind::Root,
               std::nullopt,
               std::nullopt,
               {entry::Line{line("s1", atom("P"), "premise", {citation::Premise{"pv1"}})}, entry::Block{inner},
                entry::Line{line("s3", std::nullopt, "implies_intro", {}, {Subproof{"b1", "s2"}})}}};
}

// Whole texts are compared, so a renamed key, a moved key or a dropped null fails here. The second
// text is sorted because nlohmann::json keeps object keys in order, which puts `assumption` before
// `id`; the order inside arrays is the same in both.
TEST(ProofJson, BothWritersKeyOrderAndRoundTrip) {
  // Text in declared order with "kind" first in tagged records; every absent
  // optional written as null.
  test_support::expect_both_writers(
      sample_root(),
      R"({"id":"b0","kind":"root","assumption":null,"parameter":null,"entries":[)"
      R"({"kind":"line","line":{"id":"s1","formula":{"kind":"predicate","symbolId":"P","arguments":[]},)"
      R"("rule":"premise","ruleVersion":1,"citations":[{"kind":"premise","id":"pv1"}],"subproofs":[],"arguments":{}}},)"
      R"({"kind":"block","block":{"id":"b1","kind":"assumption",)"
      R"("assumption":{"kind":"predicate","symbolId":"Q","arguments":[]},"parameter":null,"entries":[)"
      R"({"kind":"line","line":{"id":"s2","formula":{"kind":"predicate","symbolId":"P","arguments":[]},)"
      R"("rule":"reiterate","ruleVersion":1,"citations":[{"kind":"step","stepId":"s1"}],"subproofs":[],)"
      R"("arguments":{}}}]}},)"
      R"({"kind":"line","line":{"id":"s3","formula":null,"rule":"implies_intro","ruleVersion":1,"citations":[],)"
      R"("subproofs":[{"blockId":"b1","conclusionStepId":"s2"}],"arguments":{}}}]})",
      // Sorted: a block entry lists "block" before "kind", a line entry "kind" before "line".
      R"({"assumption":null,"entries":[)"
      R"({"kind":"line","line":{"arguments":{},"citations":[{"id":"pv1","kind":"premise"}],)"
      R"("formula":{"arguments":[],"kind":"predicate","symbolId":"P"},"id":"s1","rule":"premise","ruleVersion":1,)"
      R"("subproofs":[]}},)"
      R"({"block":{"assumption":{"arguments":[],"kind":"predicate","symbolId":"Q"},"entries":[)"
      R"({"kind":"line","line":{"arguments":{},"citations":[{"kind":"step","stepId":"s1"}],)"
      R"("formula":{"arguments":[],"kind":"predicate","symbolId":"P"},"id":"s2","rule":"reiterate",)"
      R"("ruleVersion":1,"subproofs":[]}}],"id":"b1","kind":"assumption","parameter":null},"kind":"block"},)"
      R"({"kind":"line","line":{"arguments":{},"citations":[],"formula":null,"id":"s3","rule":"implies_intro",)"
      R"("ruleVersion":1,"subproofs":[{"blockId":"b1","conclusionStepId":"s2"}]}}],)"
      R"("id":"b0","kind":"root","parameter":null})");

  const ProofParameter parameter{"p1", "a"};
  EXPECT_EQ(wire_write_proof_parameter_json(parameter), R"({"id":"p1","displayName":"a"})");
  EXPECT_EQ(print_json_value(wire_write_proof_parameter_value(parameter)), R"({"displayName":"a","id":"p1"})");
  // The sample proof cites only a premise and a step, so the assumption citation is checked here.
  // The id's key changes with the kind: `id` for a premise, `stepId` for a step, `blockId` for an
  // assumption.
  EXPECT_EQ(print_json_value(wire_write_citation_value(citation::Assumption{"b1"})),
            R"({"blockId":"b1","kind":"assumption"})");
  EXPECT_EQ(wire_read_block_value(wire_write_block_value(sample_root())).value(), sample_root());

  // Arguments of any shape go through unchanged.
  Line with_arguments = line("s9", std::nullopt, "forall_elim");
  // Null, an array and a nested object join the empty object that the builder leaves by default.
  // Null is the delicate one: it has to come back as null and not as the `{}` of a line whose
  // arguments were left out.
  for (nlohmann::json arguments : {nlohmann::json(nullptr), nlohmann::json::array({1, "x"}),
                                   nlohmann::json{{"term", {{"kind", "constant"}, {"symbolId", "c"}}}}}) {
    with_arguments.arguments = arguments;
    const Entry entry = entry::Line{with_arguments};
    EXPECT_EQ(wire_read_entry_value(wire_write_entry_value(entry)).value(), entry);
    // The same round trip through text instead of a JSON value.
    EXPECT_EQ(read_json_text<Entry>(write_json_text(entry).value()).value(), entry);
  }
}

TEST(ProofJson, SweepOfEveryRecord) {
  // Has a formula, one citation and one subproof, so the swept JSON holds no null formula and
  // neither list is empty.
  const Line full = line("s1", atom("P"), "and_intro", {citation::Premise{"a"}}, {Subproof{"b1", "s2"}});
  // `arguments` is named apart because it takes JSON of any shape, as the round trips above show,
  // so a value of another type is no fault there.
  test_support::sweep_json_record<Line>(wire_write_line_value(full), {"arguments"});
  // Fills both optionals at once, so that neither the assumption nor the parameter is null in the
  // sample.
  Block block{"b1", BlockKind::Existential, atom("Q"), ProofParameter{"p1", "a"}, {entry::Line{full}}};
  test_support::sweep_json_record<Block>(wire_write_block_value(block));
  test_support::sweep_json_record<ProofParameter>(wire_write_proof_parameter_value(ProofParameter{"p1", "a"}));
  test_support::sweep_json_record<Subproof>(wire_write_subproof_value(Subproof{"b1", "s2"}));
}

// An entry has two layers: the tagged object, holding `kind` and one key named after it, and the
// line or block inside. Either may also be an array, so
// `["line",["s1",null,"premise",1,[["step","s0"]]]]` is line `s1` with one step citation. No step
// `s0` exists there, and the read still succeeds: references are not resolved at this stage.
TEST(ProofJson, ReadingLinesAndEntries) {
  const std::string kLineKeys =
      "expected one of `id`, `formula`, `rule`, `ruleVersion`, `citations`, `subproofs`, `arguments`";
  // Begins with the `=` of a successful read and stops after `ruleVersion`, so a case that uses it
  // spells out just the citations, subproofs and arguments.
  const std::string kBare = R"(={"kind":"line","line":{"id":"s1","formula":null,"rule":"premise","ruleVersion":1,)";
  // Left out and null are different: without `citations` the list is empty, but `"citations":null`
  // is refused, while `"arguments":null` is kept as null. An array may stop early only where the
  // rest has defaults, so four elements read and three fail, the fourth being `ruleVersion`. That
  // version has to fit in eight bits, so 255 is the largest and 256 is refused. The duplicate key
  // case skips the value road because a nlohmann::json object holds one value per key, so the
  // repeat is gone before reading starts.
  run_wire_cases<Entry>({
      // Left-out lists and arguments take their defaults.
      {kEveryRoad, R"({"kind":"line","line":{"id":"s1","rule":"premise","ruleVersion":1}})",
       kBare + R"("citations":[],"subproofs":[],"arguments":{}}})"},
      {kEveryRoad, R"({"kind":"line","line":{"id":"s1","rule":"premise","ruleVersion":1,"arguments":null}})",
       kBare + R"("citations":[],"subproofs":[],"arguments":null}})"},
      {kEveryRoad, R"({"kind":"line","line":["s1",null,"premise",1]})",
       kBare + R"("citations":[],"subproofs":[],"arguments":{}}})"},
      {kEveryRoad, R"(["line",["s1",null,"premise",1,[["step","s0"]]]])",
       kBare + R"("citations":[{"kind":"step","stepId":"s0"}],"subproofs":[],"arguments":{}}})"},
      // The line's fields are not read from the tagged object itself.
      {kEveryRoad, R"({"kind":"line","id":"s1","rule":"premise","ruleVersion":1})",
       "unknown field `id`, expected `line`"},
      {kEveryRoad, R"({"kind":"block","block":{"id":"b","kind":"root","entries":[]},"line":{}})",
       "unknown field `line`, expected `block`"},
      {kEveryRoad, R"({"kind":"block","line":{},"block":{"id":"b","kind":"root","entries":[]}})",
       "unknown field `line`, expected `block`"},
      {kEveryRoad, R"({"kind":"line","line":{"id":"s1","rule":"r","ruleVersion":1,"note":""}})",
       "unknown field `note`, " + kLineKeys},
      {kEveryRoad, R"({"kind":"line","line":{"id":"s1","rule":"r","ruleVersion":256}})",
       "invalid value: integer `256`, expected u8"},
      {kEveryRoad, R"({"kind":"line","line":{"id":"s1","rule":"r","ruleVersion":"1"}})",
       R"(invalid type: string "1", expected u8)"},
      {kEveryRoad, R"({"kind":"line","line":{"id":"s1","rule":"r"}})", "missing field `ruleVersion`"},
      {kEveryRoad, R"({"kind":"line","line":{"ruleVersion":1}})", "missing field `id`"},
      {kEveryRoad, R"({"kind":"line","line":{"id":"s1","rule":"r","ruleVersion":1,"citations":null}})",
       "invalid type: null, expected a sequence"},
      {kTextRoad | kContentRoad,
       R"({"kind":"line","line":{"id":"s1","formula":null,"formula":{"kind":"truth"},"rule":"r","ruleVersion":1}})",
       "duplicate field `formula`"},
      {kEveryRoad, R"({"kind":"line","line":["s1",null,"premise"]})",
       "invalid length 3, expected struct Line with 7 elements"},
      {kValueRoad, R"({"kind":"line","line":["s1",null,"r",1,[],[],{},0]})",
       "invalid length 8, expected 7 elements in sequence"},
      {kEveryRoad,
       R"({"kind":"line","line":{"id":"s1","rule":"r","ruleVersion":1,"citations":[{"kind":"step","id":"s0"}]}})",
       "unknown field `id`, expected `stepId`"},
      {kEveryRoad,
       R"({"kind":"line","line":{"id":"s1","rule":"r","ruleVersion":1,"subproofs":[{"blockId":"b1","x":1}]}})",
       "unknown field `x`, expected `blockId` or `conclusionStepId`"},
      {kEveryRoad, R"({"kind":"line","line":{"id":"s1","rule":"r","ruleVersion":1,"subproofs":[{"blockId":"b1"}]}})",
       "missing field `conclusionStepId`"},
      {kEveryRoad, R"("s1")", R"(invalid type: string "s1", expected internally tagged enum Entry)"},
      {kEveryRoad, R"({"kind":"lemma"})", "unknown variant `lemma`, expected `line` or `block`"},
  });
}

// A block has two optional fields in the middle and a required one, `entries`, at the end. The
// object form may leave the optionals out, but the array form needs a null in each place: five
// elements read, four fail.
TEST(ProofJson, ReadingBlocks) {
  // Has no leading `=`; the three cases that use it add it. They show three spellings of one
  // block, among them the kind as an object, `{"root":null}`.
  const std::string kRoot = R"({"id":"b0","kind":"root","assumption":null,"parameter":null,"entries":[]})";
  // `entries` must be present even when it is empty, and names match by exact case, so `Root` is
  // unknown. The parameter has no defaults: its array needs both elements and its object both
  // keys.
  run_wire_cases<Block>({
      {kEveryRoad, R"({"id":"b0","kind":"root","entries":[]})", "=" + kRoot},
      {kEveryRoad, R"({"id":"b0","kind":{"root":null},"assumption":null,"parameter":null,"entries":[]})", "=" + kRoot},
      {kEveryRoad, R"(["b0","root",null,null,[]])", "=" + kRoot},
      // The kind and its fields are judged later, by the proof check.
      {kEveryRoad, R"({"id":"b0","kind":"root","assumption":{"kind":"truth"},"parameter":["p","a"],"entries":[]})",
       R"(={"id":"b0","kind":"root","assumption":{"kind":"truth"},"parameter":{"id":"p","displayName":"a"},)"
       R"("entries":[]})"},
      {kEveryRoad, R"({"id":"b0","kind":"root"})", "missing field `entries`"},
      {kEveryRoad, R"({"id":"b0","kind":"Root","entries":[]})",
       "unknown variant `Root`, expected one of `root`, `assumption`, `arbitrary`, `existential`"},
      {kEveryRoad, R"({"id":"b0","kind":"root","label":"x","entries":[]})",
       "unknown field `label`, expected one of `id`, `kind`, `assumption`, `parameter`, `entries`"},
      {kEveryRoad, R"(["b0","root",null,null])", "invalid length 4, expected struct Block with 5 elements"},
      {kEveryRoad, R"({"id":"b0","kind":"arbitrary","parameter":["p"],"entries":[]})",
       "invalid length 1, expected struct Parameter with 2 elements"},
      {kEveryRoad, R"({"id":"b0","kind":"arbitrary","parameter":{"id":"p"},"entries":[]})",
       "missing field `displayName`"},
      {kEveryRoad, R"({"id":"b0","kind":"arbitrary","parameter":{"id":"p","displayName":"a","sort":1},"entries":[]})",
       "unknown field `sort`, expected `id` or `displayName`"},
      {kEveryRoad, R"({"id":"b0","kind":"arbitrary","parameter":"p","entries":[]})",
       R"(invalid type: string "p", expected struct Parameter)"},
      {kTextRoad, R"({"id":"b0","kind":"arbitrary","parameter":["p","a","b"],"entries":[]})", "trailing characters"},
      // A fault three blocks down fails the whole read with its own text.
      {kEveryRoad,
       R"({"id":"b0","kind":"root","entries":[{"kind":"block","block":{"id":"b1","kind":"assumption","entries":[)"
       R"({"kind":"block","block":{"id":"b2","kind":"assumption","entries":[{"kind":"line","line":)"
       R"({"id":"s","rule":"r","ruleVersion":1,"citations":[{"kind":"lemma"}]}}]}}]}}]})",
       "unknown variant `lemma`, expected one of `premise`, `assumption`, `step`"},
      {kEveryRoad, R"(7)", "invalid type: integer `7`, expected struct Block"},
  });
}

TEST(ProofJson, ProofInputAndVerdicts) {
  ProofInput input;
  input.signature = {Symbol{"P", "P", Role::Predicate, 0}};
  // Premises are keyed by id and so are written as an object. An empty array in their place is
  // refused below, since a map is expected.
  input.premises = {{"pv1", atom("P")}};
  input.root = Block{"b0", BlockKind::Root, std::nullopt, std::nullopt, {}};
  // Sorted: goal, goalStepId, premises, root, signature.
  EXPECT_EQ(print_json_value(wire_write_proof_input_value(input)),
            R"({"goal":null,"goalStepId":null,"premises":{"pv1":{"arguments":[],"kind":"predicate","symbolId":"P"}},)"
            R"("root":{"assumption":null,"entries":[],"id":"b0","kind":"root","parameter":null},)"
            R"("signature":[{"arity":0,"id":"P","name":"P","role":"predicate"}]})");
  EXPECT_EQ(wire_read_proof_input_value(wire_write_proof_input_value(input)).value(), input);
  // Set only after the comparison that needs both goal fields absent, so that the swept JSON holds
  // a real value for each.
  input.goal = atom("P");
  input.goal_step_id = "s1";
  test_support::sweep_json_record<ProofInput>(wire_write_proof_input_value(input));
  // The root goes through the block reader, so it may use the array form and is written back
  // keyed. A left-out `goalStepId` is written back as null. A null `root` fails with another
  // message than a missing one, because the null is judged as a block.
  run_wire_cases<ProofInput>({
      {kEveryRoad, R"({"signature":[],"premises":{},"goal":null,"root":["b0","root",null,null,[]]})",
       R"(={"signature":[],"premises":{},"goal":null,"root":{"id":"b0","kind":"root","assumption":null,)"
       R"("parameter":null,"entries":[]},"goalStepId":null})"},
      {kEveryRoad, R"({"signature":[],"premises":{},"goal":null})", "missing field `root`"},
      {kEveryRoad, R"({"signature":[],"premises":[],"root":["b0","root",null,null,[]]})",
       "invalid type: sequence, expected a map"},
      {kEveryRoad, R"({"signature":[],"premises":{},"root":null})", "invalid type: null, expected struct Block"},
  });

  // Used three times: inside the check, compared with the line written there, and swept alone. The
  // first list is the open assumptions, the second, empty here, the dependencies.
  StepCheck rejected{"s2", "ruleRejected", MathError{"rule_mismatch", "The rule does not fit."}, {"b1"}, {}, "b1"};
  // One step has no diagnostic and the other has one, so the expected texts show that optional
  // both as null and as an object.
  const ProofCheck check{"logicProof",
                         "ruleRejected",
                         "logic-classical-v1.1",
                         std::nullopt,
                         {StepCheck{"s1", "established", std::nullopt, {}, {"premise:pv1", "s1"}, "b0"}, rejected},
                         {},
                         false};
  test_support::expect_both_writers(
      check,
      R"({"kind":"logicProof","outcome":"ruleRejected","checkerVersion":"logic-classical-v1.1","goalStepId":null,)"
      R"("lines":[{"stepId":"s1","outcome":"established","diagnostic":null,"openAssumptions":[],)"
      R"("dependencies":["premise:pv1","s1"],"blockId":"b0"},{"stepId":"s2","outcome":"ruleRejected",)"
      R"("diagnostic":{"code":"rule_mismatch","message":"The rule does not fit."},"openAssumptions":["b1"],)"
      R"("dependencies":[],"blockId":"b1"}],"derivation":[],"contradictoryPremises":false})",
      R"({"checkerVersion":"logic-classical-v1.1","contradictoryPremises":false,"derivation":[],"goalStepId":null,)"
      R"("kind":"logicProof","lines":[{"blockId":"b0","dependencies":["premise:pv1","s1"],"diagnostic":null,)"
      R"("openAssumptions":[],"outcome":"established","stepId":"s1"},{"blockId":"b1","dependencies":[],)"
      R"("diagnostic":{"code":"rule_mismatch","message":"The rule does not fit."},"openAssumptions":["b1"],)"
      R"("outcome":"ruleRejected","stepId":"s2"}],"outcome":"ruleRejected"})");
  // Index 1 is the rejected step. Written alone or inside the check, it has to give the same JSON.
  EXPECT_EQ(print_json_value(wire_write_step_check_value(rejected)),
            print_json_value(wire_write_proof_check_value(check)["lines"][1]));
  test_support::sweep_json_record<StepCheck>(wire_write_step_check_value(rejected));
  test_support::sweep_json_record<ProofCheck>(wire_write_proof_check_value(check));
}

// A matcher turns a key into its position in the record, counted from 0 in declared order: for a
// block, id 0, kind 1, assumption 2, parameter 3, entries 4. A field inserted before the end
// shifts the numbers behind it.
TEST(ProofJson, FieldMatchers) {
  EXPECT_EQ(wire_read_proof_block_field("entries").value(), 4u);
  EXPECT_EQ(wire_read_line_field("arguments").value(), 6u);
  EXPECT_EQ(wire_read_proof_input_field("goalStepId").value(), 4u);
  // Case counts: `Goal` is unknown although `goal` is a field.
  EXPECT_EQ(wire_read_proof_input_field("Goal").error().message,
            "unknown field `Goal`, expected one of `signature`, `premises`, `goal`, `root`, `goalStepId`");
  EXPECT_EQ(wire_read_line_field("note").error().message,
            "unknown field `note`, expected one of `id`, `formula`, `rule`, `ruleVersion`, `citations`, `subproofs`, "
            "`arguments`");
}

}  // namespace
}  // namespace kelvra::core::proof_json_test
