#pragma once

// Loaded states holding logic proofs, for the logic foundation's tests: logic
// items of formulas, working steps that are proof lines, and one small proof
// built from them that the kernel accepts.

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/foundation/logic/logic_contexts.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "core/budget.h"
#include "core/logic/formula.h"
#include "core/logic/proof_kernel.h"
#include "core/logic/testing/formula_builders.h"
#include "core/wire/logic_json.h"

namespace kelvra::app::testing {

inline constexpr const char* kLogicNotebookId = "n1";

// The meaning a logic item carries, written out here rather than by the
// code under test.
nlohmann::json logic_meaning_of(const core::logic::Formula& formula);

LogicContext logic_context_over(std::string id, std::vector<core::logic::Symbol> signature);

// A, B, C: three propositions; P, Q: unary predicates; c: a constant.
std::vector<core::logic::Symbol> small_signature();

Item logic_item(std::string item_id, std::string version_id, std::optional<core::logic::Formula> formula,
                std::string context_id = "ctx");

ItemRef ref_of(const Item& item);

nlohmann::json premise_citation(const ItemRef& ref);
nlohmann::json step_citation(const std::string& id);
nlohmann::json assumption_citation(const std::string& block_id);

// A proof line of rule version 1 under the classical profile, in the root
// block, whose line id is "line-" followed by its step id.
Step logic_line(std::string id, std::string proof_id, const ItemRef& conclusion, std::string rule_id,
                nlohmann::json citations, std::vector<ItemRef> premises = {});

// A, A → B, B → C ⊢ B ∧ C in four lines, each a step of the state:
//   s1 A by premise; s2 B from A → B and s1; s3 C from B → C and s2;
//   s4 B ∧ C from s2 and s3, the goal step.
// Lines 3 and 4 rest on line 2, and line 4 on line 3 too.
struct ChainProof {
  MathDocumentState state;
  LogicContext context;
  Proof proof;
  Item a, ab, bc, goal;          // premises and goal
  Item l1, l2, l3, l4;           // the lines' conclusion items
};

ChainProof chain_proof();

// The state as it will read once a change is stored: its items, steps and
// document added, the proof version replacing the loaded ones.
MathDocumentState state_after(MathDocumentState state, const std::vector<Item>& items, const std::vector<Step>& steps,
                              const Document& document, const Proof& proof);

// The chain proof with each formula item's authored text its formula as a
// student types it, so that edits may read the items again.
ChainProof typed_chain_proof();

// The command envelope of a logic edit.
nlohmann::json logic_command(nlohmann::json payload);

// The kernel's check of a proof version of the state (a proof that does not
// load or check throws: the test fails where it is used).
core::logic::ProofCheck check_proof_of(const MathDocumentState& state, const Proof& proof);

// The state as it will read once the change is stored: its items, steps,
// contexts, proof versions and document.
MathDocumentState state_after_change(MathDocumentState state, const MathDocumentChange& change);

}  // namespace kelvra::app::testing
