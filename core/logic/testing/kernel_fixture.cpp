/*
 * Supplies the proof kernel's tests with one common signature, builders for its symbols, JSON
 * arguments for rules, and a way to run a check and look up the verdict on one step. A test puts
 * lines and blocks into argument, passes the result to check and reads single verdicts through
 * verdict_of.
 */
#include "core/logic/testing/kernel_fixture.h"

#include <nlohmann/json.hpp>

namespace kelvra::core::logic::testing {

// The symbol builders below use these ids, not the names, so an id changed here must be changed
// there too.
std::vector<Symbol> signature() {
  return {predicate_symbol("sA", "A", 0), predicate_symbol("sB", "B", 0), predicate_symbol("sP", "P", 1),
          predicate_symbol("sQ", "Q", 1), predicate_symbol("sR", "R", 2), constant_symbol("sc", "c"),
          constant_symbol("sd", "d"),     function_symbol("sf", "f", 1)};
}

Formula A() { return atom("sA"); }

Formula B() { return atom("sB"); }

Formula P(Term t) { return pred("sP", {std::move(t)}); }

Formula Q(Term t) { return pred("sQ", {std::move(t)}); }

Formula R(Term s, Term t) { return pred("sR", {std::move(s), std::move(t)}); }

Term c() { return cnst("sc"); }

Term d() { return cnst("sd"); }

Term f(Term t) { return apply("sf", {std::move(t)}); }

ProofParameter local(std::string id, std::string name) { return {std::move(id), std::move(name)}; }

nlohmann::json term_argument(const Term& t) { return {{"term", wire_write_logic_term_value(t)}}; }

// Both values may be any JSON, so a test can also pass one that is not a string.
nlohmann::json forall_intro_arguments(nlohmann::json binder, nlohmann::json parameter) {
  return {{"binderId", std::move(binder)}, {"parameterId", std::move(parameter)}};
}

nlohmann::json exists_intro_arguments(nlohmann::json binder, const Term& t) {
  return {{"binderId", std::move(binder)}, {"term", wire_write_logic_term_value(t)}};
}

nlohmann::json exists_elim_arguments(nlohmann::json parameter) { return {{"parameterId", std::move(parameter)}}; }

nlohmann::json substitute_arguments(nlohmann::json direction, nlohmann::json occurrences) {
  return {{"direction", std::move(direction)}, {"occurrences", std::move(occurrences)}};
}

ProofInput argument(std::map<std::string, Formula> premises, Formula goal, std::vector<Entry> entries) {
  // The goal step is named "goal", but no such line is added; the entries have to bring a line
  // with that id themselves.
  return proof_input(signature(), std::move(premises), std::move(goal), std::move(entries), "goal");
}

MathOutcome<ProofCheck> check(const ProofInput& input) {
  // Every call starts its own budget, so several checks in one test do not draw on the same one.
  VisitBudget budget = start_visit_budget();
  return logic_check_proof(input, budget);
}

// Returns the first verdict with this id, or nullptr if there is none. The pointer leads into
// result.lines, so result must outlive it and may not be a temporary.
const StepCheck* verdict_of(const ProofCheck& result, std::string_view step_id) {
  for (const StepCheck& verdict : result.lines) {
    if (verdict.step_id == step_id) return &verdict;
  }
  return nullptr;
}

}  // namespace kelvra::core::logic::testing
