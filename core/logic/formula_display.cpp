#include "core/logic/formula_display.h"

namespace kelvra::core::logic {

std::string logic_display_formula(const Formula&, const std::vector<Symbol>&, const ParameterNamesById&) { return {}; }
std::string logic_display_term(const Term&, const std::vector<Symbol>&, const ParameterNamesById&,
                               const BinderNamesById&) {
  return {};
}
std::string logic_formula_to_latex(const Formula&, const std::vector<Symbol>&, const ParameterNamesById&) { return {}; }

}  // namespace kelvra::core::logic
