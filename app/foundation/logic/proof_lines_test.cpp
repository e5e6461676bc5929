/*
 * Tests the step from stored proof blocks to kernel blocks and the copying of lines onto new
 * working steps, calling the functions directly instead of through a command. The fixture is a
 * chain of four lines, s1 to s4, that checks complete as it stands. Build tests damage one part of
 * it and look at the kernel line, the error or the kernel's verdict. Retain tests hold the old
 * state beside a new proof and document version in `Retained`, run the walk, and then compare both
 * or store the result and check it again.
 */
#include "app/foundation/logic/proof_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/logic_items.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/testing/logic_documents.h"
#include "core/logic/proof_kernel.h"
#include "core/logic/testing/formula_builders.h"

namespace kelvra::app::proof_lines_test {
namespace {

using nlohmann::json;
using namespace core::logic::testing;
using testing::ChainProof;
using testing::check_proof_of;
using testing::chain_proof;
using testing::ref_of;

// Gives a mutable step so that a test can damage it in place. It throws when the id is absent, so
// a mistake in the setup fails the test instead of passing unnoticed.
Step& step_named(MathDocumentState& state, const std::string& id) {
  for (Step& step : state.steps) {
    if (step.id == id) return step;
  }
  throw std::logic_error("no step " + id);
}

// The same lookup over the steps of a change, where copies have generated ids and are reached
// through `step_ids`.
const Step& step_named(const std::vector<Step>& steps, const std::string& id) {
  for (const Step& step : steps) {
    if (step.id == id) return step;
  }
  throw std::logic_error("no step " + id);
}

// Throws if the index is out of range or the entry is a nested block, so it fits only positions
// known to hold a line.
const core::logic::Line& line_at(const core::logic::Block& block, std::size_t index) {
  return std::get<core::logic::entry::Line>(block.entries.at(index)).line;
}

// The baseline for the tests below: the untouched chain builds, and the kernel finds it complete,
// so a later failure comes from what the test changed.
TEST(ProofBlockBuild, TheChainBuildsLineByLineAndChecksComplete) {
  const ChainProof chain = chain_proof();
  const auto block = logic_build_proof_block(chain.state, chain.proof.root);
  ASSERT_TRUE(block) << block.error().message;
  EXPECT_EQ(block->id, "root");
  ASSERT_EQ(block->entries.size(), 4u);
  const core::logic::Line& second = line_at(*block, 1);
  EXPECT_EQ(second.id, "s2");
  EXPECT_EQ(second.formula, atom("s:B"));
  EXPECT_EQ(second.rule, "implies_elim");
  EXPECT_EQ(second.rule_version, 1);
  // Citations keep their stored order and kinds; the premise is named by its version id and the
  // earlier line by its step id.
  EXPECT_EQ(second.citations, (std::vector<core::logic::Citation>{core::logic::citation::Premise{"ab@1"},
                                                                   core::logic::citation::Step{"s1"}}));
  EXPECT_EQ(second.arguments, json::object());
  EXPECT_EQ(check_proof_of(chain.state, chain.proof).outcome, "complete");
}

// Each case changes s2 in a fresh chain, and the build must still succeed. What could not be read
// shows up as a default value in the kernel's line.
TEST(ProofBlockBuild, WhatALineStepCarriesBecomesTheKernelsLine) {
  const struct {
    const char* name;
    std::function<void(Step&)> change;
    std::function<void(const core::logic::Line&)> expect;
  } cases[] = {
      {"another profile keeps the version only",
       [](Step& s) { s.rule = json{{"profile", "other"}, {"id", "implies_elim"}, {"version", 1}}; },
       [](const core::logic::Line& l) {
         // The foreign profile blanks the id, so a rule of the same name from elsewhere is not
         // taken for one of this logic.
         EXPECT_EQ(l.rule, "");
         EXPECT_EQ(l.rule_version, 1);
       }},
      {"version 300 is capped", [](Step& s) { (**s.rule)["version"] = 300; },
       [](const core::logic::Line& l) { EXPECT_EQ(l.rule_version, 255); }},
      {"version 1.0", [](Step& s) { (**s.rule)["version"] = 1.0; },
       [](const core::logic::Line& l) { EXPECT_EQ(l.rule_version, 0); }},
      {"version -1", [](Step& s) { (**s.rule)["version"] = -1; },
       [](const core::logic::Line& l) { EXPECT_EQ(l.rule_version, 0); }},
      {"no rule", [](Step& s) { s.rule.reset(); },
       [](const core::logic::Line& l) {
         EXPECT_EQ(l.rule, "");
         // Zero is the default version, the same value that an unreadable version leaves.
         EXPECT_EQ(l.rule_version, 0);
       }},
      {"citations not a list", [](Step& s) { (**s.logic)["citations"] = json{{"kind", "step"}}; },
       [](const core::logic::Line& l) { EXPECT_TRUE(l.citations.empty()); }},
      {"no arguments", [](Step& s) { (*s.logic)->erase("arguments"); },
       [](const core::logic::Line& l) { EXPECT_TRUE(l.arguments->is_null()); }},
      {"a conclusion item without a reading", [](Step& s) { s.conclusion = json{{"ref", {{"itemId", "u"}, {"versionId", "u@1"}}}}; },
       [](const core::logic::Line& l) { EXPECT_FALSE(l.formula); }},
      {"a conclusion that names no item", [](Step& s) { s.conclusion = nullptr; },
       [](const core::logic::Line& l) { EXPECT_FALSE(l.formula); }},
  };
  for (const auto& c : cases) {
    ChainProof chain = chain_proof();
    // Item u exists but has no formula. It is added for every case, though only the one that
    // points s2 at u@1 uses it.
    chain.state.items.push_back(testing::logic_item("u", "u@1", std::nullopt));
    c.change(step_named(chain.state, "s2"));
    const auto block = logic_build_proof_block(chain.state, chain.proof.root);
    ASSERT_TRUE(block) << c.name << ": " << block.error().message;
    SCOPED_TRACE(c.name);
    // Index 1 is s2, the step that was changed.
    c.expect(line_at(*block, 1));
  }
}

// These faults end the build, in contrast to the gaps above that are left to the kernel. The
// damage to a line is done to s3, so two sound lines are built before the fault is met.
TEST(ProofBlockBuild, Refusals) {
  const struct {
    const char* name;
    std::function<void(ChainProof&)> change;
    AppError error;
  } cases[] = {
      {"a missing step", [](ChainProof& c) { c.state.steps.erase(c.state.steps.begin() + 2); },
       invalid_request_error("A proof line is unavailable.")},
      {"no logic evidence", [](ChainProof& c) { step_named(c.state, "s3").logic.reset(); },
       invalid_request_error("This line has no logical scope.")},
      {"no subproofs", [](ChainProof& c) { (*step_named(c.state, "s3").logic)->erase("subproofs"); },
       invalid_data_error()},
      {"subproofs of another shape",
       [](ChainProof& c) { (**step_named(c.state, "s3").logic)["subproofs"] = json::array({{{"blockId", 1}}}); },
       invalid_data_error()},
      {"a premise citation without its reference",
       [](ChainProof& c) { (**step_named(c.state, "s3").logic)["citations"] = json::array({{{"kind", "premise"}}}); },
       invalid_request_error("Missing versionId.")},
      {"an unknown citation kind",
       [](ChainProof& c) { (**step_named(c.state, "s3").logic)["citations"] = json::array({{{"kind", "line"}}}); },
       invalid_request_error("Unknown citation kind.")},
      {"an assumption item that is missing",
       [](ChainProof& c) {
         // The hypothesis block is empty, so its assumption is the only thing in it that can fail.
         // It follows the four lines of the root block, which all build first.
         ProofBlock hypothesis;
         hypothesis.id = "h";
         hypothesis.kind = core::logic::BlockKind::Assumption;
         hypothesis.assumption = ItemRef{"gone", "gone@1"};
         c.proof.root.entries.push_back(ProofEntry{hypothesis});
       },
       new_app_error("not_found", "This formula version is unavailable in the notebook.")},
  };
  for (const auto& c : cases) {
    ChainProof chain = chain_proof();
    c.change(chain);
    const auto block = logic_build_proof_block(chain.state, chain.proof.root);
    // A build that succeeded would have no error to read, so this stops the test before the next
    // line.
    ASSERT_FALSE(block) << c.name;
    EXPECT_EQ(block.error(), c.error) << c.name;
  }
}

TEST(ProofBlockBuild, TheKernelJudgesWhatTheBuildLeavesOpen) {
  // Lines 3 to 5 each lack one thing the kernel needs; line 6 after them is
  // still checked.
  ChainProof chain = chain_proof();
  chain.state.items.push_back(testing::logic_item("u", "u@1", std::nullopt));
  step_named(chain.state, "s3").rule = json{{"profile", "other"}, {"id", "implies_elim"}, {"version", 1}};
  step_named(chain.state, "s4").conclusion = json{{"ref", {{"itemId", "u"}, {"versionId", "u@1"}}}};
  // Both added lines repeat formula A from s1 by reiteration, so they are sound until s5 loses its
  // arguments below. That leaves s6 as the sound line after three faulty ones.
  for (const char* id : {"s5", "s6"}) {
    chain.state.steps.push_back(
        testing::logic_line(id, "proof", ref_of(chain.l1), "reiterate", json::array({testing::step_citation("s1")})));
    chain.proof.root.entries.push_back(ProofEntry{std::string(id)});
  }
  (*step_named(chain.state, "s5").logic)->erase("arguments");
  // The goal was s4, which has no formula now, so the goal is dropped and only the verdicts of
  // single lines are compared.
  chain.proof.goal_step_id.reset();
  const core::logic::ProofCheck checked = check_proof_of(chain.state, chain.proof);
  ASSERT_EQ(checked.lines.size(), 6u);
  const struct {
    const char* code;
    const char* message;
  } expected[] = {
      {"", ""},
      {"", ""},
      {"rule_unavailable", "Choose a rule in the classical logic profile."},
      {"interpretation_needed", "This retained line needs a formal reading."},
      {"invalid_rule_arguments", "Rule arguments must be an object."},
      {"", ""},
  };
  for (std::size_t i = 0; i < 6; ++i) {
    const auto& line = checked.lines[i];
    // An empty code in the table stands for a line that must be established; the others must carry
    // the given code and message.
    if (*expected[i].code == '\0') {
      EXPECT_EQ(line.outcome, "established") << line.step_id;
      continue;
    }
    ASSERT_TRUE(line.diagnostic) << line.step_id;
    EXPECT_EQ(line.diagnostic->code, expected[i].code) << line.step_id;
    EXPECT_EQ(line.diagnostic->message, expected[i].message) << line.step_id;
  }
}

// ---------------------------------------------------------------------------
// Retaining lines.

struct Retained {
  // The state before the edit, used for looking up steps and for comparing copies with their
  // originals. The members after it are what the walk changes.
  ChainProof chain;
  Proof proof;  // the version being built
  Document document;
  MathDocumentChange change;
  // Old step id to new, filled by the walk. A test of `Dependents` seeds it with the revised line.
  std::map<std::string, std::string> step_ids;
};

// Sets up the next version as an edit would: proof@2 with proof@1 as its parent, and doc@2, both
// starting as copies of the old ones.
Retained retained_from(ChainProof chain) {
  Retained r{std::move(chain), {}, {}, {}, {}};
  // Read from `r.chain`, because the parameter `chain` has been moved from by now.
  r.proof = r.chain.proof;
  r.proof.id = "proof@2";
  r.proof.parent_version_id = "proof@1";
  r.document = *r.chain.state.document;
  r.document.id = "doc@2";
  return r;
}

TEST(RetainedSteps, ARebaseCopiesEveryLineOntoTheNewPremise) {
  ChainProof chain = chain_proof();
  chain.context.id = "ctx@2";
  // The new version states the same formula A, so the rebased proof can still check complete at
  // the end.
  const Item new_a = testing::logic_item("a", "a@2", atom("s:A"));
  chain.state.items.push_back(new_a);
  Retained r = retained_from(std::move(chain));
  // The premise list is the caller's to update; the walk changes the proof's lines and goal but
  // not its premises.
  r.proof.premises[0] = ref_of(new_a);
  const std::map<std::string, ItemRef> mapping{{"a@1", ref_of(new_a)}};
  const auto retained = logic_retain_proof_steps(r.proof, r.chain.state, r.document, r.change, r.chain.context,
                                                 mapping, r.step_ids, RetainedLines::All);
  ASSERT_TRUE(retained) << retained.error().message;

  ASSERT_EQ(r.change.steps.size(), 4u);
  // One mapping entry for each line, which shows that no line was skipped and none was copied
  // twice.
  ASSERT_EQ(r.step_ids.size(), 4u);
  std::vector<std::string> new_ids;
  for (const char* old_id : {"s1", "s2", "s3", "s4"}) new_ids.push_back(r.step_ids.at(old_id));
  // The new ids stand in the tree in the places of the old ones. The working steps end in the same
  // order because each old id is removed and its copy appended, line by line.
  EXPECT_EQ(collect_proof_step_ids(r.proof.root), new_ids);
  EXPECT_EQ(r.document.working_step_ids, new_ids);
  EXPECT_EQ(r.proof.goal_step_id, new_ids[3]);

  for (std::size_t i = 0; i < 4; ++i) {
    const Step& copy = r.change.steps[i];
    const Step& old = r.chain.state.steps[i];
    EXPECT_EQ(copy.id, new_ids[i]);
    // The length of a UUID in its usual text form with hyphens: 32 hexadecimal digits and 4
    // hyphens.
    EXPECT_EQ(copy.id.size(), 36u);
    EXPECT_EQ(copy.context_version_id, "ctx@2");
    EXPECT_TRUE(copy.evidence_ids.empty());
    // The copy says what the old line said; only its id, context, evidence ids and references to
    // moved things may differ.
    EXPECT_EQ(copy.conclusion, old.conclusion);
    EXPECT_EQ(copy.rule, old.rule);
    EXPECT_EQ(copy.relation, old.relation);
    EXPECT_EQ(copy.explanation, old.explanation);
    // The line id is what ties a copy to the line it came from, since the step ids differ.
    EXPECT_EQ((**copy.logic)["lineId"], (**old.logic)["lineId"]);
  }
  // The first line cited a@1, the one version in the mapping, so its citation and its premises
  // both move to a@2.
  EXPECT_EQ((**r.change.steps[0].logic)["citations"], json::array({testing::premise_citation(ref_of(new_a))}));
  EXPECT_EQ(r.change.steps[0].premises, std::vector<ItemRef>{ref_of(new_a)});
  // The premise ab@1 is not in the mapping and stays, while the citation of s1 now names the copy
  // of s1.
  EXPECT_EQ((**r.change.steps[1].logic)["citations"],
            json::array({testing::premise_citation(ItemRef{"ab", "ab@1"}), testing::step_citation(new_ids[0])}));
  // Premises of other versions stay as they were.
  EXPECT_EQ(r.change.steps[1].premises, (std::vector<ItemRef>{ref_of(r.chain.ab), ref_of(r.chain.l1)}));
  EXPECT_EQ((**r.change.steps[3].logic)["citations"],
            json::array({testing::step_citation(new_ids[1]), testing::step_citation(new_ids[2])}));

  // Stored, the rebased proof still checks.
  const MathDocumentState after =
      testing::state_after(r.chain.state, r.change.items, r.change.steps, r.document, r.proof);
  MathDocumentState with_context = after;
  // The context is added by hand, since `state_after` is given items, steps, document and proof
  // but no context, and the copies name ctx@2.
  with_context.logic_contexts.push_back(r.chain.context);
  EXPECT_EQ(check_proof_of(with_context, r.proof).outcome, "complete");
}

// Covers what the plain chain has no example of: a line inside a nested block, a subproof that
// names such a line, and a citation whose step id is not in the map.
TEST(RetainedSteps, SubproofConclusionsAndNestedLinesFollow) {
  ChainProof chain = chain_proof();
  // root: [s1, h (assumes B) [s5], s6 discharging h with s5]; s7 cites a
  // line outside the proof, whose id stays.
  ProofBlock hypothesis;
  hypothesis.id = "h";
  hypothesis.kind = core::logic::BlockKind::Assumption;
  // The block assumes B, and its single line s5 repeats that assumption, so s5 can serve as the
  // conclusion that s6 discharges.
  hypothesis.assumption = ref_of(chain.l2);
  hypothesis.entries = {ProofEntry{std::string("s5")}};
  chain.proof.root.entries = {ProofEntry{std::string("s1")}, ProofEntry{hypothesis}, ProofEntry{std::string("s6")},
                              ProofEntry{std::string("s7")}};
  chain.state.steps.push_back(testing::logic_line("s5", "proof", ref_of(chain.l2), "reiterate",
                                                  json::array({testing::assumption_citation("h")})));
  chain.state.steps.push_back(testing::logic_line("s6", "proof", ref_of(chain.l2), "implies_intro", json::array()));
  (**chain.state.steps.back().logic)["subproofs"] = json::array({{{"blockId", "h"}, {"conclusionStepId", "s5"}}});
  chain.state.steps.push_back(testing::logic_line("s7", "proof", ref_of(chain.l2), "reiterate",
                                                  json::array({testing::step_citation("elsewhere")})));
  Retained r = retained_from(std::move(chain));
  const auto retained = logic_retain_proof_steps(r.proof, r.chain.state, r.document, r.change, r.chain.context, {},
                                                 r.step_ids, RetainedLines::All);
  ASSERT_TRUE(retained) << retained.error().message;
  const ProofBlock* moved = find_proof_block(r.proof.root, "h");
  ASSERT_NE(moved, nullptr);
  // The walk rewrites the entries of a block but leaves its assumption reference alone.
  EXPECT_EQ(moved->assumption, ref_of(r.chain.l2));
  // The line in the nested block is replaced in the tree just like one at the root.
  EXPECT_EQ(std::get<std::string>(moved->entries[0]), r.step_ids.at("s5"));
  // s5 is copied while the walk is inside h, before it reaches s6, so the subproof can be given
  // the new id. The block id itself does not change.
  EXPECT_EQ((**step_named(r.change.steps, r.step_ids.at("s6")).logic)["subproofs"],
            json::array({{{"blockId", "h"}, {"conclusionStepId", r.step_ids.at("s5")}}}));
  // No line of the tree is called "elsewhere", so the map has no entry for it and the citation
  // keeps its id without an error.
  EXPECT_EQ((**step_named(r.change.steps, r.step_ids.at("s7")).logic)["citations"],
            json::array({testing::step_citation("elsewhere")}));
  // The goal line is no line of this tree: a rebase clears it.
  EXPECT_FALSE(r.proof.goal_step_id);
}

// The step of s2 is gone while the tree still lists it. The walk copies s1, fails on s2 and never
// reaches s3, which leaves exactly one step in the change.
TEST(RetainedSteps, AMissingStepEndsTheWalk) {
  ChainProof chain = chain_proof();
  chain.state.steps.erase(chain.state.steps.begin() + 1);
  Retained r = retained_from(std::move(chain));
  const auto retained = logic_retain_proof_steps(r.proof, r.chain.state, r.document, r.change, r.chain.context, {},
                                                 r.step_ids, RetainedLines::All);
  EXPECT_EQ(retained.error(), invalid_request_error("A retained step is missing."));
  EXPECT_EQ(r.change.steps.size(), 1u);  // what came before stays changed
}

// Revising line 2 as the line edit does: a new formula item and a new step
// in its place, the old id out of the document's working steps.
std::string revise_second_line(Retained& r, std::map<std::string, std::string>& step_ids) {
  const Item revised_item = testing::logic_item("l2", "l2@2", atom("s:B"));
  add_new_item_version(r.document, r.change, revised_item);
  Step revised = step_named(r.chain.state, "s2");
  revised.id = "s2-new";
  revised.conclusion = json{{"ref", {{"itemId", "l2"}, {"versionId", "l2@2"}}}};
  // The tree must name the new step before the walk, because the citations of later lines are
  // resolved against the lines this proof holds.
  r.proof.root.entries[1] = ProofEntry{revised.id};
  std::erase(r.document.working_step_ids, "s2");
  r.document.working_step_ids.push_back(revised.id);
  r.change.steps.push_back(revised);
  // This entry starts the `Dependents` walk: without it no line would count as resting on a moved
  // one, and none would be copied.
  step_ids["s2"] = revised.id;
  return revised.id;
}

TEST(RetainedSteps, LinesRestingOnARevisedLineFollowIt) {
  Retained r = retained_from(chain_proof());
  const std::string s2 = revise_second_line(r, r.step_ids);
  const auto retained = logic_retain_proof_steps(r.proof, r.chain.state, r.document, r.change, r.chain.context, {},
                                                 r.step_ids, RetainedLines::Dependents);
  ASSERT_TRUE(retained) << retained.error().message;

  // Lines 3 and 4 moved (4 rests on 2 and on 3), line 1 did not.
  ASSERT_EQ(r.step_ids.size(), 3u);
  const std::string s3 = r.step_ids.at("s3"), s4 = r.step_ids.at("s4");
  EXPECT_FALSE(r.step_ids.contains("s1"));
  EXPECT_EQ(collect_proof_step_ids(r.proof.root), (std::vector<std::string>{"s1", s2, s3, s4}));
  // s1 never left the list. The revised step was appended by the helper and the copies by the
  // walk, which gives the same order as in the tree.
  EXPECT_EQ(r.document.working_step_ids, (std::vector<std::string>{"s1", s2, s3, s4}));
  // The goal was s4, which was copied and not revised, so it moves to the copy.
  EXPECT_EQ(r.proof.goal_step_id, s4);
  const Step& third = step_named(r.change.steps, s3);
  const Step& fourth = step_named(r.change.steps, s4);
  EXPECT_EQ((**third.logic)["lineId"], "line-s3");
  EXPECT_EQ((**fourth.logic)["lineId"], "line-s4");
  EXPECT_EQ((**fourth.logic)["citations"], json::array({testing::step_citation(s2), testing::step_citation(s3)}));
  // Premises are resolved again: the revised line's new formula item.
  EXPECT_EQ(third.premises, (std::vector<ItemRef>{ref_of(r.chain.bc), ItemRef{"l2", "l2@2"}}));
  EXPECT_EQ(fourth.premises, (std::vector<ItemRef>{ItemRef{"l2", "l2@2"}, ref_of(r.chain.l3)}));

  // Stored and checked, every line is established again.
  const MathDocumentState after =
      testing::state_after(r.chain.state, r.change.items, r.change.steps, r.document, r.proof);
  const core::logic::ProofCheck checked = check_proof_of(after, r.proof);
  EXPECT_EQ(checked.outcome, "complete");
  for (const auto& line : checked.lines) EXPECT_EQ(line.outcome, "established") << line.step_id;
  // The superseded line is refused as a citation of this version.
  EXPECT_EQ(resolve_logic_citations(after, r.proof, json::array({testing::step_citation("s2")})).error(),
            invalid_request_error("Cite a line belonging to this proof."));
}

// No line rests on s4, so the walk copies nothing. Under `Dependents` it leaves the goal as it
// finds it, which here means cleared.
TEST(RetainedSteps, RevisingTheGoalLineLeavesTheGoalCleared) {
  Retained r = retained_from(chain_proof());
  Step revised = step_named(r.chain.state, "s4");
  revised.id = "s4-new";
  r.proof.root.entries[3] = ProofEntry{revised.id};
  r.change.steps.push_back(revised);
  // The revised line is seeded as usual, so the absence of copies comes from the proof's shape and
  // not from an empty map.
  r.step_ids["s4"] = revised.id;
  r.proof.goal_step_id.reset();  // the line edit clears a revised goal line
  const auto retained = logic_retain_proof_steps(r.proof, r.chain.state, r.document, r.change, r.chain.context, {},
                                                 r.step_ids, RetainedLines::Dependents);
  ASSERT_TRUE(retained);
  EXPECT_EQ(r.change.steps.size(), 1u);  // nothing rests on the last line
  EXPECT_FALSE(r.proof.goal_step_id);
}

// For each entry, `from` must read, then `to`, then `from` must be known to the state, and last
// `to` must be a premise. Each case passes the checks before the one it is meant to fail.
TEST(PremiseMapping, RefusalsComeFirstInEntryOrder) {
  const ChainProof chain = chain_proof();
  // a@1 is both a known version and a current premise, so it serves as the sound half of an entry
  // on either side.
  const json to_a = {{"itemId", "a"}, {"versionId", "a@1"}};
  const struct {
    const char* name;
    json request;
    AppError error;
  } cases[] = {
      {"no mapping", json::object(), invalid_request_error("Confirm the old-to-new premise mapping.")},
      {"a mapping object", {{"premiseMapping", {{"from", to_a}}}},
       invalid_request_error("Confirm the old-to-new premise mapping.")},
      {"a from that does not read", {{"premiseMapping", {{{"from", "a@1"}, {"to", to_a}}}}}, invalid_data_error()},
      {"a to that does not read", {{"premiseMapping", {{{"from", to_a}}}}}, invalid_data_error()},
      {"an unknown from",
       {{"premiseMapping", {{{"from", {{"itemId", "a"}, {"versionId", "a@0"}}}, {"to", to_a}}}}},
       new_app_error("not_found", "This formula version is unavailable in the notebook.")},
      {"a to that is no premise",
       {{"premiseMapping", {{{"from", to_a}, {"to", {{"itemId", "g"}, {"versionId", "g@1"}}}}}}},
       invalid_request_error("Map to an exact current premise.")},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so that nothing carried over from one case can affect the next.
    Retained r = retained_from(chain);
    const auto applied = apply_premise_mapping(r.chain.state, r.proof, r.document, r.change, r.chain.context,
                                               read_logic_request(c.request));
    ASSERT_FALSE(applied) << c.name;
    EXPECT_EQ(applied.error(), c.error) << c.name;
    // The whole mapping is checked before the first line is copied, so a refused request leaves
    // the change without steps.
    EXPECT_TRUE(r.change.steps.empty()) << c.name;
  }
}

TEST(PremiseMapping, TheLaterEntryForAVersionWinsAndTheGoalFollows) {
  ChainProof chain = chain_proof();
  const Item new_a = testing::logic_item("a", "a@2", atom("s:A"));
  const Item other_a = testing::logic_item("a", "a@3", atom("s:A"));
  chain.state.items.push_back(new_a);
  chain.state.items.push_back(other_a);
  Retained r = retained_from(std::move(chain));
  // Both targets must be listed as premises. The first entry is checked too, even though the
  // second replaces it, and would be refused if a@2 were missing here.
  r.proof.premises = {ref_of(new_a), ref_of(other_a), ref_of(r.chain.ab), ref_of(r.chain.bc)};
  const json from = {{"itemId", "a"}, {"versionId", "a@1"}};
  // Two entries for a@1: the first maps it to a@2, the second to a@3, and the second is the one
  // that holds.
  const json request = {{"premiseMapping",
                         {{{"from", from}, {"to", {{"itemId", "a"}, {"versionId", "a@2"}}}},
                          {{"from", from}, {"to", {{"itemId", "a"}, {"versionId", "a@3"}}}}}}};
  const auto applied =
      apply_premise_mapping(r.chain.state, r.proof, r.document, r.change, r.chain.context, read_logic_request(request));
  ASSERT_TRUE(applied) << applied.error().message;
  EXPECT_EQ(r.change.steps[0].premises, std::vector<ItemRef>{ref_of(other_a)});
  // The goal was the fourth line, so it now names the fourth copy.
  EXPECT_EQ(r.proof.goal_step_id, r.change.steps[3].id);

  // An empty mapping still rebuilds every line.
  Retained empty = retained_from(chain_proof());
  ASSERT_TRUE(apply_premise_mapping(empty.chain.state, empty.proof, empty.document, empty.change,
                                    empty.chain.context, read_logic_request(json{{"premiseMapping", json::array()}})));
  EXPECT_EQ(empty.change.steps.size(), 4u);
  // With nothing mapped, the copy of the first line still rests on a@1; only the step itself is
  // new.
  EXPECT_EQ(empty.change.steps[0].premises, empty.chain.state.steps[0].premises);
}

}  // namespace
}  // namespace kelvra::app::proof_lines_test
