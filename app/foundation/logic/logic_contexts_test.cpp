/*
 * Exercises the life of a logic context and a stored proof: a context is made from a signature, a
 * batch of typed lines is segmented under one, a stored proof is loaded as the kernel's input, a
 * proof reference is resolved, and a proof is detached from its document. The proof tests start
 * from chain_proof(), a small complete proof with its state and context, and change one part of
 * it. Expected errors are compared whole, code and message together, so a change of wording shows
 * up here too.
 */
#include "app/foundation/logic/logic_contexts.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/proof_lines.h"
#include "app/testing/logic_documents.h"
#include "core/logic/formula_checks.h"
#include "core/logic/testing/formula_builders.h"
#include "core/wire/logic_json.h"

namespace kelvra::app::logic_contexts_test {
namespace {

using nlohmann::json;
using namespace core::logic::testing;
using testing::ChainProof;
using testing::chain_proof;
using testing::ref_of;

// Uses the wire writer, so the tests hand over a signature in the form a request carries and can
// compare what is read back with small_signature() directly.
json signature_value() {
  json symbols = json::array();
  for (const auto& symbol : testing::small_signature()) symbols.push_back(core::wire_write_symbol_value(symbol));
  return symbols;
}

TEST(NewLogicContext, EachContextHasFreshIdsOverTheConfirmedSignature) {
  // Both calls get equal arguments, so a difference between the two contexts can come only from
  // the ids drawn inside each call.
  const auto first = new_logic_context("n1", signature_value());
  const auto second = new_logic_context("n1", signature_value());
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->kind, "logic");
  EXPECT_EQ(first->notebook_id, "n1");
  EXPECT_FALSE(first->parent_id);
  EXPECT_EQ(first->signature, testing::small_signature());
  EXPECT_EQ(first->profile, (json{{"id", "logic-classical-v1"}, {"version", 1}}));
  EXPECT_EQ(first->domain, (json{{"kind", "objects"}, {"nonempty", true}}));
  EXPECT_EQ(first->correspondence, (json{{"id", "mu-pfl-logic-bridge-v1"}, {"version", 1}}));
  // 36 is the length of a UUID in text form: 32 hexadecimal digits and four hyphens.
  EXPECT_EQ(first->id.size(), 36u);
  // The two ids must differ because an item records them in separate fields, scope_id and
  // context_version_id.
  EXPECT_NE(first->id, first->scope_id);
  EXPECT_NE(first->id, second->id);
  EXPECT_NE(first->scope_id, second->scope_id);
}

TEST(NewLogicContext, ShapeIsReadBeforeTheSignatureIsChecked) {
  // Each element of this list reads as a symbol, so the value passes the reading of its shape and
  // fails only when the signature as a whole is checked for repeats.
  json twice = signature_value();
  twice.push_back(twice[0]);
  // The expected error comes from the engine's own check of the same repeated symbol. The test
  // therefore pins that code and message are passed on unchanged, and does not depend on their
  // wording.
  const auto engine = core::logic::logic_check_signature(
      [] {
        auto symbols = testing::small_signature();
        symbols.push_back(symbols[0]);
        return symbols;
      }());
  ASSERT_FALSE(engine);
  // The first three values fail while being read and give the general invalid-data error. The last
  // one reads, so it must give the engine's error instead.
  const struct {
    const char* name;
    json signature;
    AppError error;
  } cases[] = {
      {"an object", json{{"id", "s:A"}}, invalid_data_error()},
      {"null", nullptr, invalid_data_error()},
      {"an element that is no symbol", json::array({{{"id", "s:A"}, {"name", "A"}}}), invalid_data_error()},
      {"a symbol given twice", twice, new_app_error(engine.error().code, engine.error().message)},
  };
  for (const auto& c : cases) {
    const auto context = new_logic_context("n1", c.signature);
    ASSERT_FALSE(context) << c.name;
    EXPECT_EQ(context.error(), c.error) << c.name;
  }
}

// The first line is a whole formula, while the second lacks the right side of its "∧" and cannot
// be read. The lines also name different scopes, s1 and s2, which lets the segmentation test show
// that both rows still end up in one context.
Batch two_line_batch() {
  Batch batch;
  batch.id = "batch";
  batch.notebook_id = "n1";
  batch.draft_version_id = "d1";
  batch.items = {json{{"text", "A → B"}, {"scopeId", "s1"}, {"sources", json::array()}},
                 json{{"text", "B ∧"}, {"scopeId", "s2"}}};
  return batch;
}

TEST(LogicSegmentation, EachLineIsReadInOneNewContextWithItsChoice) {
  // There is one choice for two lines, and choices go by position: row 0 is read from "A" instead
  // of "A → B", and row 1, which has no choice, keeps its own "B ∧".
  const json request = {{"signature", signature_value()}, {"choices", json::array({{{"text", "A"}}})}};
  const auto answer = segment_logic_batch(two_line_batch(), read_logic_request(request));
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["batchId"], "batch");
  EXPECT_TRUE((*answer)["baseDocumentId"].is_null());
  EXPECT_EQ((*answer)["draftVersionId"], "d1");
  EXPECT_EQ((*answer)["draftText"], "A → B\nB ∧");  // the lines' own texts, not the choices
  EXPECT_EQ((*answer)["segmentation"], "Confirm formulas, their shared signature, and premise or goal roles.");
  const json& items = (*answer)["items"];
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["text"], "A");
  EXPECT_EQ(items[0]["meaning"], testing::logic_meaning_of(atom("s:A")));
  EXPECT_TRUE(items[0]["diagnostic"].is_null());
  // A line that does not read costs only its own row: the answer still succeeds, and the row
  // carries a diagnostic in place of a meaning.
  EXPECT_EQ(items[1]["text"], "B ∧");
  EXPECT_TRUE(items[1]["meaning"].is_null());
  EXPECT_TRUE(items[1]["diagnostic"].is_object());
  // One context for every row, made afresh.
  EXPECT_EQ(items[0]["context"], items[1]["context"]);
  EXPECT_EQ(items[0]["context"]["correspondence"]["id"], "mu-pfl-logic-bridge-v1");

  // An equal request gives another context id, so callers cannot expect a context to be found
  // again by repeating the segmentation.
  const auto again = segment_logic_batch(two_line_batch(), read_logic_request(request));
  EXPECT_NE((*again)["items"][0]["context"]["id"], items[0]["context"]["id"]);
  // Choices that are no list are none.
  EXPECT_EQ((*segment_logic_batch(two_line_batch(), read_logic_request(json{{"signature", signature_value()},
                                                                            {"choices", "A"}})))["items"][0]["text"],
            "A → B");
}

