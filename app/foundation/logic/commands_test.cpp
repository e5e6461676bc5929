/*
 * Runs edit_logic_document on states built in memory and compares the returned change or refusal.
 * Most cases start from typed_chain_proof, whose document is doc@1 with four items and four
 * working steps, and then bend one part of it. The operation takes its state by value, so one
 * fixture can serve several calls in a test. Together the tests pin the order of the refusals:
 * base document, command name, limits, then proof structure.
 */
#include "app/foundation/logic/commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/logic_documents.h"

namespace kelvra::app::logic_commands_test {
namespace {

using nlohmann::json;
using testing::ChainProof;
using testing::logic_command;
using testing::ref_of;
using testing::typed_chain_proof;

// The order matters: the signature test takes element 0 to keep A and leave B undeclared.
const json kSignature = json::parse(R"([
  {"id": "s:A", "name": "A", "role": "predicate", "arity": 0},
  {"id": "s:B", "name": "B", "role": "predicate", "arity": 0}])");

// A Proof's id is its version id and proof_id names the proof across versions, so they go under
// versionId and proofId respectively.
json proof_ref_json(const Proof& proof) { return {{"proofId", proof.proof_id}, {"versionId", proof.id}}; }

// The document member stays unset, so only a null or absent base can match this state.
MathDocumentState empty_notebook() {
  MathDocumentState state;
  state.notebook_id = testing::kLogicNotebookId;
  state.notation = "en";
  return state;
}

TEST(LogicDocumentEdit, TheBaseDocumentIsCheckedBeforeAnythingElse) {
  const json create = {{"signature", kSignature}, {"premises", json::array()}};
  struct Case {
    const char* what;
    bool has_document;
    std::optional<json> base;  // none: the member is absent
    std::string name;
    // No value means the command must succeed.
    std::optional<AppError> refusal;
  };
  const AppError stale = new_app_error("stale_document", "The document changed. Review its current version.");
  // A null and an absent base are equal when there is no document, while an absent base is stale
  // once there is one. The two rename_logic rows differ only in the base, which shows that the
  // base is judged before the name.
  const std::vector<Case> cases{
      {"no document, null base", false, json(nullptr), "create_logic_proof", std::nullopt},
      {"no document, no base", false, std::nullopt, "create_logic_proof", std::nullopt},
      {"no document, a base", false, json("doc@1"), "create_logic_proof", stale},
      {"a document, no base", true, std::nullopt, "create_logic_proof", stale},
      {"a document, a stale base", true, json("doc@0"), "create_logic_proof", stale},
      {"a stale base before the name", true, json("doc@0"), "rename_logic", stale},
      {"a name not served", true, json("doc@1"), "rename_logic",
       invalid_request_error("Edit the logical signature through the argument's review.")},
      {"a current base", true, json("doc@1"), "create_logic_proof", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MathDocumentState state = c.has_document ? typed_chain_proof().state : empty_notebook();
    json payload = create;
    // An optional holding a JSON null still has a value, so that case writes an explicit null
    // member, while nullopt leaves the member out.
    if (c.base) payload["baseDocumentId"] = *c.base;
    auto change = edit_logic_document(c.name, logic_command(payload), state);
    if (c.refusal) {
      ASSERT_FALSE(change);
      EXPECT_EQ(change.error(), *c.refusal);
      continue;
    }
    ASSERT_TRUE(change) << change.error().message;
    ASSERT_TRUE(change->document);
    // The first document of a notebook has neither base nor parent; a later one names doc@1 as
    // both and still gets its own id.
    EXPECT_EQ(change->base_document_id, c.has_document ? std::optional<std::string>("doc@1") : std::nullopt);
    EXPECT_EQ(change->document->parent_id, change->base_document_id);
    EXPECT_NE(change->document->id, "doc@1");
    EXPECT_FALSE(change->document->id.empty());
  }
}

TEST(LogicDocumentEdit, RemovingAProofKeepsItsArgumentEvenPastTheItemLimit) {
  ChainProof chain = typed_chain_proof();
  // The 100 extra references on top of the chain's four give 104 items. They name no loaded item,
  // so the removal has to work on references alone.
  for (int i = 0; i < 100; ++i) chain.state.document->items.push_back(ItemRef{"x" + std::to_string(i), "v"});
  const json payload = {{"baseDocumentId", "doc@1"}, {"proofRef", proof_ref_json(chain.proof)}};
  auto removed = edit_logic_document("remove_logic_proof", logic_command(payload), chain.state);
  ASSERT_TRUE(removed) << removed.error().message;
  const Document& document = *removed->document;
  EXPECT_TRUE(document.proofs.empty());
  EXPECT_TRUE(document.working_step_ids.empty());
  // The argument's references stay in front and in order, because detaching erases in place and
  // does not rebuild the list.
  const std::vector<ItemRef> argument{ref_of(chain.a), ref_of(chain.ab), ref_of(chain.bc), ref_of(chain.goal)};
  EXPECT_EQ(std::vector<ItemRef>(document.items.begin(), document.items.begin() + 4), argument);
  EXPECT_EQ(document.items.size(), 104u);
  EXPECT_TRUE(removed->proof_versions.empty());
  EXPECT_FALSE(removed->selected_proof_id);

  // An edit of the same document is held to the limit.
  json edit = payload;
  // The limit counts the whole document after the edit, not what the edit adds, so 104 items are
  // refused even for choosing a goal step.
  edit["action"] = {{"kind", "chooseGoal"}, {"stepId", "s4"}};
  EXPECT_EQ(edit_logic_document("edit_logic_proof", logic_command(edit), chain.state).error(),
            new_app_error("document_limit", "The active document holds at most 100 items and 100 working lines."));
}

TEST(LogicDocumentEdit, AFormulaIsReadAgainUnderANewSignature) {
  const ChainProof chain = typed_chain_proof();
  const json item = {{"itemId", "ab"}, {"versionId", "ab@1"}};
  const auto payload = [&](json signature) {
    return json{{"baseDocumentId", "doc@1"}, {"item", item}, {"signature", std::move(signature)}};
  };
  // B is no longer declared: "A → B" does not read.
  json only_a = json::array({kSignature[0]});
  // The refusal comes from reading the formula, so the signature itself is accepted and only the
  // undeclared symbol fails.
  const auto unread = edit_logic_document("set_math_context", logic_command(payload(only_a)), chain.state);
  ASSERT_FALSE(unread);
  EXPECT_EQ(unread.error().code, "symbol_needs_declaration") << unread.error().message;

  auto change = edit_logic_document("set_math_context", logic_command(payload(kSignature)), chain.state);
  ASSERT_TRUE(change) << change.error().message;
  ASSERT_EQ(change->items.size(), 1u);
  ASSERT_EQ(change->logic_contexts.size(), 1u);
  // The new version keeps item id ab, has ab@1 as parent and points at the context in the same
  // change, whose own parent is the old ctx. Storing one without the other would leave a dangling
  // reference.
  const Item& reread = change->items[0];
  EXPECT_EQ(reread.item_id, "ab");
  EXPECT_EQ(reread.parent_version_id, "ab@1");
  EXPECT_EQ(reread.context_version_id, change->logic_contexts[0].id);
  EXPECT_EQ(change->logic_contexts[0].parent_id, "ctx");
  EXPECT_EQ(change->selected_item_id, "ab");
  const std::vector<ItemRef>& items = change->document->items;
  // The replaced reference is gone and the new one sits at the end, so the formula does not keep
  // its former position.
  EXPECT_EQ(std::ranges::count(items, ref_of(chain.ab)), 0);
  EXPECT_EQ(items.back(), (ItemRef{"ab", reread.id}));

  // A bare string fails to parse as a reference before any lookup; ab@0 parses but matches no
  // version in the notebook.
  const struct {
    json item;
    AppError refusal;
  } refusals[]{
      {json("ab"), invalid_data_error()},
      {json{{"itemId", "ab"}, {"versionId", "ab@0"}},
       new_app_error("not_found", "This formula version is unavailable in the notebook.")},
  };
  for (const auto& r : refusals) {
    json bad = payload(kSignature);
    bad["item"] = r.item;
    EXPECT_EQ(edit_logic_document("set_math_context", logic_command(bad), chain.state).error(), r.refusal);
  }
  ChainProof elsewhere = typed_chain_proof();
  // The version is still in the state and only the document stops listing it, which separates this
  // refusal from not_found.
  std::erase(elsewhere.state.document->items, ref_of(elsewhere.ab));
  EXPECT_EQ(edit_logic_document("set_math_context", logic_command(payload(kSignature)), elsewhere.state).error(),
            invalid_request_error("Review a current formula."));
}

TEST(LogicDocumentEdit, LimitsComeBeforeTheStructureAndTheStructureBeforeTheRules) {
  const auto append = [](const ChainProof& chain, json action) {
    const json payload = {{"baseDocumentId", "doc@1"}, {"proofRef", proof_ref_json(chain.proof)},
                          {"action", std::move(action)}};
    return edit_logic_document("edit_logic_proof", logic_command(payload), chain.state);
  };
  // The line gives no rule and no citations, yet it can be stored: a line that is not justified so
  // far is no structural fault.
  const json line = {{"kind", "appendLine"}, {"blockId", "root"}, {"conclusion", "A"}};

  // A 101st working line.
  ChainProof full = typed_chain_proof();
  // Four steps plus 96 make 100, and the appended line makes 101. Dropping one first gives 99 + 1
  // = 100, which passes.
  for (int i = 0; i < 96; ++i) full.state.document->working_step_ids.push_back("w" + std::to_string(i));
  EXPECT_EQ(append(full, line).error().code, "document_limit");
  full.state.document->working_step_ids.pop_back();
  EXPECT_TRUE(append(full, line));  // exactly 100

  // A 17th block besides the root.
  ChainProof blocks = typed_chain_proof();
  // The edit resolves its proof from the state's versions, so the blocks have to be added there
  // and not only to the fixture's copy.
  Proof& proof = blocks.state.proof_versions[0];
  for (int i = 0; i < 16; ++i) {
    ProofBlock block;
    block.id = "b" + std::to_string(i);
    block.kind = core::logic::BlockKind::Assumption;
    block.assumption = ref_of(blocks.a);
    proof.root.entries.push_back(ProofEntry{std::move(block)});
  }
  blocks.proof = proof;
  // The added blocks hold no lines, so the working line count stays low and document_limit cannot
  // hide the logic_limit expected here.
  const auto seventeenth =
      append(blocks, {{"kind", "openBlock"}, {"blockId", "root"}, {"blockKind", "assumption"}, {"assumption", "A"}});
  ASSERT_FALSE(seventeenth);
  EXPECT_EQ(seventeenth.error().code, "logic_limit");

  // A line citing an item that is no premise is the checker's to reject.
  json foreign = line;
  foreign["rule"] = {{"profile", "logic-classical-v1"}, {"id", "premise"}, {"version", 1}};
  foreign["citations"] = json::array({testing::premise_citation(ref_of(typed_chain_proof().l3))});
  // Success means the fault's code is outside the structural list, so the change is returned with
  // the faulty line in it.
  EXPECT_TRUE(append(typed_chain_proof(), foreign));
}

}  // namespace
}  // namespace kelvra::app::logic_commands_test
