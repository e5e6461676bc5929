/*
 * Builds the JSON objects that describe conditions, rational forms and scalar items. A list of
 * polynomials passes through the single polynomial writer, which in turn uses the expression
 * writer, so all conditions share one shape. Keys come out sorted whatever the order of the
 * assignments, because the default JSON object sorts them.
 */
#include "core/algebra/rational_form_json.h"

#include <nlohmann/json.hpp>

#include "core/algebra/scalar_family.h"
#include "core/latex.h"
#include "core/value_json/expr_json.h"
#include "core/value_json/meaning_json.h"

namespace kelvra::core {

nlohmann::json expr_condition_to_json(const Expr& left, std::string_view op) {
  const Expr zero = make_integer(0);
  nlohmann::json out = nlohmann::json::object();
  out["left"] = wire_write_expr_value(left);
  // The same zero goes into the notation and into "right", so the two cannot disagree.
  out["notation"] = relation_to_latex(op, left, zero);
  out["operator"] = op;
  out["right"] = wire_write_expr_value(zero);
  return out;
}

nlohmann::json wire_write_polynomial_condition_value(const Polynomial& polynomial, std::string_view op) {
  nlohmann::json out = expr_condition_to_json(polynomial_to_expr(polynomial), op == "eq" ? "eq" : "ne");
  // Puts back the caller's operator after the notation was made with "eq" or "ne": "gt" would read
  // "p \ne 0" but keep "gt" here.
  out["operator"] = std::string(op);
  return out;
}

JsonBox polynomials_to_json(const std::vector<Polynomial>& conditions) {
  nlohmann::json out = nlohmann::json::array();
  for (const Polynomial& condition : conditions) {
    out.push_back(wire_write_polynomial_condition_value(condition, "ne"));
  }
  return out;
}

nlohmann::json rational_form_to_json(const RationalForm& form) {
  nlohmann::json out = nlohmann::json::object();
  // Moves the array out of the temporary box, which spares a copy.
  out["conditions"] = std::move(*polynomials_to_json(form.conditions));
  out["kind"] = "expression";
  out["meaning"] = {{"family", {{"id", kScalarFamilyId}, {"version", 2}}},
                    {"payload", wire_write_meaning_value(Meaning(item::Expression{rational_form_to_expr(form)}))}};
  out["notation"] = rational_form_to_latex(form);
  return out;
}

std::string solving_domain_value(bool complex_domain) { return complex_domain ? "complex" : "real"; }

// Has the same shape as a rational form's object but no "conditions" key.
nlohmann::json scalar_item_record(const Meaning& meaning) {
  nlohmann::json record = nlohmann::json::object();
  record["kind"] = "expression";
  record["meaning"] = {{"family", {{"id", kScalarFamilyId}, {"version", 2}}},
                       {"payload", wire_write_meaning_value(meaning)}};
  record["notation"] = scalar_item_latex(meaning);
  return record;
}

}  // namespace kelvra::core
