#pragma once

// Generic JSON objects (sorted keys) of definedness conditions and rational
// forms, as the engines put them into their results.

#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/algebra/polynomial.h"
#include "core/algebra/rational_form.h"
#include "core/expr.h"

namespace kelvra::core {

// The condition `left op 0`: {left, notation (its LaTeX), operator, right 0}.
nlohmann::json expr_condition_to_json(const Expr& left, std::string_view op);
// The relation p ≠ 0: {left, notation, operator "ne", right 0}.
nlohmann::json condition_to_json(const Polynomial& condition);
nlohmann::json polynomials_to_json(const std::vector<Polynomial>& conditions);
// {conditions, kind "expression", meaning {family {id "scalar-v1", version 2}, payload}, notation}.
nlohmann::json rational_form_to_json(const RationalForm& form);

}  // namespace kelvra::core
