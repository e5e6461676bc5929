/*
 * Turns a relation or a joined line into rational functions compared with zero, gathers the points
 * where their signs can change, and tests the relations exactly at such a point.
 * collect_relation_roots feeds the roots of each polynomial through merge_critical_point into the
 * caller's list, while the three tests at a root share form_sign_at_root, which reduces a form to
 * -1, 0, 1 or undefined. Nothing is kept between calls: the budget and the point list belong to
 * the caller, and a failed step hands its error up unchanged.
 */
#include "core/algebra/relation_sets.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <variant>

#include "core/algebra/item_evaluation.h"
#include "core/algebra/quadratic_roots.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::core {
namespace {

// The operator text is copied unchecked, so an unknown one shows up only when a test reads it.
MathOutcome<RelationSet> relation_set_of(std::string_view op, const Expr& left, const Expr& right,
                                         ComputationBudget& budget) {
  auto form = expr_to_rational_form(expr_difference(left, right), budget);
  if (!form) return std::unexpected(std::move(form.error()));
  return RelationSet{std::move(*form), std::string(op)};
}

int sign_of(std::strong_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

// The sign of the form's value at the root, none where the form is
// undefined there. `every_condition` evaluates all conditions even after one
// vanished; otherwise the first vanishing one ends the test.
MathOutcome<std::optional<int>> form_sign_at_root(const RationalForm& form, const RealRoot& root,
                                                  std::string_view letter, bool every_condition,
                                                  ComputationBudget& budget) {
  bool defined = true;
  for (const Polynomial& condition : form.conditions) {
    auto vanishes = vanishes_at_quadratic_root(root, condition, letter, budget);
    if (!vanishes) return std::unexpected(std::move(vanishes.error()));
    if (*vanishes) {
      // A flag rather than a return: with `every_condition` set the loop must go on, so that a
      // failure in a later condition is still reported.
      defined = false;
      if (!every_condition) break;
    }
  }
  if (!defined) return std::optional<int>();
  auto denominator = evaluate_at_quadratic_root(root, form.denominator, letter, budget);
  if (!denominator) return std::unexpected(std::move(denominator.error()));
  // Tested before the numerator is evaluated, so a numerator failure cannot surface where the form
  // is undefined anyway.
  if (*denominator == 0) return std::optional<int>();
  auto numerator = evaluate_at_quadratic_root(root, form.numerator, letter, budget);
  if (!numerator) return std::unexpected(std::move(numerator.error()));
  // A product of signs equals the sign of the quotient. For (x - 1)/(x + 2) at -√2 the numerator
  // is negative and the denominator positive, which gives -1, so "lt" holds there.
  return std::optional<int>(sign_of(*numerator) * sign_of(*denominator));
}

}  // namespace

MathOutcome<RelationValueSets> relation_value_sets(const ScalarItem& line, ComputationBudget& budget) {
  RelationValueSets sets;
  if (const auto* relation = std::get_if<item::Relation>(&line)) {
    auto set = relation_set_of(relation->op, relation->left, relation->right, budget);
    if (!set) return std::unexpected(std::move(set.error()));
    sets.relations.push_back(std::move(*set));
    return sets;
  }
  if (const auto* joined = std::get_if<item::Joined>(&line)) {
    for (const ScalarRelation& relation : joined->relations) {
      auto set = relation_set_of(relation.op, relation.left, relation.right, budget);
      if (!set) return std::unexpected(std::move(set.error()));
      sets.relations.push_back(std::move(*set));
    }
    // Any joiner other than "and" is read as "or".
    sets.all_required = joined->joiner == "and";
    return sets;
  }
  return std::unexpected(math_error_with_code("check_unavailable", "Only relations are sets of values."));
}

// The list must already be increasing and distinct, because the scan stops at the first larger
// point and would miss an equal one behind it.
MathOutcome<void> merge_critical_point(std::vector<RealRoot>& points, const RealRoot& root,
                                       ComputationBudget& budget) {
  auto place = points.begin();
  for (; place != points.end(); ++place) {
    auto order = compare_real_roots(root, *place, budget);
    if (!order) return std::unexpected(std::move(order.error()));
    if (*order == 0) return {};
    if (*order < 0) break;
  }
  // Reached only after the comparisons succeeded, which is why a failure leaves the list
  // untouched. Merging 1 into {-1, √2} stops at √2 and inserts before it; for an empty list, or a
  // root above every point, `place` is the end.
  points.insert(place, root);
  return {};
}

MathOutcome<bool> collect_relation_roots(std::span<const RelationSet> relations, std::string_view letter,
                                         std::vector<RealRoot>& points, ComputationBudget& budget) {
  auto collect = [&](const Polynomial& polynomial) -> MathOutcome<bool> {
    // Checked before solving, so a polynomial of too high degree is a plain false, not an error.
    if (polynomial_degree_in(polynomial, letter) > kExactSolveDegreeLimit) return false;
    auto roots = solve_quadratic_exact(polynomial, letter, false, budget);
    if (!roots) return std::unexpected(std::move(roots.error()));
    for (const SolvedRoot& solved : *roots) {
      if (auto merged = merge_critical_point(points, solved.root, budget); !merged) {
        return std::unexpected(std::move(merged.error()));
      }
    }
    return true;
  };
  for (const RelationSet& relation : relations) {
    for (const Polynomial* polynomial : {&relation.form.numerator, &relation.form.denominator}) {
      auto collected = collect(*polynomial);
      // One return passes on both a failure and the false for a too high degree; only true lets
      // the loop continue.
      if (!collected || !*collected) return collected;
    }
    // Conditions can have roots that the form itself has lost: (x² - 2)/(x² - 2) cancels, yet ±√2
    // must still be listed because it is undefined there.
    for (const Polynomial& condition : relation.form.conditions) {
      auto collected = collect(condition);
      if (!collected || !*collected) return collected;
    }
  }
  return true;
}

MathOutcome<bool> relation_sets_hold_at_root(const RelationValueSets& sets, const RealRoot& root,
                                             std::string_view letter, ComputationBudget& budget) {
  // Every relation is evaluated, so that a failure anywhere in the line is
  // reported whatever the joiner.
  bool all = true;
  // With no relations these starting values decide the answer: true when all are required, false
  // otherwise.
  bool any = false;
  for (const RelationSet& relation : sets.relations) {
    auto sign = form_sign_at_root(relation.form, root, letter, true, budget);
    if (!sign) return std::unexpected(std::move(sign.error()));
    // An undefined relation counts as not holding, even for "ne"; the check must also come before
    // the sign is read.
    const bool holds = sign->has_value() && relation_holds_for_sign(**sign, relation.op);
    all = all && holds;
    any = any || holds;
  }
  return sets.all_required ? all : any;
}

MathOutcome<bool> relation_sets_defined_at_root(std::span<const RelationSet> relations, const RealRoot& root,
                                                std::string_view letter, ComputationBudget& budget) {
  for (const RelationSet& relation : relations) {
    // Passing false ends the work at the first vanishing condition, so failures in later
    // conditions or relations may go unreported here, unlike in relation_sets_hold_at_root.
    auto sign = form_sign_at_root(relation.form, root, letter, false, budget);
    if (!sign) return std::unexpected(std::move(sign.error()));
    if (!sign->has_value()) return false;
  }
  return true;
}

// Takes a bare list without its joiner and requires every relation, so it answers for an "or" line
// only relation by relation.
MathOutcome<bool> relations_hold_at_root_strict(std::span<const RelationSet> relations, const RealRoot& root,
                                                std::string_view letter, ComputationBudget& budget) {
  for (const RelationSet& relation : relations) {
    auto sign = form_sign_at_root(relation.form, root, letter, false, budget);
    if (!sign) return std::unexpected(std::move(sign.error()));
    if (!sign->has_value()) return false;
    auto holds = sign_satisfies_relation(**sign, relation.op);
    // Passes on both the failure for an unknown operator and a plain false.
    if (!holds || !*holds) return holds;
  }
  return true;
}

bool relation_value_sets_hold_surd(const RelationValueSets& sets) {
  return std::ranges::any_of(sets.relations,
                             [](const RelationSet& relation) { return rational_form_mentions_surd(relation.form); });
}

}  // namespace kelvra::core
