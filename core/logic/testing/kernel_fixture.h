#pragma once

// The signature the proof kernel's tests share, short names for its symbols,
// the JSON arguments of the rules that take some, and the check of a whole
// proof with a fresh budget.

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/budget.h"
#include "core/logic/proof.h"
#include "core/logic/proof_kernel.h"
#include "core/logic/testing/formula_builders.h"
#include "core/logic/testing/proof_builders.h"
#include "core/wire/logic_json.h"

namespace kelvra::core::logic::testing {

// Ids differ from names so that a check reading one for the other shows.
inline std::vector<Symbol> signature() {
  return {predicate_symbol("sA", "A", 0), predicate_symbol("sB", "B", 0), predicate_symbol("sP", "P", 1),
          predicate_symbol("sQ", "Q", 1), predicate_symbol("sR", "R", 2), constant_symbol("sc", "c"),
          constant_symbol("sd", "d"),     function_symbol("sf", "f", 1)};
}

inline Formula A() { return atom("sA"); }
inline Formula B() { return atom("sB"); }
inline Formula P(Term t) { return pred("sP", {std::move(t)}); }
inline Formula Q(Term t) { return pred("sQ", {std::move(t)}); }
inline Formula R(Term s, Term t) { return pred("sR", {std::move(s), std::move(t)}); }
inline Term c() { return cnst("sc"); }
inline Term d() { return cnst("sd"); }
inline Term f(Term t) { return apply("sf", {std::move(t)}); }

inline ProofParameter local(std::string id, std::string name) { return {std::move(id), std::move(name)}; }

inline nlohmann::json term_argument(const Term& t) { return {{"term", wire_write_logic_term_value(t)}}; }
inline nlohmann::json forall_intro_arguments(nlohmann::json binder, nlohmann::json parameter) {
  return {{"binderId", std::move(binder)}, {"parameterId", std::move(parameter)}};
}
inline nlohmann::json exists_intro_arguments(nlohmann::json binder, const Term& t) {
  return {{"binderId", std::move(binder)}, {"term", wire_write_logic_term_value(t)}};
}
inline nlohmann::json exists_elim_arguments(nlohmann::json parameter) {
  return {{"parameterId", std::move(parameter)}};
}
inline nlohmann::json substitute_arguments(nlohmann::json direction, nlohmann::json occurrences) {
  return {{"direction", std::move(direction)}, {"occurrences", std::move(occurrences)}};
}

// A proof of `goal` over `signature()` whose goal line is "goal".
inline ProofInput argument(std::map<std::string, Formula> premises, Formula goal, std::vector<Entry> entries) {
  return proof_input(signature(), std::move(premises), std::move(goal), std::move(entries), "goal");
}

inline MathOutcome<ProofCheck> check(const ProofInput& input) {
  VisitBudget budget = start_visit_budget();
  return logic_check_proof(input, budget);
}

inline const StepCheck* verdict_of(const ProofCheck& result, std::string_view step_id) {
  for (const StepCheck& verdict : result.lines) {
    if (verdict.step_id == step_id) return &verdict;
  }
  return nullptr;
}

}  // namespace kelvra::core::logic::testing
