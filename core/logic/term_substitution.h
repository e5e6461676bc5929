#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/json/node.h"
#include "core/logic/formula.h"

namespace kelvra::core::logic {

// A new term in which every "variable" whose id equals `variable_id` byte for
// byte is a copy of `replacement`; parameters and constants are copied (a
// parameter is never replaced, whatever its id), and an "apply" keeps its
// symbol with its arguments substituted in order. The replacement is copied
// whole: nothing inside it is substituted again. Never fails.
Term logic_substitute_term(const Term& term, std::string_view variable_id, const Term& replacement);

// The instance phi[t/x] of a quantifier body: a copy of `formula` in which
// every variable term with id `variable_id` is a copy of `replacement`, at any
// depth. Binder ids and display names are kept, and the walk goes on inside
// an inner quantifier that binds the same id (checked formulas never have
// one). Never fails.
Formula logic_substitute_variable(const Formula& formula, std::string_view variable_id, const Term& replacement);

// The "term" member of a rule's arguments object (the caller has made sure it
// is present), read as a term and checked with no bound variables against the
// signature and the parameters in scope. A value that is no term object is
// invalid_rule_arguments "Supply a structured object term."; a check fault is
// passed on unchanged.
MathOutcome<Term> logic_read_term_argument(const nlohmann::json& arguments, const std::vector<Symbol>& signature,
                                           const std::set<std::string>& parameter_ids);

// Whether no formula of `first`, no entry of `second` except the one keyed
// `excepted_id`, and not `further` mentions the parameter `parameter_id`.
// Maps are examined in key order and the first mention ends the test.
bool logic_parameter_is_fresh(std::string_view parameter_id, std::optional<std::string_view> excepted_id,
                              const std::map<std::string, Formula>& first,
                              const std::map<std::string, Formula>& second, const Formula& further);

// The fault of an `occurrences` argument that cannot be read as paths,
// whatever the reading failure was: invalid_rule_arguments "Select canonical
// term occurrence paths."
MathError logic_occurrence_paths_error(JsonError failure);

}  // namespace kelvra::core::logic
