/*
 * Builds logic proofs and the document states around them as plain values, without a store. Small
 * builders make the items, citations and proof lines, and chain_proof joins them into one complete
 * proof whose parts refer to each other by id. The state holds copies of those parts, so a later
 * edit to a part must be copied into the state too. Tests extend a state with state_after or
 * state_after_change and pass it to check_proof_of.
 */
#include "app/testing/logic_documents.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json logic_meaning_of(const core::logic::Formula& formula) {
  return {{"family", {{"id", "logic-v1"}, {"version", 1}}},
          {"payload", {{"formula", core::wire_write_formula_value(formula)}, {"kind", "formula"}}}};
}

// One id names both the context and its scope: "ctx" gives "scope-ctx", the same scope logic_item
// derives from its context id. `id` is copied, not moved, because the scope needs it afterwards.
LogicContext logic_context_over(std::string id, std::vector<core::logic::Symbol> signature) {
  LogicContext context;
  context.kind = "logic";
  context.id = id;
  context.notebook_id = kLogicNotebookId;
  context.scope_id = "scope-" + id;
  context.profile = {{"id", "logic-classical-v1"}, {"version", 1}};
  context.domain = {{"kind", "objects"}, {"nonempty", true}};
  context.signature = std::move(signature);
  context.correspondence = {{"id", "mu-pfl-logic-bridge-v1"}, {"version", 1}};
  return context;
}

// The chain proof uses only s:A, s:B and s:C; the other symbols are there for formulas of a test's
// own.
std::vector<core::logic::Symbol> small_signature() {
  using namespace core::logic::testing;
  return {predicate_symbol("s:A", "A", 0), predicate_symbol("s:B", "B", 0), predicate_symbol("s:C", "C", 0),
          predicate_symbol("s:P", "P", 1), predicate_symbol("s:Q", "Q", 1), constant_symbol("s:c", "c")};
}

Item logic_item(std::string item_id, std::string version_id, std::optional<core::logic::Formula> formula,
                std::string context_id) {
  Item item;
  item.id = std::move(version_id);
  item.notebook_id = kLogicNotebookId;
  item.item_id = std::move(item_id);
  item.authored_text = "typed";
  // Reads item.id because `version_id` has been moved from by now. Version a@1 gets the draft id
  // d-a@1.
  item.sources = {nlohmann::json{{"kind", "typed"}, {"draftVersionId", "d-" + item.id}}};
  item.scope_id = "scope-" + context_id;
  // Without a formula the item keeps its text but has no meaning.
  if (formula) item.meaning = logic_meaning_of(*formula);
  item.context_version_id = std::move(context_id);
  return item;
}

ItemRef ref_of(const Item& item) { return ItemRef{item.item_id, item.id}; }

nlohmann::json premise_citation(const ItemRef& ref) {
  return {{"kind", "premise"}, {"itemRef", {{"itemId", ref.item_id}, {"versionId", ref.version_id}}}};
}

nlohmann::json step_citation(const std::string& id) { return {{"kind", "step"}, {"stepId", id}}; }

nlohmann::json assumption_citation(const std::string& block_id) {
  return {{"kind", "assumption"}, {"blockId", block_id}};
}

// `citations` says how the line is justified and `premises` lists the item versions it rests on.
// Nothing here compares them, so the caller keeps them in step: a citation of step s1 goes with
// the item s1 concluded. The evidence and line ids come from the step id, as e-s2 and line-s2 for
// s2. The context and block are fixed, so a line fits only a proof over "ctx" with a block "root".
Step logic_line(std::string id, std::string proof_id, const ItemRef& conclusion, std::string rule_id,
                nlohmann::json citations, std::vector<ItemRef> premises) {
  Step step;
  step.id = id;
  step.notebook_id = kLogicNotebookId;
  step.premises = std::move(premises);
  step.conclusion = {{"ref", {{"itemId", conclusion.item_id}, {"versionId", conclusion.version_id}}}};
  step.context_version_id = "ctx";
  step.relation = "implies";
  step.rule = nlohmann::json{{"profile", "logic-classical-v1"}, {"id", std::move(rule_id)}, {"version", 1}};
  step.explanation = "because";
  step.evidence_ids = {"e-" + id};
  step.logic = nlohmann::json{{"proofId", std::move(proof_id)}, {"lineId", "line-" + id},
                              {"blockId", "root"},           {"citations", std::move(citations)},
                              {"subproofs", nlohmann::json::array()}, {"arguments", nlohmann::json::object()}};
  return step;
}

