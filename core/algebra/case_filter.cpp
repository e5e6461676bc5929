/*
 * Removes from a record the cases whose conditions contradict the assumptions or the record's own
 * conditions. Each condition is turned into a scaled polynomial with the set of signs it may take;
 * conditions on the same polynomial intersect their sets, and an empty set is a contradiction. The
 * assumptions and the record's conditions form a base list, and each case extends a copy of it.
 * Different polynomials are never compared, so x > 1 together with x < 0 is not noticed, and a
 * kept case is not proved possible.
 */
#include "core/algebra/case_filter.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

#include "core/algebra/item_evaluation.h"
#include "core/algebra/solving_helpers.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/value_json/expr_json.h"

namespace kelvra::core {
namespace {

// The signs at which "p op 0" holds; only the six operators are read.
MathOutcome<SignSet> sign_set_of(std::string_view op) {
  SignSet signs;
  // Trying the three signs turns an operator into a set: "ge" gives zero and positive, "ne" gives
  // negative and positive.
  for (const int sign : {-1, 0, 1}) {
    auto holds = sign_satisfies_relation(sign, op);
    if (!holds) return std::unexpected(std::move(holds.error()));
    (sign < 0 ? signs.negative : sign == 0 ? signs.zero : signs.positive) = *holds;
  }
  return signs;
}

bool sign_in(const SignSet& signs, int sign) {
  return sign < 0 ? signs.negative : sign == 0 ? signs.zero : signs.positive;
}

bool is_empty(const SignSet& signs) { return !signs.negative && !signs.zero && !signs.positive; }

// The array under the key, or none when it is missing or not an array.
const nlohmann::json* array_at(const nlohmann::json& object, const char* key) {
  // The pointer refers into the record itself, so the record must not be changed while it is in
  // use.
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found != object.end() && found->is_array() ? &*found : nullptr;
}

// Adds the condition object {left, operator, right} as a constraint on
// left − right; `missing_operator` stands in for an absent operator text,
// `unreadable` is the failure for a side that is not an expression.
MathOutcome<bool> add_condition_entry(std::vector<SignConstraint>& constraints, const nlohmann::json& entry,
                                      std::string_view missing_operator, const MathError& unreadable,
                                      ComputationBudget& budget) {
  if (!entry.is_object() || !entry.contains("left") || !entry.contains("right")) {
    return std::unexpected(unreadable);
  }
  auto left = wire_read_expr_value(entry.at("left"));
  auto right = wire_read_expr_value(entry.at("right"));
  if (!left || !right) return std::unexpected(unreadable);
  // Moving everything to one side lets a single polynomial carry the condition: x < 3 becomes x -
  // 3 with "lt".
  auto form = expr_to_rational_form(expr_difference(*left, *right), budget);
  if (!form) return std::unexpected(std::move(form.error()));
  const auto op = entry.find("operator");
  // An operator that is present but not a string also falls back to the default, which is "ne" for
  // definedness conditions and "eq" for case conditions.
  const std::string text =
      op != entry.end() && op->is_string() ? op->get<std::string>() : std::string(missing_operator);
  return add_sign_constraint(constraints, *form, text, budget);
}

}  // namespace

// Answers false when the constraint cannot hold with those already listed, and true when no
// contradiction shows. The list is updated in place, even when the answer is false.
MathOutcome<bool> add_sign_constraint(std::vector<SignConstraint>& constraints, const RationalForm& form,
                                      std::string_view op, ComputationBudget& budget) {
  auto signs = sign_set_of(op);
  if (!signs) return std::unexpected(std::move(signs.error()));
  // Where the denominator is nonzero, numerator × denominator has the sign
  // of the form.
  auto product = polynomial_multiply(form.numerator, form.denominator, budget);
  if (!product) return std::unexpected(std::move(product.error()));

  Polynomial polynomial = std::move(*product);
  // The zero polynomial has no first coefficient to divide by; it goes on to the constant test as
  // it is.
  if (!polynomial.is_zero()) {
    // Dividing by the first coefficient makes scalar multiples of one
    // polynomial meet as the same constraint.
    const BoundedRational& first = polynomial.terms().begin()->second;
    // Dividing by a negative number flips the sign of the polynomial, so the allowed signs flip
    // too: -2x < 0 becomes x with only positive allowed. `first` refers into `polynomial`, so its
    // uses must come before the assignment below.
    if (rational_is_negative(first)) std::swap(signs->negative, signs->positive);
    auto inverse = rational_divide(rational_one(), first);
    if (!inverse) return std::unexpected(std::move(inverse.error()));
    auto scaled = polynomial_scale(polynomial, *inverse, budget);
    if (!scaled) return std::unexpected(std::move(scaled.error()));
    polynomial = std::move(*scaled);
  }

  // A constant is settled at once and never listed. For -2 > 0, scaling gives 1 and the swap
  // leaves only negative allowed, so the answer is false.
  if (const auto constant = polynomial_constant_value(polynomial)) return sign_in(*signs, rational_sign(*constant));
  const auto listed = std::ranges::find(constraints, polynomial, &SignConstraint::polynomial);
  // A new polynomial needs no test for emptiness, since each of the six operators allows at least
  // one sign.
  if (listed == constraints.end()) {
    constraints.push_back(SignConstraint{std::move(polynomial), *signs});
    return true;
  }
  // Only signs allowed by both remain: x ≥ 0 and x ≤ 0 leave zero, and adding x ≠ 0 leaves
  // nothing.
  listed->signs.negative = listed->signs.negative && signs->negative;
  listed->signs.zero = listed->signs.zero && signs->zero;
  listed->signs.positive = listed->signs.positive && signs->positive;
  return !is_empty(listed->signs);
}

// The record is written only at the end, so a failure on the way leaves it as it was.
MathOutcome<void> filter_cases_by_assumptions(nlohmann::json& record, std::span<const AssumptionForm> assumptions,
                                              ComputationBudget& budget) {
  if (!record.is_object()) return std::unexpected(invalid_case_condition_error());

  std::vector<SignConstraint> constraints;
  bool consistent = true;
  for (const AssumptionForm& assumption : assumptions) {
    // An assumption also implies that its form is defined, so each definedness condition joins the
    // base list as nonzero.
    for (const Polynomial& condition : assumption.form.conditions) {
      auto form = expr_to_rational_form(polynomial_to_expr(condition), budget);
      if (!form) return std::unexpected(std::move(form.error()));
      auto added = add_sign_constraint(constraints, *form, "ne", budget);
      if (!added) return std::unexpected(std::move(added.error()));
      // A contradiction does not stop the loop; later assumptions are still read, and their
      // failures still reported.
      consistent = consistent && *added;
    }
    auto added = add_sign_constraint(constraints, assumption.form, assumption.op, budget);
    if (!added) return std::unexpected(std::move(added.error()));
    consistent = consistent && *added;
  }
  if (const nlohmann::json* conditions = array_at(record, "conditions")) {
    for (const nlohmann::json& entry : *conditions) {
      auto added = add_condition_entry(constraints, entry, "ne", invalid_definedness_condition_error(), budget);
      if (!added) return std::unexpected(std::move(added.error()));
      consistent = consistent && *added;
    }
  }

  nlohmann::json kept = nlohmann::json::array();
  // After a contradiction the cases are not read at all, so an unreadable condition inside one
  // goes unreported.
  if (consistent) {
    if (const nlohmann::json* cases = array_at(record, "cases")) {
      for (const nlohmann::json& entry : *cases) {
        // Each case works on its own copy, so its conditions cannot rule out the cases after it.
        std::vector<SignConstraint> case_constraints = constraints;
        bool possible = true;
        // Every condition is added, so a later unreadable one still fails.
        if (const nlohmann::json* conditions = array_at(entry, "conditions")) {
          for (const nlohmann::json& condition : *conditions) {
            auto added = add_condition_entry(case_constraints, condition, "eq", invalid_case_condition_error(), budget);
            if (!added) return std::unexpected(std::move(added.error()));
            possible = possible && *added;
          }
        }
        // A case without a conditions array adds no constraint and is kept.
        if (possible) kept.push_back(entry);
      }
    }
  }

  // The key is written even when the record had no cases, as an empty array. An empty list alone
  // does not mean an empty domain; that mark is set only when the base list contradicts itself.
  record["cases"] = std::move(kept);
  if (!consistent) record["admissibleDomain"] = "empty";
  return {};
}

}  // namespace kelvra::core
