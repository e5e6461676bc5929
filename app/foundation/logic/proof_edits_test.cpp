/*
 * Tests the proof edits through edit_logic_document, the command entry point, so reading the
 * request is covered along with applying it. Each test starts from a chain proof with the root
 * lines s1 to s4 and the goal s4, or from nested_chain, which adds a block. The edit helper sends
 * one action and returns the resulting change, and edited picks the new proof version out of it.
 * Refusals are compared by whole error or by code.
 */
#include "app/foundation/logic/proof_edits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/commands.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/testing/logic_documents.h"

namespace kelvra::app::proof_edits_test {
namespace {

using nlohmann::json;
using testing::ChainProof;
using testing::ref_of;
using testing::typed_chain_proof;

// Fits the signature of the chain's context "ctx". The domain has one object, referred to by its
// index 0. A predicate lists the tuples it holds of: A has the empty tuple and so is true, B has
// none and so is false, and P holds of object 0.
const json kInterpretation = json::parse(R"({"domain": ["o"], "constants": {"s:c": 0}, "variables": {},
  "predicates": {"s:A": [[]], "s:B": [], "s:C": [], "s:P": [[0]], "s:Q": []}, "functions": {}})");

// Refs differ only in the model id, since the version is the same for all of them.
json model_ref(int n) { return {{"modelId", "m" + std::to_string(n)}, {"versionId", "v"}}; }

// The chain with one assumption block "h" (assuming A) after its lines,
// holding the line s5 (A again, by reiteration).
ChainProof nested_chain() {
  ChainProof chain = typed_chain_proof();
  // A reference into the state, so the block added below is what the command will load.
  Proof& proof = chain.state.proof_versions[0];
  ProofBlock hypothesis;
  hypothesis.id = "h";
  hypothesis.kind = core::logic::BlockKind::Assumption;
  hypothesis.assumption = ref_of(chain.a);
  hypothesis.entries = {ProofEntry{std::string("s5")}};
  proof.root.entries.push_back(ProofEntry{hypothesis});
  Item l5 = testing::logic_item("l5", "l5@1", core::logic::testing::atom("s:A"));
  l5.authored_text = "A";
  chain.state.items.push_back(l5);
  chain.state.steps.push_back(testing::logic_line("s5", "proof", ref_of(l5), "reiteration", json::array()));
  // The document has to list the item and the step as well, or the test that removes the block
  // could not see them leave.
  chain.state.document->items.push_back(ref_of(l5));
  chain.state.document->working_step_ids.push_back("s5");
  // chain.proof is a separate copy, refreshed here so that it agrees with the changed state.
  chain.proof = proof;
  return chain;
}

// The proof ref is taken from chain.proof and the loaded data from chain.state, so a test can make
// the two disagree, as the stale proof case does.
Result<MathDocumentChange> edit(const ChainProof& chain, json action) {
  const json payload = {{"baseDocumentId", "doc@1"},
                        {"proofRef", {{"proofId", chain.proof.proof_id}, {"versionId", chain.proof.id}}},
                        {"action", std::move(action)}};
  return edit_logic_document("edit_logic_proof", testing::logic_command(payload), chain.state);
}

// The change must hold a value. The result refers into it, so a temporary change may be passed
// only when the result is used within the same expression.
const Proof& edited(const Result<MathDocumentChange>& change) { return change->proof_versions.at(0); }

TEST(ProofEdit, EveryActionMakesTheNextVersionAtTheEndOfTheDocument) {
  ChainProof chain = typed_chain_proof();
  // The other proof is added after this one, so the move to the end shows as a change of order.
  chain.state.document->proofs.push_back(ProofRef{"other", "other@1"});
  auto change = edit(chain, {{"kind", "chooseGoal"}, {"stepId", "s3"}});
  ASSERT_TRUE(change) << change.error().message;
  const Proof& next = edited(change);
  EXPECT_NE(next.id, "proof@1");
  EXPECT_EQ(next.parent_version_id, "proof@1");
  EXPECT_EQ(next.proof_id, "proof");
  EXPECT_EQ(change->document->proofs, (std::vector<ProofRef>{{"other", "other@1"}, {"proof", next.id}}));
  EXPECT_EQ(change->selected_proof_id, "proof");
}

// Each of the first two requests has two faults, and the error that comes back shows which check
// runs first.
TEST(ProofEdit, TheProofAndTheActionAreReadFirst) {
  ChainProof stale = typed_chain_proof();
  stale.proof.id = "proof@0";
  // The kind is not a known one either, yet the outdated version is what gets reported.
  EXPECT_EQ(edit(stale, {{"kind", "nonsense"}}).error().code, "stale_proof");
  ChainProof unsigned_proof = typed_chain_proof();
  unsigned_proof.state.logic_contexts.clear();
  // The action lacks its stepId too, so this error shows that the context is looked up before the
  // action is read.
  EXPECT_EQ(edit(unsigned_proof, {{"kind", "chooseGoal"}}).error(),
            invalid_request_error("The proof's signature is unavailable."));

  // A missing or non-text kind, an unknown kind and an absent member get a message of their own. A
  // value of the wrong shape, such as text for the order or an unknown block kind, gives the
  // general data error.
  const struct {
    json action;
    AppError refusal;
  } cases[]{
      {nullptr, invalid_request_error("Missing kind.")},
      {{{"kind", 3}}, invalid_request_error("Missing kind.")},
      {{{"kind", "appendline"}}, invalid_request_error("Choose an admitted proof edit.")},
      {{{"kind", "removeLine"}, {"blockId", "root"}}, invalid_request_error("Missing entryId.")},
      {{{"kind", "openBlock"}, {"blockId", "root"}, {"blockKind", "lemma"}}, invalid_data_error()},
      {{{"kind", "openBlock"}, {"blockId", "root"}, {"blockKind", nullptr}}, invalid_data_error()},
      {{{"kind", "openBlock"}, {"blockId", "root"}, {"blockKind", "arbitrary"}}, invalid_request_error("Missing parameter.")},
      {{{"kind", "reorderBlock"}, {"blockId", "root"}, {"order", "s1"}}, invalid_data_error()},
      {{{"kind", "setArgument"}, {"interpretation", {{"domain", json::array()}}}}, invalid_data_error()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action.dump());
    EXPECT_EQ(edit(typed_chain_proof(), c.action).error(), c.refusal);
  }
}

TEST(ProofEdit, OpeningBlocks) {
  const ChainProof chain = nested_chain();
  // The local object is in scope of the block's own assumption.
  auto existential = edit(chain, {{"kind", "openBlock"}, {"blockId", "root"}, {"blockKind", "existential"},
                                  {"parameter", "d"}, {"assumption", "P(d)"}});
  ASSERT_TRUE(existential) << existential.error().message;
  const ProofBlock& opened = std::get<ProofBlock>(edited(existential).root.entries.back());
  EXPECT_EQ(opened.kind, core::logic::BlockKind::Existential);
  ASSERT_TRUE(opened.parameter);
  EXPECT_EQ(opened.parameter->display_name, "d");
  // The assumption is the single new item, and the block points at it.
  ASSERT_EQ(existential->items.size(), 1u);
  EXPECT_EQ(opened.assumption, ref_of(existential->items[0]));
  EXPECT_EQ(existential->document->items.back(), ref_of(existential->items[0]));
  EXPECT_TRUE(opened.entries.empty());

  // An arbitrary block assumes nothing, whatever the request says; a block
  // opened inside another goes at the end of that one.
  auto arbitrary = edit(chain, {{"kind", "openBlock"}, {"blockId", "h"}, {"blockKind", "arbitrary"},
                                {"parameter", "x"}, {"assumption", "A"}});
  ASSERT_TRUE(arbitrary) << arbitrary.error().message;
  // The request's assumption "A" is a formula that would read, so the empty list shows that it was
  // ignored rather than refused.
  EXPECT_TRUE(arbitrary->items.empty());
  const Proof& next = edited(arbitrary);
  // Still s1 to s4 and h: the new block went inside h and left the root's count alone.
  EXPECT_EQ(next.root.entries.size(), 5u);
  const ProofBlock& h = std::get<ProofBlock>(next.root.entries.back());
  // The line s5 was there already, so the new block is at index 1.
  ASSERT_EQ(h.entries.size(), 2u);
  EXPECT_FALSE(std::get<ProofBlock>(h.entries[1]).assumption);

  // The last case writes the block kind as an object with a null member. It gets as far as the
  // identifier check, so that form reads as an arbitrary block; "1c" then fails because it starts
  // with a digit.
  const struct {
    json action;
    AppError refusal;
  } refusals[]{
      {{{"blockId", "nowhere"}, {"blockKind", "assumption"}}, invalid_request_error("Select a parent block.")},
      {{{"blockId", "root"}, {"blockKind", "root"}}, invalid_request_error("A proof has one root.")},
      {{{"blockId", "root"}, {"blockKind", {{"arbitrary", nullptr}}}, {"parameter", "1c"}},
       invalid_request_error("Give the local object a valid identifier.")},
  };
  for (const auto& r : refusals) {
    json action = r.action;
    action["kind"] = "openBlock";
    EXPECT_EQ(edit(chain, action).error(), r.refusal) << action.dump();
  }
  // Outside the block, its local object is unknown.
  const auto unscoped = edit(chain, {{"kind", "openBlock"}, {"blockId", "root"}, {"blockKind", "assumption"},
                                     {"assumption", "P(d)"}});
  // This block declares no parameter, so d is neither a local object nor a symbol of the
  // signature.
  ASSERT_FALSE(unscoped);
  EXPECT_EQ(unscoped.error().code, "symbol_needs_declaration");
}

TEST(ProofEdit, RemovingEntries) {
  const ChainProof chain = nested_chain();
  // The line s4 is the goal, so removing it also clears the goal, and its formula item leaves the
  // document.
  auto goal_line = edit(chain, {{"kind", "removeLine"}, {"blockId", "root"}, {"entryId", "s4"}});
  ASSERT_TRUE(goal_line) << goal_line.error().message;
  EXPECT_FALSE(edited(goal_line).goal_step_id);
  EXPECT_EQ(std::ranges::count(goal_line->document->items, ref_of(chain.l4)), 0);

  // A block takes its lines, their items and its assumption's item... but
  // the assumption here is also a premise, which stays.
  auto block = edit(chain, {{"kind", "removeBlock"}, {"blockId", "root"}, {"entryId", "h"}});
  ASSERT_TRUE(block) << block.error().message;
  // The goal is a root line outside the removed block, so it survives.
  EXPECT_EQ(edited(block).goal_step_id, "s4");
  EXPECT_EQ(block->document->working_step_ids, (std::vector<std::string>{"s1", "s2", "s3", "s4"}));
  EXPECT_EQ(std::ranges::count(block->document->items, ItemRef{"l5", "l5@1"}), 0);

  // The line exists, but in h and not directly in the root.
  EXPECT_EQ(edit(chain, {{"kind", "removeLine"}, {"blockId", "root"}, {"entryId", "s5"}}).error(),
            invalid_request_error("The entry is absent from this block."));
  EXPECT_EQ(edit(chain, {{"kind", "removeLine"}, {"blockId", "nowhere"}, {"entryId", "s5"}}).error(),
            invalid_request_error("Choose the containing block."));
}

TEST(ProofEdit, ChoosingTheGoalAndReordering) {
  const ChainProof chain = nested_chain();
  // Any root line may be chosen, whatever it derives.
  EXPECT_EQ(edited(edit(chain, {{"kind", "chooseGoal"}, {"stepId", "s1"}})).goal_step_id, "s1");
  // The line s5 is in the proof but inside h, where it rests on the block's assumption.
  EXPECT_EQ(edit(chain, {{"kind", "chooseGoal"}, {"stepId", "s5"}}).error(),
            invalid_request_error("Choose a root-level line as the goal derivation."));

  auto reversed = edit(chain, {{"kind", "reorderBlock"}, {"blockId", "root"}, {"order", {"h", "s4", "s3", "s2", "s1"}}});
  ASSERT_TRUE(reversed) << reversed.error().message;
  const auto& entries = edited(reversed).root.entries;
  EXPECT_EQ(std::get<ProofBlock>(entries[0]).id, "h");
  // The block moved to the front with its line, so s5 now comes first among the steps.
  EXPECT_EQ(collect_proof_step_ids(edited(reversed).root), (std::vector<std::string>{"s5", "s4", "s3", "s2", "s1"}));
  // The root has five entries. The orders fail in turn by leaving out s1 (four ids), by naming s2
  // twice (five ids, four distinct), by adding an unknown s0 (six ids) and by putting s0 in place
  // of s1 (the right count, but s1 is not covered).
  for (const json& order : {json{"h", "s4", "s3", "s2"}, json{"h", "s4", "s3", "s2", "s2"},
                            json{"h", "s4", "s3", "s2", "s1", "s0"}, json{"h", "s4", "s3", "s2", "s0"}}) {
    EXPECT_EQ(edit(chain, {{"kind", "reorderBlock"}, {"blockId", "root"}, {"order", order}}).error(),
              invalid_request_error("Include every entry once."))
        << order.dump();
  }
  EXPECT_EQ(edit(chain, {{"kind", "reorderBlock"}, {"blockId", "nowhere"}, {"order", json::array()}}).error(),
            invalid_request_error("Choose a block."));
}

TEST(ProofEdit, ChangingTheArgument) {
  ChainProof chain = typed_chain_proof();
  // One model is present from the start, so the cases below can show it being dropped by a new
  // signature and kept when another model is added.
  chain.state.proof_versions[0].models = {model_ref(1)};
  chain.proof = chain.state.proof_versions[0];

  // Only the premises are named in the action, so the goal must come through unchanged.
  auto emptied = edit(chain, {{"kind", "setArgument"}, {"premises", json::array()}});
  ASSERT_TRUE(emptied) << emptied.error().message;
  EXPECT_TRUE(edited(emptied).premises.empty());
  EXPECT_EQ(edited(emptied).goal, ref_of(chain.goal));
  // The dropped premises leave the document.
  EXPECT_EQ(std::ranges::count(emptied->document->items, ref_of(chain.ab)), 0);

  // An explicit null clears the goal, while the premises, which the action does not mention, stay.
  auto cleared = edit(chain, {{"kind", "setArgument"}, {"goal", nullptr}});
  EXPECT_FALSE(edited(cleared).goal);
  EXPECT_EQ(edited(cleared).premises, chain.proof.premises);

  // The new signature declares A alone, so the premise and the goal sent with it use nothing else.
  const json signature = json::parse(R"([{"id": "s:A", "name": "A", "role": "predicate", "arity": 0}])");
  auto resigned = edit(chain, {{"kind", "setArgument"}, {"signature", signature}, {"premises", {"A"}}, {"goal", "A"}});
  ASSERT_TRUE(resigned) << resigned.error().message;
  ASSERT_EQ(resigned->logic_contexts.size(), 1u);
  const LogicContext& context = resigned->logic_contexts[0];
  EXPECT_EQ(context.parent_id, "ctx");
  EXPECT_EQ(edited(resigned).context_version_id, context.id);
  EXPECT_TRUE(edited(resigned).models.empty());
  // The first new item carries the new context's id, which shows that the signature is replaced
  // before the formulas are read.
  EXPECT_EQ(resigned->items[0].context_version_id, context.id);

  auto modelled = edit(chain, {{"kind", "setArgument"}, {"interpretation", kInterpretation}});
  ASSERT_TRUE(modelled) << modelled.error().message;
  ASSERT_EQ(modelled->logic_models.size(), 1u);
  const json& model = modelled->logic_models[0];
  EXPECT_EQ(model["contextVersionId"], "ctx");
  EXPECT_EQ(model["parentVersionId"], nullptr);
  EXPECT_EQ(model["notebookId"], testing::kLogicNotebookId);
  EXPECT_EQ(model["interpretation"], kInterpretation);
  // The new ref goes after the existing one and pairs the model's own id with the id of its saved
  // version.
  EXPECT_EQ(edited(modelled).models,
            (std::vector<core::JsonBox>{model_ref(1), {{"modelId", model["modelId"]}, {"versionId", model["id"]}}}));

  // With Q left out the interpretation still reads, but it no longer covers the signature, so the
  // refusal comes from validation and not from decoding.
  json unfit = kInterpretation;
  unfit["predicates"].erase("s:Q");
  EXPECT_EQ(edit(chain, {{"kind", "setArgument"}, {"interpretation", unfit}}).error().code, "needs_interpretation");
  // Seventeen premises are one more than the limit.
  EXPECT_EQ(edit(chain, {{"kind", "setArgument"}, {"premises", std::vector<std::string>(17, "A")}}).error(),
            invalid_request_error("Use at most 16 premises."));

  // Four models are the most an argument keeps.
  chain.state.proof_versions[0].models = {model_ref(1), model_ref(2), model_ref(3)};
  chain.proof = chain.state.proof_versions[0];
  // Three models plus one reaches the limit exactly, both for a typed interpretation and for an
  // attached ref.
  EXPECT_EQ(edited(edit(chain, {{"kind", "setArgument"}, {"interpretation", kInterpretation}})).models.size(), 4u);
  EXPECT_EQ(edited(edit(chain, {{"kind", "attachModel"}, {"modelRef", model_ref(4)}})).models.size(), 4u);
  // With four models already kept, each of the two ways of adding a fifth is refused with its own
  // message.
  chain.state.proof_versions[0].models.push_back(model_ref(4));
  chain.proof = chain.state.proof_versions[0];
  EXPECT_EQ(edit(chain, {{"kind", "setArgument"}, {"interpretation", kInterpretation}}).error(),
            invalid_request_error("Retain at most four interpretations."));
  EXPECT_EQ(edit(chain, {{"kind", "attachModel"}, {"modelRef", model_ref(5)}}).error(),
            invalid_request_error("Retain at most four models on an argument."));

  EXPECT_EQ(edited(edit(chain, {{"kind", "detachModel"}, {"modelRef", model_ref(2)}})).models,
            (std::vector<core::JsonBox>{model_ref(1), model_ref(3), model_ref(4)}));
  // Detaching a model that is not there still succeeds and makes a version with the same models.
  auto untouched = edit(chain, {{"kind", "detachModel"}, {"modelRef", model_ref(9)}});
  ASSERT_TRUE(untouched);
  EXPECT_EQ(edited(untouched).models, chain.proof.models);
}

TEST(ProofEdit, ARebaseKeepsTheLinesAndTheirFormulas) {
  const ChainProof chain = typed_chain_proof();
  // Leaving the mapping out is refused, whereas the empty array below counts as a confirmed
  // mapping that replaces no premise.
  EXPECT_EQ(edit(chain, {{"kind", "rebase"}}).error(), invalid_request_error("Confirm the old-to-new premise mapping."));
  auto rebased = edit(chain, {{"kind", "rebase"}, {"premiseMapping", json::array()}});
  ASSERT_TRUE(rebased) << rebased.error().message;
  EXPECT_EQ(rebased->steps.size(), 4u);
  // Every line moved onto a new step; its formula item stays in the document.
  for (const Item* item : {&chain.l1, &chain.l2, &chain.l3, &chain.l4}) {
    EXPECT_EQ(std::ranges::count(rebased->document->items, ref_of(*item)), 1) << item->item_id;
  }
  // The goal was s4, the last of the four lines, and it follows that line to its new step instead
  // of being cleared.
  EXPECT_EQ(edited(rebased).goal_step_id, rebased->steps[3].id);
}

}  // namespace
}  // namespace kelvra::app::proof_edits_test
