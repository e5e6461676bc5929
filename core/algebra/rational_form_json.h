#pragma once

// Generic JSON objects (sorted keys) of definedness conditions, rational
// forms and the parts of a solving answer, as the engines put them into
// their results.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/expr.h"
#include "core/json/json_box.h"
#include "core/meaning.h"
#include "core/rational_forms/polynomial.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// The condition `left op 0`: {left, notation (its LaTeX), operator, right 0}.
nlohmann::json expr_condition_to_json(const Expr& left, std::string_view op);
// The relation p = 0 ("eq") or p ≠ 0 ("ne"): {left p, notation "p = 0" or
// "p \ne 0", operator, right 0}. Any operator other than "eq" is written
// with the sign of "ne".
nlohmann::json wire_write_polynomial_condition_value(const Polynomial& polynomial, std::string_view op);
// One p ≠ 0 per definedness condition, in order, in a box.
JsonBox polynomials_to_json(const std::vector<Polynomial>& conditions);
// {conditions, kind "expression", meaning {family {id "scalar-v1", version 2}, payload}, notation}.
nlohmann::json rational_form_to_json(const RationalForm& form);

// The `domain` of a solving answer: "complex" when solving over the complex
// numbers, "real" otherwise.
std::string solving_domain_value(bool complex_domain);

// A new notebook item holding the meaning: {kind "expression", meaning
// {family {id "scalar-v1", version 2}, payload}, notation}, keys sorted.
nlohmann::json scalar_item_record(const Meaning& meaning);

}  // namespace kelvra::core
