/*
 * Judges a read item exactly once some of its symbols have values. The values are substituted into
 * an expression, the result is brought to rational form and a constant is taken from that form; a
 * relation is then decided by the sign of left minus right. Two outcomes stay apart throughout: a
 * failure travels as an unexpected error, while a side that is undefined at the values yields an
 * empty optional. evaluate_item_at branches on the kind of item, and item_holds_at condenses its
 * record to a single yes or no.
 */
#include "core/algebra/item_evaluation.h"

#include <algorithm>
#include <iterator>

#include "core/latex.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::core {
namespace {

// Empty as soon as one side has no value, so a missing side reaches the caller as an unjudged
// relation; only a failed subtraction becomes an error.
MathOutcome<std::optional<BoundedRational>> difference_of(const std::optional<BoundedRational>& left,
                                                          const std::optional<BoundedRational>& right) {
  if (!left || !right) return std::optional<BoundedRational>();
  auto difference = rational_subtract(*left, *right);
  if (!difference) return std::unexpected(difference.error());
  return std::optional<BoundedRational>(std::move(*difference));
}

}  // namespace

bool relation_holds_for_sign(int sign, std::string_view op) {
  if (op == "eq") return sign == 0;
  if (op == "ne") return sign != 0;
  if (op == "lt") return sign < 0;
  if (op == "le") return sign <= 0;
  if (op == "gt") return sign > 0;
  return sign >= 0;
}

MathOutcome<bool> sign_satisfies_relation(int sign, std::string_view op) {
  static constexpr std::string_view kOperators[] = {"eq", "ne", "lt", "le", "gt", "ge"};
  // Without this check a text such as "gte" would fall through to the last branch of
  // relation_holds_for_sign and be answered as "ge".
  if (std::ranges::find(kOperators, op) == std::end(kOperators)) {
    return std::unexpected(math_error_with_code(kCodeRelationRequired, "Choose an equality or order relation."));
  }
  return relation_holds_for_sign(sign, op);
}

MathOutcome<std::optional<RationalForm>> expr_form_at(const Expr& expression, const SymbolValues& values,
                                                     ComputationBudget& budget) {
  const Expr bound = substitute_expr_symbols(expression, values);
  auto form = expr_to_rational_form(bound, budget);
  if (form) return std::optional<RationalForm>(std::move(*form));
  // Undefined at these values is no error: the side simply has no value.
  if (form.error().code == "undefined_expression") return std::optional<RationalForm>();
  return std::unexpected(form.error());
}

MathOutcome<std::optional<BoundedRational>> evaluate_expr_at(const Expr& expression, const SymbolValues& values,
                                                            ComputationBudget& budget) {
  auto form = expr_form_at(expression, values, budget);
  if (!form) return std::unexpected(form.error());
  // Two layers are unwrapped here: the outcome says whether the computation worked, the optional
  // whether the expression is defined. Only past both may the form be read.
  if (!*form) return std::optional<BoundedRational>();
  return rational_form_constant_value(**form);
}

MathOutcome<RelationEvaluation> evaluate_relation_sides(std::string_view op, const Expr& left, const Expr& right,
                                                        const SymbolValues& values, ComputationBudget& budget) {
  RelationEvaluation evaluation;
  evaluation.op = std::string(op);
  auto left_value = evaluate_expr_at(left, values, budget);
  if (!left_value) return std::unexpected(left_value.error());
  auto right_value = evaluate_expr_at(right, values, budget);
  if (!right_value) return std::unexpected(right_value.error());
  evaluation.left = std::move(*left_value);
  evaluation.right = std::move(*right_value);
  auto difference = difference_of(evaluation.left, evaluation.right);
  if (!difference) return std::unexpected(difference.error());
  // A relation with a missing side counts as not holding, "ne" included. The empty left or right
  // tells this case from a relation that was judged false.
  evaluation.holds = difference->has_value() && relation_holds_for_sign(rational_sign(**difference), op);
  return evaluation;
}

MathOutcome<ItemEvaluation> evaluate_item_at(const ScalarItem& item, const SymbolValues& values,
                                             ComputationBudget& budget) {
  ItemEvaluation out;
  if (const auto* expression = std::get_if<item::Expression>(&item)) {
    auto form = expr_form_at(expression->value, values, budget);
    if (!form) return std::unexpected(form.error());
    if (!*form) return out;
    // A form is enough to be decided, even if a symbol remains: x + y at x = 1 is decided and
    // still has no value.
    out.decided = true;
    auto value = rational_form_constant_value(**form);
    if (!value) return std::unexpected(value.error());
    out.value = std::move(*value);
    // LaTeX is written only when there is no rational value and the numerator holds a surd. A
    // leftover symbol alone leaves both fields empty.
    if (!out.value && symbols_include_surd((*form)->numerator)) {
      out.value_latex = expr_to_latex(rational_form_to_expr(**form), 0);
    }
    return out;
  }
  if (const auto* relation = std::get_if<item::Relation>(&item)) {
    auto evaluation = evaluate_relation_sides(relation->op, relation->left, relation->right, values, budget);
    if (!evaluation) return std::unexpected(evaluation.error());
    out.left = evaluation->left;
    out.right = evaluation->right;
    // The side evaluation keeps only the verdict, so the difference is formed again for the
    // record: x < 3 at x = 5 stores 5 − 3 = 2.
    auto difference = difference_of(out.left, out.right);
    if (!difference) return std::unexpected(difference.error());
    out.value = std::move(*difference);
    out.decided = out.left.has_value() && out.right.has_value();
    // An equation leaves holds absent and relations empty; item_holds_at reads its verdict from a
    // zero difference instead.
    if (relation->op != "eq") {
      out.holds = evaluation->holds;
      out.relations.push_back(std::move(*evaluation));
    }
    return out;
  }
  if (const auto* joined = std::get_if<item::Joined>(&item)) {
    out.joiner = joined->joiner;
    const bool all = joined->joiner == "and";
    bool decided = true;
    // The start value is the answer for an empty list: "and" over nothing holds, "or" over nothing
    // does not. A joiner other than "and" is treated as "or".
    bool holds = all;
    for (const ScalarRelation& relation : joined->relations) {
      auto evaluation = evaluate_relation_sides(relation.op, relation.left, relation.right, values, budget);
      if (!evaluation) return std::unexpected(evaluation.error());
      // The loop runs on after the verdict is settled because each relation is recorded. One side
      // without a value makes the whole item undecided, even an "or" with another relation that
      // holds.
      decided = decided && evaluation->left.has_value() && evaluation->right.has_value();
      holds = all ? holds && evaluation->holds : holds || evaluation->holds;
      out.relations.push_back(std::move(*evaluation));
    }
    out.decided = decided;
    out.holds = holds;
    return out;
  }
  // A function definition is never decided and states no verdict.
  return out;
}

MathOutcome<bool> item_holds_at(const ScalarItem& item, const SymbolValues& values, ComputationBudget& budget) {
  auto evaluation = evaluate_item_at(item, values, budget);
  if (!evaluation) return std::unexpected(evaluation.error());
  if (!evaluation->decided) return false;
  // An explicit verdict goes first. Equations and expressions have none and hold when their value
  // is exactly zero, so a decided expression without a value answers false.
  if (evaluation->holds) return *evaluation->holds;
  return evaluation->value.has_value() && *evaluation->value == rational_zero();
}

}  // namespace kelvra::core
