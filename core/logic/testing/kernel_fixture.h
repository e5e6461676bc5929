#pragma once

// The signature the proof kernel's tests share, short names for its symbols,
// the JSON arguments of the rules that take some, and the check of a whole
// proof with a fresh budget.

#include <map>
#include <nlohmann/json_fwd.hpp>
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
std::vector<Symbol> signature();

Formula A();
Formula B();
Formula P(Term t);
Formula Q(Term t);
Formula R(Term s, Term t);
Term c();
Term d();
Term f(Term t);

ProofParameter local(std::string id, std::string name);

nlohmann::json term_argument(const Term& t);
nlohmann::json forall_intro_arguments(nlohmann::json binder, nlohmann::json parameter);
nlohmann::json exists_intro_arguments(nlohmann::json binder, const Term& t);
nlohmann::json exists_elim_arguments(nlohmann::json parameter);
nlohmann::json substitute_arguments(nlohmann::json direction, nlohmann::json occurrences);

// A proof of `goal` over `signature()` whose goal line is "goal".
ProofInput argument(std::map<std::string, Formula> premises, Formula goal, std::vector<Entry> entries);

MathOutcome<ProofCheck> check(const ProofInput& input);

const StepCheck* verdict_of(const ProofCheck& result, std::string_view step_id);

}  // namespace kelvra::core::logic::testing