TEST(LogicSegmentation, ASignatureThatDoesNotReadFailsTheAnswer) {
  // With no signature there is no context to read any line in, so the error belongs to the whole
  // answer and not to a row.
  EXPECT_EQ(segment_logic_batch(two_line_batch(), read_logic_request(json::object())).error(), invalid_data_error());
}

TEST(ProofInputLoad, AStoredProofBecomesTheKernelsInput) {
  const ChainProof chain = chain_proof();
  const auto input = load_item_logic_context(chain.state, chain.proof);
  ASSERT_TRUE(input) << input.error().message;
  EXPECT_EQ(input->signature, chain.context.signature);
  // Premises are keyed by version id, "a@1" and not "a", so the kernel's input is tied to the
  // exact versions the proof names.
  EXPECT_EQ(input->premises, (std::map<std::string, core::logic::Formula>{
                                 {"a@1", atom("s:A")},
                                 {"ab@1", implies(atom("s:A"), atom("s:B"))},
                                 {"bc@1", implies(atom("s:B"), atom("s:C"))}}));
  EXPECT_EQ(input->goal, conj(atom("s:B"), atom("s:C")));
  // The expected tree comes from the block builder run on the same state. This checks that the
  // loader hands over the builder's result; the building itself is not examined here.
  EXPECT_EQ(input->root, *logic_build_proof_block(chain.state, chain.proof.root));
  EXPECT_EQ(input->goal_step_id, "s4");
}

