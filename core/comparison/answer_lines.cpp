#include "core/comparison/answer_lines.h"

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/equation_pair.h"
#include "core/algebra/periodic_description.h"
#include "core/algebra/real_root.h"
#include "core/algebra/relation_sets.h"
#include "core/algebra/solve_equation.h"
#include "core/comparison/line_comparison.h"
#include "core/expression/expression_builders.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {
namespace {

// left = right solved exactly in the unknown; the kind of the solution set
// does not matter. A side without a rational form may still be a
// trigonometric equation at a special value.
bool answer_equation_is_solvable(const ScalarItem& item, const Expr& left, const Expr& right,
                                 std::string_view unknown, ComputationBudget& budget) {
  auto form = expr_to_rational_form(expr_difference(left, right), budget);
  if (!form) return is_special_trig_equation(item, unknown, budget);
  return solve_equation_roots(*form, unknown, false, budget).has_value();
}

// Every critical point of the relations found exactly: each polynomial of
// degree at most two in the unknown and free of square roots.
bool answer_inequality_is_solvable(const ScalarItem& item, std::string_view unknown, ComputationBudget& budget) {
  auto sets = relation_value_sets(item, budget);
  if (!sets) return false;
  if (relation_value_sets_hold_surd(*sets)) return false;
  std::vector<RealRoot> points;
  auto all_found = collect_relation_roots(sets->relations, unknown, points, budget);
  return all_found && *all_found;
}

bool answer_pair_is_solvable(const ScalarItem& item, ComputationBudget& budget) {
  auto solution = solve_equation_pair(item, budget);
  return solution && std::holds_alternative<equation_pair::OnePoint>(*solution);
}

}  // namespace

bool answer_line_is_solvable(const ScalarItem& item, CancelFlag cancel_flag) {
  ComputationBudget budget = start_cancelable_computation_budget(std::move(cancel_flag));
  const std::vector<std::string> unknowns = lines_unknowns(item, item);
  switch (line_kind(item)) {
    case LineKind::expression:
      return unknowns.empty();
    case LineKind::equation: {
      if (unknowns.size() != 1) return false;
      const auto& relation = std::get<item::Relation>(item);
      return answer_equation_is_solvable(item, relation.left, relation.right, unknowns[0], budget);
    }
    case LineKind::inequality:
      return unknowns.size() == 1 && answer_inequality_is_solvable(item, unknowns[0], budget);
    case LineKind::other:
      // Joined equations; a function definition is never a pair with one
      // point.
      return std::holds_alternative<item::Joined>(item) && unknowns.size() == 2 &&
             answer_pair_is_solvable(item, budget);
  }
  return false;
}

}  // namespace kelvra::core
