/*
 * Turns JSON elements into construction parameters and function pieces, stopping at the first
 * element that is refused, so a caller gets the complete list or an error. Each list reader hands
 * its elements to a single-element reader and passes one budget through all the domain reads. The
 * parameter reader also carries a set of names from element to element, which is how a repeated
 * name is noticed.
 */
#include "app/foundation/geometry/parameters_and_pieces.h"

#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/real_domains.h"
#include "app/json/command_arguments.h"
#include "core/functions/function_reader.h"
#include "core/json/member.h"

namespace kelvra::app {

// `names` holds the symbols taken so far and is changed here. The name goes in before the domain
// is read, so it stays in the set even when the domain is then refused.
Result<ConstructionParameter> read_construction_parameter(const nlohmann::json& element, NameSet& names,
                                                          std::string_view construction_id,
                                                          core::ComputationBudget& budget) {
  auto name = require_text_field(element, "name");
  if (!name) return std::unexpected(std::move(name.error()));
  // A name that does not read at all is refused like one that reads as
  // more than a symbol: either way it names no parameter.
  auto read = core::functions_read_expression(*name);
  const auto* symbol = read ? std::get_if<core::function_expr::Symbol>(&read->variant()) : nullptr;
  // The null test must come first, since insert reads through the pointer. "a + 1" reads but is no
  // symbol, so it is refused; a second "a" fails at the insert. Uniqueness goes by the symbol's
  // id, not by the raw text.
  if (symbol == nullptr || !names.insert(symbol->id).second) {
    return std::unexpected(invalid_request_error("Choose distinct parameter identifiers."));
  }
  // An id that is absent or not text is replaced, not refused: parameter "t" of construction "C"
  // becomes "C:parameter:t".
  const nlohmann::json& id = core::json_member_or_null(element, "id");
  auto domain = read_real_domain_value(core::json_member_or_null(element, "domain"), budget);
  if (!domain) return std::unexpected(std::move(domain.error()));
  return ConstructionParameter{
      id.is_string() ? id.get<std::string>() : std::string(construction_id) + ":parameter:" + *name, *name,
      std::move(*domain)};
}

Result<std::vector<ConstructionParameter>> geometry_read_parameters(const std::vector<nlohmann::json>& parameters,
                                                                    std::string_view prefix,
                                                                    core::ComputationBudget& budget) {
  // The set starts empty on each call, so names must be distinct within one list only. An empty
  // list succeeds with no parameters.
  NameSet names;
  std::vector<ConstructionParameter> read;
  for (const nlohmann::json& element : parameters) {
    auto parameter = read_construction_parameter(element, names, prefix, budget);
    if (!parameter) return std::unexpected(std::move(parameter.error()));
    read.push_back(std::move(*parameter));
  }
  return read;
}

// The domain is read before the expression, so when both are bad the caller sees the domain's
// refusal. The expression may use what `names` provides.
Result<core::Piece> read_function_piece(const nlohmann::json& element, std::string_view input_symbol_id,
                                        const NamesInScope& names, core::ComputationBudget& budget) {
  auto domain = read_real_domain_value(core::json_member_or_null(element, "domain"), budget);
  if (!domain) return std::unexpected(std::move(domain.error()));
  auto expression = read_geometry_value_expression(core::json_member_or_null(element, "expression"), names);
  if (!expression) return std::unexpected(std::move(expression.error()));
  return core::Piece{std::string(input_symbol_id), std::move(*domain), std::move(*expression)};
}

Result<std::vector<core::Piece>> functions_read_pieces(const std::vector<nlohmann::json>& pieces,
                                                       std::string_view input_symbol_id, const NamesInScope& names,
                                                       core::ComputationBudget& budget) {
  // Pieces keep the order of the request, and all of them share the same input symbol.
  std::vector<core::Piece> read;
  for (const nlohmann::json& element : pieces) {
    auto piece = read_function_piece(element, input_symbol_id, names, budget);
    if (!piece) return std::unexpected(std::move(piece.error()));
    read.push_back(std::move(*piece));
  }
  return read;
}

}  // namespace kelvra::app