TEST(ProofInputLoad, TheFirstMissingPieceIsAnswered) {
  const AppError unavailable = new_app_error("not_found", "This formula version is unavailable in the notebook.");
  // Each change breaks a single reference and leaves the rest of the proof whole, so the error
  // shows which lookup failed. A premise and the goal share one error because both are item
  // versions looked up in the state.
  const struct {
    const char* name;
    std::function<void(ChainProof&)> change;
    AppError error;
  } cases[] = {
      {"no context", [](ChainProof& c) { c.proof.context_version_id = "ctx@9"; },
       invalid_request_error("The recorded logic context is unavailable.")},
      {"a premise", [](ChainProof& c) { c.proof.premises.push_back(ItemRef{"z", "z@1"}); }, unavailable},
      {"the goal", [](ChainProof& c) { c.proof.goal = ItemRef{"z", "z@1"}; }, unavailable},
      {"a line", [](ChainProof& c) { c.proof.root.entries.push_back(ProofEntry{std::string("s9")}); },
       invalid_request_error("A proof line is unavailable.")},
  };
  for (const auto& c : cases) {
    // A new chain for each case keeps one case's broken reference from causing the next case's
    // error.
    ChainProof chain = chain_proof();
    c.change(chain);
    const auto input = load_item_logic_context(chain.state, chain.proof);
    ASSERT_FALSE(input) << c.name;
    EXPECT_EQ(input.error(), c.error) << c.name;
  }
  // A goal and a goal step are optional. Their absence is no failure, unlike a goal that is named
  // but cannot be found.
  ChainProof without_goal = chain_proof();
  without_goal.proof.goal.reset();
  without_goal.proof.goal_step_id.reset();
  const auto input = load_item_logic_context(without_goal.state, without_goal.proof);
  ASSERT_TRUE(input);
  EXPECT_FALSE(input->goal);
  EXPECT_FALSE(input->goal_step_id);
}

TEST(ProofReference, OnlyACurrentLoadedVersionResolves) {
  ChainProof chain = chain_proof();
  // The copy keeps the proof id and differs only in its version id. It is appended, so the current
  // version stays at index 0, where the pointer comparison below expects it.
  Proof older = chain.proof;
  older.id = "proof@0";
  chain.state.proof_versions.push_back(older);
  // The document lists this version but no loaded proof carries it. The reference is therefore
  // current and still resolves to nothing, which has an error different from the stale one.
  chain.state.document->proofs.push_back(ProofRef{"listed", "not-loaded"});
  const AppError stale = new_app_error("stale_proof", "The proof changed. Reopen the current version.");
  const struct {
    const char* name;
    json request;
    std::optional<AppError> error;
  } cases[] = {
      {"the current version", {{"proofRef", {{"proofId", "proof"}, {"versionId", "proof@1"}}}}, std::nullopt},
      {"an older version", {{"proofRef", {{"proofId", "proof"}, {"versionId", "proof@0"}}}}, stale},
      {"a reference that does not read", {{"proofRef", "proof@1"}}, invalid_data_error()},
      {"no reference", json::object(), invalid_data_error()},
      {"listed but not loaded", {{"proofRef", {{"proofId", "listed"}, {"versionId", "not-loaded"}}}},
       invalid_request_error("Select a proof in this notebook.")},
  };
  for (const auto& c : cases) {
    const auto proof = resolve_proof_ref(chain.state, read_logic_request(c.request));
    if (c.error) {
      ASSERT_FALSE(proof) << c.name;
      EXPECT_EQ(proof.error(), *c.error) << c.name;
    } else {
      ASSERT_TRUE(proof) << c.name;
      // Addresses are compared, not contents: the answer points into the state's own
      // proof_versions, so it is valid only while that vector lives and is not reallocated.
      EXPECT_EQ(*proof, &chain.state.proof_versions[0]) << c.name;
    }
  }
  // Currency is decided by the document. Without one, even the reference that resolved in the
  // first case is stale, although its version is still loaded.
  chain.state.document.reset();
  EXPECT_EQ(resolve_proof_ref(chain.state, read_logic_request(cases[0].request)).error(), stale);
}

