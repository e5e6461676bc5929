#pragma once

// Short builders of proofs for the logic engine's tests: lines, citations,
// the four kinds of block and a whole proof input.

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/logic/proof.h"

namespace kelvra::core::logic::testing {

Citation premise_ref(std::string key);
Citation assumption_ref(std::string block_id);
Citation step_ref(std::string step_id);
Subproof discharge(std::string block_id, std::string conclusion_step_id);

// A line of rule version 1.
Entry line(std::string id, Formula formula, std::string rule, std::vector<Citation> citations,
           std::vector<Subproof> subproofs, nlohmann::json arguments);
// With no arguments.
Entry line(std::string id, Formula formula, std::string rule, std::vector<Citation> citations = {},
           std::vector<Subproof> subproofs = {});

Entry assumption_block(std::string id, Formula assumption, std::vector<Entry> entries);
Entry arbitrary_block(std::string id, ProofParameter parameter, std::vector<Entry> entries);
Entry existential_block(std::string id, ProofParameter parameter, Formula assumption, std::vector<Entry> entries);

ProofInput proof_input(std::vector<Symbol> signature, std::map<std::string, Formula> premises,
                       std::optional<Formula> goal, std::vector<Entry> root_entries,
                       std::optional<std::string> goal_step_id);

}  // namespace kelvra::core::logic::testing
