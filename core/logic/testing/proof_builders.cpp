/*
 * Builds the parts of a proof and the whole ProofInput for tests. Lines and blocks both come back
 * as Entry, so a list of entries can mix them and blocks can nest. proof_input then places the
 * outermost entries in a root block. Nothing is checked here, so malformed proofs can be built as
 * well.
 */
#include "core/logic/testing/proof_builders.h"

#include <nlohmann/json.hpp>

namespace kelvra::core::logic::testing {

Citation premise_ref(std::string key) { return citation::Premise{std::move(key)}; }

Citation assumption_ref(std::string block_id) { return citation::Assumption{std::move(block_id)}; }

Citation step_ref(std::string step_id) { return citation::Step{std::move(step_id)}; }

// Names a block and the step in it that serves as its conclusion, both by id alone; whether they
// exist is not looked at.
Subproof discharge(std::string block_id, std::string conclusion_step_id) {
  return {std::move(block_id), std::move(conclusion_step_id)};
}

Entry line(std::string id, Formula formula, std::string rule, std::vector<Citation> citations,
           std::vector<Subproof> subproofs, nlohmann::json arguments) {
  // The fields are set by name because several have the same type and could be mixed up in a
  // positional list.
  Line result;
  result.id = std::move(id);
  result.formula = std::move(formula);
  result.rule = std::move(rule);
  result.rule_version = 1;
  result.citations = std::move(citations);
  result.subproofs = std::move(subproofs);
  result.arguments = std::move(arguments);
  return entry::Line{std::move(result)};
}

Entry assumption_block(std::string id, Formula assumption, std::vector<Entry> entries) {
  // The two optional places are the assumption and then the parameter. This kind fills the first,
  // an arbitrary block the second, an existential block both and the root neither.
  return entry::Block{Block{std::move(id), BlockKind::Assumption, std::move(assumption), std::nullopt, std::move(entries)}};
}

Entry arbitrary_block(std::string id, ProofParameter parameter, std::vector<Entry> entries) {
  return entry::Block{Block{std::move(id), BlockKind::Arbitrary, std::nullopt, std::move(parameter), std::move(entries)}};
}

Entry existential_block(std::string id, ProofParameter parameter, Formula assumption, std::vector<Entry> entries) {
  return entry::Block{
      Block{std::move(id), BlockKind::Existential, std::move(assumption), std::move(parameter), std::move(entries)}};
}

// Goal and goal step are both optional, so an input without either can be built.
ProofInput proof_input(std::vector<Symbol> signature, std::map<std::string, Formula> premises,
                       std::optional<Formula> goal, std::vector<Entry> root_entries,
                       std::optional<std::string> goal_step_id) {
  ProofInput input;
  input.signature = std::move(signature);
  input.premises = std::move(premises);
  input.goal = std::move(goal);
  // The root block always has the id "root", which is also what a citation or error about it would
  // have to name.
  input.root = Block{"root", BlockKind::Root, std::nullopt, std::nullopt, std::move(root_entries)};
  input.goal_step_id = std::move(goal_step_id);
  return input;
}

Entry line(std::string id, Formula formula, std::string rule, std::vector<Citation> citations,
           std::vector<Subproof> subproofs) {
  // An empty object is passed explicitly because a default-constructed json value is null. The
  // sixth argument selects the other overload, so this call does not recurse.
  return line(std::move(id), std::move(formula), std::move(rule), std::move(citations), std::move(subproofs),
              nlohmann::json::object());
}

}  // namespace kelvra::core::logic::testing