// The chain with an assumption block h (assuming l1) holding line s5.
ChainProof chain_with_hypothesis() {
  ChainProof chain = chain_proof();
  // The block adds the two kinds of item a detach has to find inside the tree: the assumption of a
  // nested block, and the conclusion of a line that only that block holds.
  ProofBlock hypothesis;
  hypothesis.id = "h";
  hypothesis.kind = core::logic::BlockKind::Assumption;
  hypothesis.assumption = ItemRef{"hyp", "hyp@1"};
  hypothesis.entries = {ProofEntry{std::string("s5")}};
  chain.proof.root.entries.push_back(ProofEntry{hypothesis});
  chain.state.steps.push_back(testing::logic_line("s5", "proof", ItemRef{"l5", "l5@1"}, "reiterate", json::array()));
  // Both items and the step must also be listed in the document, since those lists are what a
  // detach shortens.
  chain.state.document->items.push_back(ItemRef{"hyp", "hyp@1"});
  chain.state.document->items.push_back(ItemRef{"l5", "l5@1"});
  chain.state.document->working_step_ids.push_back("s5");
  return chain;
}

TEST(ProofDetach, ARemovedProofTakesItsLinesAndAssumptionsButNotItsArgument) {
  ChainProof chain = chain_with_hypothesis();
  Document document = *chain.state.document;
  // No block of the proof holds this step, so it must survive. A detach that simply emptied the
  // list would fail here.
  document.working_step_ids.push_back("elsewhere");
  // A null replacement means that the proof goes altogether. The steps are passed along because
  // the tree holds only step ids, while the conclusions to be removed are recorded on the steps.
  detach_proof_from_document(chain.state.steps, document, chain.proof, nullptr);
  EXPECT_EQ(document.working_step_ids, std::vector<std::string>{"elsewhere"});
  // The premises and the goal remain, since they state the argument and can stand without a proof.
  // The conclusions of the lines and the assumption hyp are gone.
  EXPECT_EQ(document.items,
            (std::vector<ItemRef>{ref_of(chain.a), ref_of(chain.ab), ref_of(chain.bc), ref_of(chain.goal)}));
}

TEST(ProofDetach, AReplacedProofLeavesWhatTheNewVersionStillUses) {
  ChainProof chain = chain_with_hypothesis();
  Proof replacement = chain.proof;
  replacement.id = "proof@2";
  replacement.premises = {ref_of(chain.a), ref_of(chain.ab)};  // drops B → C
  // Only s1 and s2 stay. The later lines and the whole block h, with its line s5, have no place in
  // the new tree.
  replacement.root.entries = {ProofEntry{std::string("s1")}, ProofEntry{std::string("s2")}};
  Document document = *chain.state.document;
  detach_proof_from_document(chain.state.steps, document, chain.proof, &replacement);
  // Working steps that both versions use keep their place; s5, listed last, goes with its block.
  EXPECT_EQ(document.working_step_ids, (std::vector<std::string>{"s1", "s2"}));
  // Here B → C goes, though plain removal above keeps it: the old version named it as a premise
  // and the new one does not. The goal stays because the replacement, a copy, still names it.
  EXPECT_EQ(document.items, (std::vector<ItemRef>{ref_of(chain.a), ref_of(chain.ab), ref_of(chain.goal),
                                                  ref_of(chain.l1), ref_of(chain.l2)}));
}

}  // namespace
}  // namespace kelvra::app::logic_contexts_test
