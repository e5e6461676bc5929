#pragma once

// The parameters of a proposed construction and the pieces of a proposed
// piecewise function, read element by element from a request. (Dropping a
// symbol's given values from a context is remove_given_values_for of the scalar
// review helpers.)

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/exact_inputs/value_expressions.h"
#include "app/foundation/geometry/definition_cycles.h"
#include "app/json/geometry_json.h"
#include "core/budget.h"
#include "core/functions/function_expr.h"

namespace kelvra::app {

// One element of `parameters`: `name` a required text (invalid_request
// "Missing name."), read in expression notation as a single symbol not
// among `names` (else, an unreadable name included, invalid_request "Choose
// distinct parameter identifiers."), then added to
// `names`; `id` the element's text `id`, else constructionId ":parameter:"
// name; `domain` (null when absent) through read_real_domain_value.
Result<ConstructionParameter> read_construction_parameter(const nlohmann::json& element, NameSet& names,
                                                          std::string_view construction_id,
                                                          core::ComputationBudget& budget);

// Every element in order, ids defaulted with `prefix`; the first failure is
// the result.
Result<std::vector<ConstructionParameter>> geometry_read_parameters(const std::vector<nlohmann::json>& parameters,
                                                                    std::string_view prefix,
                                                                    core::ComputationBudget& budget);

// One element of `pieces`: its `domain` (null when absent) through
// read_real_domain_value, then its `expression` through
// read_geometry_value_expression; the piece's argument is the input's
// symbol id.
Result<core::Piece> read_function_piece(const nlohmann::json& element, std::string_view input_symbol_id,
                                        const NamesInScope& names, core::ComputationBudget& budget);

// Every element in order; the first failure is the result.
Result<std::vector<core::Piece>> functions_read_pieces(const std::vector<nlohmann::json>& pieces,
                                                       std::string_view input_symbol_id, const NamesInScope& names,
                                                       core::ComputationBudget& budget);

}  // namespace kelvra::app
