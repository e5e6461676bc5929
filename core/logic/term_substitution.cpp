#include "core/logic/term_substitution.h"

namespace kelvra::core::logic {

Term logic_substitute_term(const Term& term, std::string_view variable_id, const Term& replacement) {
  if (const auto* variable = std::get_if<term::Variable>(&term)) {
    return variable->id == variable_id ? replacement : term;
  }
  if (const auto* apply = std::get_if<term::Apply>(&term)) {
    term::Apply result;
    result.symbol_id = apply->symbol_id;
    result.arguments.reserve(apply->arguments.size());
    for (const Term& argument : apply->arguments) {
      result.arguments.push_back(logic_substitute_term(argument, variable_id, replacement));
    }
    return result;
  }
  return term;
}

}  // namespace kelvra::core::logic