// Proves B ∧ C from A, A → B and B → C. Step s1 restates A, s2 gets B from A → B and s1, s3 gets C
// from B → C and s2, and s4 joins s2 and s3. The goal and l4 hold the same formula but are
// separate items, so the proof names s4 as the step that reaches the goal.
ChainProof chain_proof() {
  using namespace core::logic::testing;
  ChainProof chain;
  chain.context = logic_context_over("ctx", small_signature());
  const auto A = atom("s:A"), B = atom("s:B"), C = atom("s:C");
  chain.a = logic_item("a", "a@1", A);
  chain.ab = logic_item("ab", "ab@1", implies(A, B));
  chain.bc = logic_item("bc", "bc@1", implies(B, C));
  chain.goal = logic_item("g", "g@1", conj(B, C));
  chain.l1 = logic_item("l1", "l1@1", A);
  chain.l2 = logic_item("l2", "l2@1", B);
  chain.l3 = logic_item("l3", "l3@1", C);
  chain.l4 = logic_item("l4", "l4@1", conj(B, C));

  Proof& proof = chain.proof;
  proof.id = "proof@1";
  proof.notebook_id = kLogicNotebookId;
  proof.proof_id = "proof";
  proof.title = "Chain";
  proof.context_version_id = "ctx";
  proof.premises = {ref_of(chain.a), ref_of(chain.ab), ref_of(chain.bc)};
  proof.goal = ref_of(chain.goal);
  proof.root.id = "root";
  // The entries follow the order of dependence: each step cites only premises or steps listed
  // before it.
  proof.root.entries = {ProofEntry{std::string("s1")}, ProofEntry{std::string("s2")}, ProofEntry{std::string("s3")},
                        ProofEntry{std::string("s4")}};
  proof.goal_step_id = "s4";

  MathDocumentState& state = chain.state;
  state.notebook_id = kLogicNotebookId;
  state.notation = "en";
  // Copies the items, so changing chain.a afterwards leaves the state's item as it was.
  for (const Item* item : {&chain.a, &chain.ab, &chain.bc, &chain.goal, &chain.l1, &chain.l2, &chain.l3, &chain.l4}) {
    state.items.push_back(*item);
  }
  state.steps = {
      logic_line("s1", "proof", ref_of(chain.l1), "premise", {premise_citation(ref_of(chain.a))}, {ref_of(chain.a)}),
      logic_line("s2", "proof", ref_of(chain.l2), "implies_elim",
                 {premise_citation(ref_of(chain.ab)), step_citation("s1")}, {ref_of(chain.ab), ref_of(chain.l1)}),
      logic_line("s3", "proof", ref_of(chain.l3), "implies_elim",
                 {premise_citation(ref_of(chain.bc)), step_citation("s2")}, {ref_of(chain.bc), ref_of(chain.l2)}),
      logic_line("s4", "proof", ref_of(chain.l4), "and_intro", {step_citation("s2"), step_citation("s3")},
                 {ref_of(chain.l2), ref_of(chain.l3)}),
  };
  Document document;
  document.id = "doc@1";
  document.notebook_id = kLogicNotebookId;
  // Taken from the state's items, so the document lists the same eight versions in the same order.
  for (const Item& item : state.items) document.items.push_back(ref_of(item));
  document.working_step_ids = {"s1", "s2", "s3", "s4"};
  document.proofs = {ProofRef{proof.proof_id, proof.id}};
  state.document = std::move(document);
  state.logic_contexts = {chain.context};
  state.proof_versions = {proof};
  return chain;
}

// Appends the new versions and leaves the earlier ones in place, so references to old versions
// still resolve. Only the document is replaced. The state is taken by value, so the caller's own
// copy does not change.
MathDocumentState state_after(MathDocumentState state, const std::vector<Item>& items, const std::vector<Step>& steps,
                              const Document& document, const Proof& proof) {
  for (const Item& item : items) state.items.push_back(item);
  state.steps.insert(state.steps.end(), steps.begin(), steps.end());
  state.document = document;
  state.proof_versions.push_back(proof);
  return state;
}

ChainProof typed_chain_proof() {
  ChainProof chain = chain_proof();
  const std::vector<std::pair<Item*, const char*>> texts{
      {&chain.a, "A"},  {&chain.ab, "A → B"}, {&chain.bc, "B → C"}, {&chain.goal, "B ∧ C"},
      {&chain.l1, "A"}, {&chain.l2, "B"},     {&chain.l3, "C"},     {&chain.l4, "B ∧ C"}};
  // The state has its own copies of the items, so they are rebuilt from the edited ones in the
  // same order. Only the text changes; ids and meanings stay, so the steps, document and proof
  // still refer to them correctly.
  chain.state.items.clear();
  for (auto& [item, text] : texts) {
    item->authored_text = text;
    chain.state.items.push_back(*item);
  }
  return chain;
}

nlohmann::json logic_command(nlohmann::json payload) { return {{"payload", std::move(payload)}}; }

// Throws when the proof's input cannot be loaded or the checker returns an error, so a returned
// check comes from a run that finished. Each call starts a fresh visit budget, so earlier checks
// do not use it up.
core::logic::ProofCheck check_proof_of(const MathDocumentState& state, const Proof& proof) {
  auto input = load_item_logic_context(state, proof);
  if (!input) throw std::logic_error(input.error().message);
  core::VisitBudget budget = core::start_visit_budget();
  auto checked = core::logic::logic_check_proof(*input, budget);
  if (!checked) throw std::logic_error(checked.error().message);
  return *checked;
}

// Does for a computed change what state_after does for separate parts, and adds the change's logic
// contexts as well. Fields of the change not named here are not carried over.
MathDocumentState state_after_change(MathDocumentState state, const MathDocumentChange& change) {
  for (const Item& item : change.items) state.items.push_back(item);
  state.steps.insert(state.steps.end(), change.steps.begin(), change.steps.end());
  state.logic_contexts.insert(state.logic_contexts.end(), change.logic_contexts.begin(), change.logic_contexts.end());
  state.proof_versions.insert(state.proof_versions.end(), change.proof_versions.begin(), change.proof_versions.end());
  // A change without a document leaves the current one in place.
  if (change.document) state.document = change.document;
  return state;
}

}  // namespace kelvra::app::testing
