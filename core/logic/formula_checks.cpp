#include "core/logic/formula_checks.h"

namespace kelvra::core::logic {

namespace {
MathError checks_not_ready() { return math_error_with_code("operation_unavailable", "This check is not available yet."); }
}  // namespace

bool logic_is_identifier(std::string_view) { return false; }
bool logic_is_reserved_word(std::string_view) { return false; }
MathOutcome<void> logic_check_signature(const std::vector<Symbol>&) { return std::unexpected(checks_not_ready()); }
MathOutcome<void> logic_check_formula(const Formula&, const std::vector<Symbol>&, const std::set<std::string>&) {
  return std::unexpected(checks_not_ready());
}
MathOutcome<void> logic_check_term(const Term&, const std::vector<Symbol>&, const std::set<std::string>&) {
  return std::unexpected(checks_not_ready());
}
bool logic_formulas_equivalent(const Formula&, const Formula&) { return false; }
std::vector<const Term*> logic_collect_atom_terms(const Formula&) { return {}; }
bool formula_mentions_parameter(const Formula&, std::string_view) { return false; }

}  // namespace kelvra::core::logic
