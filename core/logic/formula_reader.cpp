#include "core/logic/formula_reader.h"

namespace kelvra::core::logic {

namespace {
MathError reader_not_ready() { return math_error_with_code("operation_unavailable", "This reading is not available yet."); }
}  // namespace

MathOutcome<std::vector<LogicToken>> logic_tokenize(std::string_view) { return std::unexpected(reader_not_ready()); }
MathOutcome<Formula> logic_read_formula_in_notation(std::string_view, const std::vector<Symbol>&,
                                                    const ParameterIdsByName&, std::string_view, const Notation&) {
  return std::unexpected(reader_not_ready());
}
MathOutcome<Formula> logic_read_formula(std::string_view, const std::vector<Symbol>&, const ParameterIdsByName&,
                                        std::string_view) {
  return std::unexpected(reader_not_ready());
}
MathOutcome<Term> logic_read_term(std::string_view, const std::vector<Symbol>&, const ParameterIdsByName&) {
  return std::unexpected(reader_not_ready());
}

}  // namespace kelvra::core::logic
