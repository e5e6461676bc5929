/*
 * Sorts a line by how it uses derivative notation, then either puts the computed values in for
 * ordinary judging or compares the stated derivative itself. derivative_of_item is the entry: it
 * tries a differential on the left first, then a derivative whose right side holds a letter, and
 * rewrites what remains. Both comparing paths expand the two sides under the caller's one budget
 * and stop at the first failure. Only a first derivative found to differ goes on to the slip
 * search, which has budgets of its own.
 */
#include "core/comparison/derivative_lines.h"

#include <set>
#include <string>
#include <utility>

#include "core/calculus/derivatives.h"
#include "core/comparison/compare_lines.h"
#include "core/comparison/expression_checks.h"
#include "core/latex.h"

namespace kelvra::core {
namespace {

// Both quotient rules are the one slip of the quotient's order.
std::string_view derivative_slip_code(RuleVariant variant) {
  // The codes are views of string literals, so a slip stored in a DerivativeCheck stays valid
  // without owning anything. Only Correct breaks out of the switch, to an empty code.
  switch (variant) {
    case RuleVariant::PowerExponentKept: return "power-exponent-kept";
    case RuleVariant::PowerCoefficientLost: return "power-coefficient-lost";
    case RuleVariant::ProductOfDerivatives: return "product-of-derivatives";
    case RuleVariant::QuotientRuleSwapped:
    case RuleVariant::QuotientRulePlus: return "quotient-rule-order";
    case RuleVariant::ChainFactorLost: return "chain-factor-lost";
    case RuleVariant::ConstantKept: return "constant-kept";
    case RuleVariant::Correct: break;
  }
  return {};
}

// The line comparison does not judge two sides with different letters (dy
// against 2x·dx, or the derivative 2 against 3x); the exact check at sample
// values does.
MathOutcome<LineComparison> compare_derivative_sides(const Expr& computed, const Expr& written,
                                                     ComputationBudget& budget) {
  auto verdict = compare_lines_in_source_notation(item::Expression{computed}, item::Expression{written},
                                                  std::nullopt, false, budget);
  const auto* unavailable = verdict ? std::get_if<line_comparison::Unavailable>(&*verdict) : nullptr;
  // Only needs_context leads to the exact check, which draws on the same budget as the first
  // comparison. Errors and verdicts unavailable for other reasons go back unchanged.
  if (unavailable != nullptr && unavailable->code == "needs_context") {
    return compare_expressions_exactly(computed, written, budget);
  }
  return verdict;
}

// The value of a differential written on the left (dy, d(x²)); none for any
// other left side.
std::optional<MathOutcome<Expr>> differential_value(const Expr& left, const ExprDefinitions& definitions,
                                                    ComputationBudget& budget) {
  if (const auto* symbol = left.as<expr::Symbol>(); symbol != nullptr && is_differential_letter(symbol->id)) {
    const auto defined = definitions.scalars.find(letter_of_differential(symbol->id));
    // The outer optional tells whether the left side is a differential, the outcome inside it
    // whether the value could be computed. A letter with no scalar definition is no failure: dy
    // then stands for itself and is compared as a plain symbol.
    if (defined == definitions.scalars.end()) return MathOutcome<Expr>(left);
    return differential_of_expr(defined->second, definitions, budget);
  }
  if (const auto* derivative = left.as<expr::Derivative>(); derivative != nullptr && derivative->order == 0) {
    return expand_derivatives_result(left, definitions, budget);
  }
  return std::nullopt;
}

DerivativeLineOutcome differential_line(const item::Relation& relation, Expr differential,
                                        const ExprDefinitions& definitions, ComputationBudget& budget) {
  auto right = expand_derivatives_result(relation.right, definitions, budget);
  if (!right) return derivative_line::Failed{std::move(right.error())};
  auto verdict = compare_derivative_sides(differential, *right, budget);
  if (!verdict) return derivative_line::Failed{std::move(verdict.error())};
  // For d(x²) the function reported is what stands inside; a bare dy has no such node, so the left
  // symbol itself is reported, not the definition of y.
  const auto* derivative = relation.left.as<expr::Derivative>();
  return derivative_line::Compared{DerivativeCheck{
      .verdict = std::move(*verdict),
      .left = relation.left,
      .function = derivative != nullptr ? *derivative->of : relation.left,
      .derivative = std::move(differential),
      .right = std::move(*right),
      .slip = std::nullopt,
  }};
}

// The expression and letter the slip search differentiates again; none when
// the line does not say which.
std::optional<std::pair<Expr, std::string>> slip_search_target(const expr::Derivative& derivative,
                                                               const Expr& function,
                                                               const ExprDefinitions& definitions) {
  // With a point, as in f′(t), the right side is expected in the point's letter, so the body is
  // rewritten in it: for f(x) = x³ the pair is t³ and t. A point that is no bare letter, such as
  // 2, or an undefined f ends the search without an error.
  if (derivative.at) {
    const auto* name = derivative.of->as<expr::Symbol>();
    const auto* point = (*derivative.at)->as<expr::Symbol>();
    if (name == nullptr || point == nullptr || !derivative.by.empty()) return std::nullopt;
    const auto defined = definitions.functions.find(name->id);
    if (defined == definitions.functions.end()) return std::nullopt;
    return std::pair{expr_substitute_symbol(defined->second.body, defined->second.argument, **derivative.at),
                     point->id};
  }
  if (!derivative.by.empty()) return std::pair{function, derivative.by};
  auto letter = choose_derivative_letter(function);
  if (!letter) return std::nullopt;
  return std::pair{function, std::move(*letter)};
}

DerivativeLineOutcome derivative_line_check(const item::Relation& relation, const expr::Derivative& derivative,
                                            const ExprDefinitions& definitions, ComputationBudget& budget) {
  auto computed = expand_derivatives_result(relation.left, definitions, budget);
  if (!computed) return derivative_line::Failed{std::move(computed.error())};
  auto right = expand_derivatives_result(relation.right, definitions, budget);
  if (!right) return derivative_line::Failed{std::move(right.error())};

  // The function reported with the result: a name is looked up among the functions before the
  // scalars, and an undefined one stays as written. For f′(t) this is still the body in its own
  // argument, unlike the slip search's target.
  Expr function;
  if (const auto* name = derivative.of->as<expr::Symbol>()) {
    if (const auto body = definitions.functions.find(name->id); body != definitions.functions.end()) {
      function = body->second.body;
    } else if (const auto value = definitions.scalars.find(name->id); value != definitions.scalars.end()) {
      function = value->second;
    } else {
      function = *derivative.of;
    }
  } else {
    auto expanded = expand_derivatives_result(*derivative.of, definitions, budget);
    if (!expanded) return derivative_line::Failed{std::move(expanded.error())};
    function = std::move(*expanded);
  }

  auto verdict = compare_derivative_sides(*computed, *right, budget);
  if (!verdict) return derivative_line::Failed{std::move(verdict.error())};
  std::optional<std::string_view> slip;
  // The wrong rules differentiate once, so a second derivative has nothing to be matched with. The
  // search must come before the return below, which moves the right side and the computed value
  // out.
  if (std::holds_alternative<line_comparison::Differs>(*verdict) && derivative.order == 1) {
    if (auto target = slip_search_target(derivative, function, definitions)) {
      slip = find_derivative_slip(target->first, target->second, *right, *computed);
    }
  }
  return derivative_line::Compared{DerivativeCheck{
      .verdict = std::move(*verdict),
      .left = relation.left,
      .function = std::move(function),
      .derivative = std::move(*computed),
      .right = std::move(*right),
      .slip = slip,
  }};
}

}  // namespace

DerivativeLineOutcome derivative_of_item(const ScalarItem& item, const ExprDefinitions& definitions,
                                         ComputationBudget& budget) {
  if (!item_uses_derivative_notation(item)) return derivative_line::NoDerivative{};
  if (const auto* expression = std::get_if<item::Expression>(&item)) {
    auto value = expand_derivatives_result(expression->value, definitions, budget);
    if (!value) return derivative_line::Failed{std::move(value.error())};
    return derivative_line::Rewritten{item::Expression{std::move(*value)}};
  }
  const auto* relation = std::get_if<item::Relation>(&item);
  if (relation == nullptr) return derivative_line::Failed{derivative_unavailable_error()};

  if (relation->op == "eq") {
    // Differentials come first because d(x²) is also a Derivative node, of order 0, and would
    // otherwise be taken for a stated derivative.
    if (auto differential = differential_value(relation->left, definitions, budget)) {
      if (!*differential) return derivative_line::Failed{std::move(differential->error())};
      return differential_line(*relation, std::move(**differential), definitions, budget);
    }
    const auto* derivative = relation->left.as<expr::Derivative>();
    std::set<std::string> right_ids;
    collect_expr_symbols(relation->right, right_ids);
    // A right side without letters is left as an equation in the unknown: with y = x², y′ = 2
    // becomes 2x = 2. Such a line goes on to the rewriting below, as an inequality does.
    if (derivative != nullptr && !right_ids.empty()) {
      return derivative_line_check(*relation, *derivative, definitions, budget);
    }
  }

  auto left = expand_derivatives_result(relation->left, definitions, budget);
  if (!left) return derivative_line::Failed{std::move(left.error())};
  auto right = expand_derivatives_result(relation->right, definitions, budget);
  if (!right) return derivative_line::Failed{std::move(right.error())};
  return derivative_line::Rewritten{item::Relation{relation->op, std::move(*left), std::move(*right)}};
}

std::optional<std::string_view> find_derivative_slip(const Expr& expression, std::string_view letter,
                                                     const Expr& student, const Expr& correct) {
  for (const RuleVariant variant : kWrongRuleVariants) {
    // One budget covers a rule's differentiation, simplification and comparisons, so a costly rule
    // cannot use up what the next ones need.
    auto budget = start_computation_budget();
    auto derivative = differentiate_expr(expression, letter, variant, budget);
    if (!derivative) continue;
    const Expr wrong = simplify_derivative(*derivative, budget);
    // A rule that makes no difference for this expression tells nothing about the student; without
    // this test a right answer would be given its slip. For x² + 5 the kept constant gives 2x + 5,
    // not 2x, so that rule goes on to the match.
    if (expressions_equivalent(wrong, correct, budget)) continue;
    if (expressions_equivalent(wrong, student, budget)) return derivative_slip_code(variant);
  }
  return std::nullopt;
}

}  // namespace kelvra::core
