#include "core/algebra/both_sides.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/item_evaluation.h"
#include "core/algebra/rational_form_json.h"
#include "core/algebra/solving_helpers.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {
namespace {

// The operator after both sides are multiplied or divided by a negative term.
nlohmann::json relation_record(const item::Relation& relation) { return scalar_item_record(Meaning(relation)); }

item::Relation combined_relation(std::string op, std::string_view operation, const Expr& term,
                                 const item::Relation& relation) {
  return item::Relation{std::move(op), build_both_sides_expression(operation, term, relation.left),
                        build_both_sides_expression(operation, term, relation.right)};
}

// One case of multiplying or dividing, under the term compared with 0 by
// `sign_case`.
nlohmann::json sign_case_record(std::string_view sign_case, std::string_view operation, const Expr& term,
                                const item::Relation& relation) {
  nlohmann::json out = nlohmann::json::object();
  out["conditions"] = nlohmann::json::array({expr_condition_to_json(term, sign_case)});
  if (sign_case == "eq") {
    // Nothing can be undone after multiplying by zero, and dividing by it is
    // undefined: the relation stays as it was.
    out["result"] = relation_record(relation);
    out["retainsOriginal"] = true;
    return out;
  }
  const std::string op =
      sign_case == "lt" ? std::string(reverse_relation_code(relation.op).value_or(relation.op)) : relation.op;
  out["result"] = relation_record(combined_relation(op, operation, term, relation));
  out["retainsOriginal"] = false;
  return out;
}

}  // namespace

MathOutcome<nlohmann::json> apply_to_both_sides(const ScalarItem& relation, std::string_view operation,
                                                const Expr& term, ComputationBudget& budget) {
  const auto* selected = std::get_if<item::Relation>(&relation);
  if (selected == nullptr) {
    return std::unexpected(math_error_with_code(kCodeRelationRequired, "Select a relation for this transformation."));
  }
  auto form = expr_to_rational_form(term, budget);
  if (!form) return std::unexpected(form.error());

  nlohmann::json cases = nlohmann::json::array();
  if (operation == kAddBothSides) {
    nlohmann::json only = nlohmann::json::object();
    only["conditions"] = nlohmann::json::array();
    only["result"] = relation_record(combined_relation(selected->op, operation, term, *selected));
    cases.push_back(std::move(only));
  } else {
    // An equation or its negation holds for a nonzero factor of either sign;
    // an order relation needs the sign to know its direction.
    std::vector<std::string_view> sign_cases = {"gt", "lt", "eq"};
    if (selected->op == "eq" || selected->op == "ne") sign_cases = {"ne", "eq"};
    auto constant = rational_form_constant_value(*form);
    if (!constant) return std::unexpected(constant.error());
    std::optional<int> known_sign;
    if (*constant) known_sign = sgn((*constant)->numerator());
    for (std::string_view sign_case : sign_cases) {
      if (known_sign) {
        auto holds = sign_satisfies_relation(*known_sign, sign_case);
        if (!holds) return std::unexpected(holds.error());
        if (!*holds) continue;
      }
      cases.push_back(sign_case_record(sign_case, operation, term, *selected));
    }
  }

  nlohmann::json out = nlohmann::json::object();
  out["cases"] = std::move(cases);
  out["conditions"] = polynomials_to_json(form->conditions);
  out["exhaustive"] = true;
  out["kind"] = "cases";
  return out;
}

}  // namespace kelvra::core
