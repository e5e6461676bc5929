/*
 * Runs the `appendLine` and `reviseLine` actions through the `edit_logic_proof` command and checks
 * the change that comes back: its steps, formula items, proof version and document. The tests
 * start from a typed fixture proof whose root block holds the lines s1 to s4, with s4 as the goal.
 * A test that needs a second command first folds the change into the state and sets the document
 * id back to doc@1, because that is the base id the commands are sent with. Refusals are compared
 * with a complete expected error.
 */
#include "app/foundation/logic/proof_line_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/commands.h"
#include "app/foundation/logic/logic_items.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/testing/logic_documents.h"
#include "core/logic/proof_kernel.h"

namespace kelvra::app::proof_line_edits_test {
namespace {

using nlohmann::json;
using testing::ChainProof;
using testing::check_proof_of;
using testing::premise_citation;
using testing::ref_of;
using testing::step_citation;
using testing::typed_chain_proof;

// The builder of kernel lines takes a rule id only under this profile, so a line meant to check
// must name it.
json rule(const char* id) { return {{"profile", "logic-classical-v1"}, {"id", id}, {"version", 1}}; }

// The proof id and version come from `chain` while the base document id is fixed, so a second
// command needs `chain.proof`, `chain.state` and the document id all brought up to date.
Result<MathDocumentChange> edit(const ChainProof& chain, json action) {
  const json payload = {{"baseDocumentId", "doc@1"},
                        {"proofRef", {{"proofId", chain.proof.proof_id}, {"versionId", chain.proof.id}}},
                        {"action", std::move(action)}};
  return edit_logic_document("edit_logic_proof", testing::logic_command(payload), chain.state);
}

// For an appended line this is the new step. A revision puts the copies of dependent lines after
// the revised step, so tests of revisions with dependents index `steps` instead. The change must
// have succeeded, since it is dereferenced here.
const Step& last_step(const Result<MathDocumentChange>& change) { return change->steps.back(); }

TEST(AppendLine, TheStepAndItsEvidence) {
  const ChainProof chain = typed_chain_proof();
  auto change = edit(chain, {{"kind", "appendLine"}, {"blockId", "root"}, {"conclusion", "A"},
                             {"rule", rule("implies_elim")}, {"explanation", "again"},
                             {"citations", {premise_citation(ref_of(chain.ab)), step_citation("s1")}}});
  ASSERT_TRUE(change) << change.error().message;
  const Step& step = last_step(change);
  ASSERT_EQ(change->items.size(), 1u);
  const Item& item = change->items[0];
  EXPECT_EQ(step.conclusion, json({{"ref", {{"itemId", item.item_id}, {"versionId", item.id}}}}));
  // The premises are worked out from the citations: the premise citation gives ab itself, and the
  // citation of s1 gives the item that s1 concludes, l1.
  EXPECT_EQ(step.premises, (std::vector<ItemRef>{ref_of(chain.ab), ref_of(chain.l1)}));
  EXPECT_EQ(step.relation, "implies");
  EXPECT_EQ(step.rule, rule("implies_elim"));
  EXPECT_EQ(step.explanation, "again");
  EXPECT_EQ(step.context_version_id, "ctx");
  EXPECT_TRUE(step.evidence_ids.empty());
  const json& logic = *step.logic;
  EXPECT_EQ(logic["proofId"], "proof");
  EXPECT_EQ(logic["blockId"], "root");
  EXPECT_TRUE(logic["lineId"].is_string());
  // The action sent neither subproofs nor arguments, yet both are stored in their empty form. The
  // block builder refuses a line without a subproof list, and the kernel faults arguments that are
  // not an object.
  EXPECT_EQ(logic["subproofs"], json::array());
  EXPECT_EQ(logic["arguments"], json::object());
  EXPECT_EQ(logic["citations"].size(), 2u);
  const Proof& proof = change->proof_versions[0];
  // The new id goes at the end of the block named in the action; the four earlier lines keep their
  // steps.
  EXPECT_EQ(collect_proof_step_ids(proof.root), (std::vector<std::string>{"s1", "s2", "s3", "s4", step.id}));
  EXPECT_EQ(change->document->working_step_ids.back(), step.id);
  EXPECT_EQ(change->document->items.back(), ref_of(item));

  // No rule: a comment. A text that does not read: still a line.
  auto comment = edit(chain, {{"kind", "appendLine"}, {"blockId", "root"}, {"conclusion", "A ∧"}, {"rule", nullptr}});
  ASSERT_TRUE(comment) << comment.error().message;
  // The relation tells the two apart: the line with a rule was stored as "implies", this one as
  // "comment" with no rule at all.
  EXPECT_EQ(last_step(comment).relation, "comment");
  EXPECT_FALSE(last_step(comment).rule);
  EXPECT_FALSE(comment->items[0].meaning);
  EXPECT_TRUE(comment->items[0].interpretation_diagnostic);
}

// Arguments arrive as the student's text and are stored in the form the kernel reads. The term
// text "c" becomes the constant s:c, while "(c" is kept as an invalid term with its diagnostic, so
// the line is stored either way.
TEST(AppendLine, ArgumentsAreCompletedFromTheirTexts) {
  const ChainProof chain = typed_chain_proof();
  struct Case {
    const char* what;
    const char* conclusion;
    const char* rule_id;
    json arguments;
    // A null `binderId` here means that the id is generated and must be looked up in the stored
    // formula.
    json expected;  // the stored arguments; a member "invalidTerm" is checked alone
  };
  const std::vector<Case> cases{
      {"a term that reads", "P(c)", "forall_elim", {{"term", "c"}}, {{"term", {{"kind", "constant"}, {"symbolId", "s:c"}}}}},
      {"a term that does not", "P(c)", "forall_elim", {{"term", "(c"}}, {{"invalidTerm", "(c"}}},
      {"a binder taken from the line", "∀x P(x)", "forall_intro", json::object(), {{"binderId", nullptr}}},
      {"a binder given stays", "∀x P(x)", "forall_intro", {{"binderId", "mine"}}, {{"binderId", "mine"}}},
      {"no binder for a line not quantified", "P(c)", "forall_intro", json::object(), json::object()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto change = edit(chain, {{"kind", "appendLine"}, {"blockId", "root"}, {"conclusion", c.conclusion},
                               {"rule", rule(c.rule_id)}, {"arguments", c.arguments}});
    ASSERT_TRUE(change) << change.error().message;
    // Two stars are needed: the first opens the optional, the second reaches the JSON value held
    // inside it.
    const json& arguments = (**last_step(change).logic)["arguments"];
    if (c.expected.contains("invalidTerm")) {
      EXPECT_EQ(arguments["term"]["invalidTerm"], "(c");
      EXPECT_EQ(arguments["term"]["diagnostic"]["code"], "invalid_formula");
    } else if (c.expected.contains("binderId") && c.expected["binderId"].is_null()) {
      // The binder id differs from run to run, so the expected value is read from the quantifier
      // of the line's own new formula item. The two must agree for the rule to name the right
      // binder.
      const auto formula = read_logic_item_formula(change->items[0]);
      ASSERT_TRUE(formula);
      EXPECT_EQ(arguments["binderId"], std::get<core::logic::formula::Forall>(*formula).binder_id);
    } else {
      // Comparing the whole object also shows that nothing was added: P(c) is not quantified, so
      // its arguments stay empty.
      EXPECT_EQ(arguments, c.expected);
    }
  }
}

// The limit is inclusive: 16 citations are accepted and 17 refused. A citation value that is a
// single object instead of a list gets the same refusal as a list that is too long.
TEST(AppendLine, Refusals) {
  const ChainProof chain = typed_chain_proof();
  // The same citation repeated 16 times still passes, so duplicates are not refused.
  const json sixteen = std::vector<json>(16, step_citation("s1"));
  EXPECT_TRUE(edit(chain, {{"kind", "appendLine"}, {"blockId", "root"}, {"conclusion", "A"}, {"citations", sixteen}}));
  json seventeen = sixteen;
  seventeen.push_back(step_citation("s1"));
  const struct {
    json action;
    AppError refusal;
  } cases[]{
      {{{"blockId", "root"}, {"conclusion", "A"}, {"citations", seventeen}}, invalid_request_error("Use at most 16 citations.")},
      {{{"blockId", "root"}, {"conclusion", "A"}, {"citations", step_citation("s1")}},
       invalid_request_error("Use at most 16 citations.")},
      {{{"conclusion", "A"}}, invalid_request_error("Missing blockId.")},
      {{{"blockId", "nowhere"}, {"conclusion", "A"}}, invalid_request_error("Choose the line's scope.")},
      {{{"blockId", "root"}}, invalid_request_error("Write a formula.")},
      // Subproofs are copied as given; the proof then does not lay out.
      {{{"blockId", "root"}, {"conclusion", "A"}, {"subproofs", "h"}}, invalid_data_error()},
  };
  for (const auto& c : cases) {
    json action = c.action;
    // The kind is added here so that each case lists only the fields that matter to its refusal.
    action["kind"] = "appendLine";
    EXPECT_EQ(edit(chain, action).error(), c.refusal) << action.dump();
  }
}

// Opening the block brings d into scope for the lines inside it, so both the conclusion Q(d) and
// the term text "d" read. The term is stored as a parameter, where "c" in the root block gave a
// constant.
TEST(AppendLine, ALocalObjectIsInScopeInsideItsBlock) {
  ChainProof chain = typed_chain_proof();
  auto opened = edit(chain, {{"kind", "openBlock"}, {"blockId", "root"}, {"blockKind", "existential"},
                             {"parameter", "d"}, {"assumption", "P(d)"}});
  ASSERT_TRUE(opened) << opened.error().message;
  MathDocumentState after = testing::state_after_change(chain.state, *opened);
  chain.state = after;
  chain.proof = opened->proof_versions[0];
  // A newly opened block is the last entry of its parent, which is how its generated id is found.
  const std::string block_id = std::get<ProofBlock>(chain.proof.root.entries.back()).id;
  chain.state.document->id = "doc@1";  // as the next command sees it
  auto line = edit(chain, {{"kind", "appendLine"}, {"blockId", block_id}, {"conclusion", "Q(d)"},
                           {"rule", rule("forall_elim")}, {"arguments", {{"term", "d"}}}});
  ASSERT_TRUE(line) << line.error().message;
  EXPECT_TRUE(line->items[0].meaning);
  EXPECT_EQ((**last_step(line).logic)["arguments"]["term"]["kind"], "parameter");
}

// The state and proof as the next command sees them after `change`.
void advance(ChainProof& chain, const MathDocumentChange& change) {
  // This replaces the whole proof tree, so a reference into the old one must not be used after the
  // call.
  chain.state = testing::state_after_change(chain.state, change);
  chain.proof = change.proof_versions[0];
  chain.state.document->id = "doc@1";
}

// The name "d" is stored as the object's id only when a listed subproof discharges the block that
// opened it. An id passes through unchanged, and a name that matches no discharged block is stored
// as written.
TEST(AppendLine, AnObjectNamedAsItWasOpenedIsTheDischargedScopesObject) {
  ChainProof chain = typed_chain_proof();
  auto opened = edit(chain, {{"kind", "openBlock"}, {"blockId", "root"}, {"blockKind", "arbitrary"}, {"parameter", "d"}});
  ASSERT_TRUE(opened) << opened.error().message;
  advance(chain, *opened);
  const ProofBlock& block = std::get<ProofBlock>(chain.proof.root.entries.back());
  // Copied into strings because `block` points into `chain.proof`, which the next `advance`
  // replaces.
  const std::string block_id = block.id;
  const std::string object_id = block.parameter->id;
  auto inner = edit(chain, {{"kind", "appendLine"}, {"blockId", block_id}, {"conclusion", "⊤"}, {"rule", rule("truth_intro")}});
  ASSERT_TRUE(inner) << inner.error().message;
  advance(chain, *inner);
  // A subproof pairs the block with the step that concludes it, so the inner line had to be stored
  // first.
  const json subproofs = json::array({{{"blockId", block_id}, {"conclusionStepId", last_step(inner).id}}});

  const struct {
    const char* what;
    json arguments;
    json subproofs;
    std::string stored;
  } cases[]{
      {"the object's name", {{"parameterId", "d"}}, subproofs, object_id},
      {"the object's id", {{"parameterId", object_id}}, subproofs, object_id},
      {"a name no scope opened", {{"parameterId", "e"}}, subproofs, "e"},
      {"a name without a subproof", {{"parameterId", "d"}}, json::array(), "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The chain is not advanced between cases, so each one appends to the same proof version.
    auto line = edit(chain, {{"kind", "appendLine"}, {"blockId", "root"}, {"conclusion", "∀x ⊤"},
                             {"rule", rule("forall_intro")}, {"subproofs", c.subproofs}, {"arguments", c.arguments}});
    ASSERT_TRUE(line) << line.error().message;
    EXPECT_EQ((**last_step(line).logic)["arguments"]["parameterId"], c.stored);
  }

  // Named as the student wrote it, the introduction checks.
  auto named = edit(chain, {{"kind", "appendLine"}, {"blockId", "root"}, {"conclusion", "∀x ⊤"},
                            {"rule", rule("forall_intro")}, {"subproofs", subproofs},
                            {"arguments", {{"parameterId", "d"}}}});
  ASSERT_TRUE(named) << named.error().message;
  const std::string line_id = last_step(named).id;
  advance(chain, *named);
  const core::logic::ProofCheck checked = check_proof_of(chain.state, chain.proof);
  // The check reports on the inner line as well, so the verdict is found by step id and not by
  // position.
  const auto verdict = std::ranges::find_if(checked.lines, [&](const auto& each) { return each.step_id == line_id; });
  ASSERT_NE(verdict, checked.lines.end());
  EXPECT_EQ(verdict->outcome, "established") << (verdict->diagnostic ? verdict->diagnostic->message : "");
}

// In the chain, s3 cites s2, and s4 cites both s2 and s3. Revising s2 therefore moves three lines
// and leaves s1 on its old step.
TEST(ReviseLine, DependentLinesFollowTheRevisedOne) {
  const ChainProof chain = typed_chain_proof();
  auto change = edit(chain, {{"kind", "reviseLine"}, {"blockId", "root"}, {"stepId", "s2"}, {"conclusion", "B"},
                             {"rule", rule("implies_elim")},
                             {"citations", {premise_citation(ref_of(chain.ab)), step_citation("s1")}}});
  ASSERT_TRUE(change) << change.error().message;
  const Proof& proof = change->proof_versions[0];
  ASSERT_EQ(change->steps.size(), 3u);
  // The revised step comes first, then the copies in document order, because a copy can name only
  // ids that are already known.
  const Step &second = change->steps[0], &third = change->steps[1], &fourth = change->steps[2];
  EXPECT_EQ(collect_proof_step_ids(proof.root), (std::vector<std::string>{"s1", second.id, third.id, fourth.id}));
  // A line id survives a revision although the step id changes; it is what identifies the line
  // across proof versions.
  EXPECT_EQ((**second.logic)["lineId"], "line-s2");
  EXPECT_EQ((**third.logic)["lineId"], "line-s3");
  EXPECT_EQ((**fourth.logic)["lineId"], "line-s4");
  // The goal was s4, which was copied and not itself revised, so the goal moves to the copy.
  EXPECT_EQ(proof.goal_step_id, fourth.id);
  const Document& document = *change->document;
  EXPECT_EQ(document.working_step_ids, (std::vector<std::string>{"s1", second.id, third.id, fourth.id}));

  // The formula item continues; the lines that moved keep theirs.
  ASSERT_EQ(change->items.size(), 1u);
  EXPECT_EQ(change->items[0].item_id, "l2");
  EXPECT_EQ(change->items[0].parent_version_id, "l2@1");
  EXPECT_EQ(std::ranges::count(document.items, ref_of(chain.l2)), 0);
  // The new version is appended at the end of the document's items and does not take the place of
  // l2@1.
  EXPECT_EQ(document.items.back(), ref_of(change->items[0]));
  EXPECT_EQ(std::ranges::count(document.items, ref_of(chain.l3)), 1);
  EXPECT_EQ(std::ranges::count(document.items, ref_of(chain.l4)), 1);

  const MathDocumentState after = testing::state_after_change(chain.state, *change);
  const core::logic::ProofCheck checked = check_proof_of(after, proof);
  EXPECT_EQ(checked.outcome, "complete");
  for (const auto& line : checked.lines) EXPECT_EQ(line.outcome, "established") << line.step_id;

  // The superseded line cannot be cited by the next version.
  ChainProof next = chain;
  next.state = after;
  next.proof = proof;
  next.state.document->id = "doc@1";
  // The old id s2 has left the proof's tree, and a citation must name a line that the tree still
  // holds.
  EXPECT_EQ(edit(next, {{"kind", "appendLine"}, {"blockId", "root"}, {"conclusion", "B"},
                        {"citations", {step_citation("s2")}}})
                .error(),
            invalid_request_error("Cite a line belonging to this proof."));
}

// Revising the goal line clears the goal even when the text states the same formula, here B ∧ C
// again. Only one step results, since no line rests on s4.
TEST(ReviseLine, TheGoalLineAndLinesWithoutTheirItem) {
  ChainProof chain = typed_chain_proof();
  auto goal = edit(chain, {{"kind", "reviseLine"}, {"blockId", "root"}, {"stepId", "s4"}, {"conclusion", "B ∧ C"}});
  ASSERT_TRUE(goal) << goal.error().message;
  EXPECT_FALSE(goal->proof_versions[0].goal_step_id);
  EXPECT_EQ(goal->steps.size(), 1u);

  // The old line's formula item is gone: the new one starts afresh.
  chain.state.steps[2].conclusion = {{"ref", "l3"}};
  // The `ref` of s3 is now plain text instead of an item reference, so the old item cannot be
  // found. The revision still succeeds, with a new item id and no parent version.
  auto orphan = edit(chain, {{"kind", "reviseLine"}, {"blockId", "root"}, {"stepId", "s3"}, {"conclusion", "C"}});
  ASSERT_TRUE(orphan) << orphan.error().message;
  EXPECT_NE(orphan->items[0].item_id, "l3");
  EXPECT_FALSE(orphan->items[0].parent_version_id);

  const struct {
    json action;
    AppError refusal;
  } cases[]{
      {{{"blockId", "root"}, {"conclusion", "C"}}, invalid_request_error("Missing stepId.")},
      {{{"blockId", "root"}, {"stepId", "s9"}, {"conclusion", "C"}}, invalid_request_error("Revise a line in this block.")},
  };
  for (const auto& c : cases) {
    json action = c.action;
    action["kind"] = "reviseLine";
    EXPECT_EQ(edit(chain, action).error(), c.refusal) << action.dump();
  }
  ChainProof unloaded = typed_chain_proof();
  // The tree still names s3 but its step is gone from the state. That is a different refusal from
  // s9, which the block does not list at all.
  std::erase_if(unloaded.state.steps, [](const Step& step) { return step.id == "s3"; });
  EXPECT_EQ(edit(unloaded, {{"kind", "reviseLine"}, {"blockId", "root"}, {"stepId", "s3"}, {"conclusion", "C"}}).error(),
            invalid_request_error("This line is unavailable."));
}

}  // namespace
}  // namespace kelvra::app::proof_line_edits_test
