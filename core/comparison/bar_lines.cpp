#include "core/comparison/bar_lines.h"

#include <set>
#include <string>
#include <utility>
#include <variant>

#include "core/algebra/quadratic_roots.h"
#include "core/algebra/rational_points.h"
#include "core/algebra/relation_sets.h"
#include "core/algebra/solving_helpers.h"
#include "core/comparison/expression_lines.h"
#include "core/comparison/letter_relations.h"
#include "core/comparison/solution_set_lines.h"
#include "core/expression/expression_builders.h"
#include "core/latex.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"
#include "core/rewrite.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

LineComparison bar_unavailable(std::string_view code) { return line_comparison::Unavailable{std::string(code)}; }

// The ends of stretch `index` of the points: the one before it and the one
// after it, absent at either end of the number line.
std::optional<BoundedRational> bar_stretch_left(const std::vector<BoundedRational>& points, std::size_t index) {
  if (index == 0) return std::nullopt;
  return points[index - 1];
}
std::optional<BoundedRational> bar_stretch_right(const std::vector<BoundedRational>& points, std::size_t index) {
  if (index == points.size()) return std::nullopt;
  return points[index];
}

MathOutcome<BoundedRational> bar_stretch_sample(const std::vector<BoundedRational>& points, std::size_t index,
                                                ComputationBudget& budget) {
  return sample_between_rationals(bar_stretch_left(points, index), bar_stretch_right(points, index), budget);
}

MathOutcome<LineComparison> bar_witness(const ScalarItem& previous, const ScalarItem& next, std::string_view letter,
                                        const BoundedRational& value, ComputationBudget& budget) {
  return line_difference_witness(previous, next, letter, value, budget);
}

using BarPointsOfLine = MathOutcome<std::optional<std::vector<BoundedRational>>> (*)(const ScalarItem&,
                                                                                    std::string_view,
                                                                                    ComputationBudget&);

// The points of the previous line and then of the next line in one
// increasing list; none as soon as a line's points cannot be found exactly.
MathOutcome<std::optional<std::vector<BoundedRational>>> merged_bar_line_points(const ScalarItem& previous,
                                                                                const ScalarItem& next,
                                                                                std::string_view letter,
                                                                                ComputationBudget& budget,
                                                                                BarPointsOfLine points_of) {
  std::vector<BoundedRational> merged;
  for (const ScalarItem* line : {&previous, &next}) {
    auto line_points = points_of(*line, letter, budget);
    if (!line_points || !*line_points) return line_points;
    for (const BoundedRational& point : **line_points) {
      if (auto inserted = insert_sorted_rational(merged, point); !inserted) {
        return std::unexpected(std::move(inserted.error()));
      }
    }
  }
  return std::optional<std::vector<BoundedRational>>(std::move(merged));
}

// An expression line whose exact form is refused for a value only real
// numbers give: the numeric comparison's lines.
bool worth_real_values(const ScalarItem& line, ComputationBudget& budget) {
  const auto* expression = std::get_if<item::Expression>(&line);
  return expression != nullptr && failed_with_real_value(expr_to_rational_form(expression->value, budget));
}

// Compares the two expression lines stretch by stretch, each with its bars
// removed at the stretch's sample.
MathOutcome<LineComparison> compare_bar_expressions(const ScalarItem& previous, const ScalarItem& next,
                                                    std::string_view letter, const Notation& notation,
                                                    ComputationBudget& budget) {
  auto merged = merged_bar_line_points(previous, next, letter, budget, bar_critical_points);
  if (!merged) return std::unexpected(std::move(merged.error()));
  if (!*merged) return bar_unavailable(kCodeAbsoluteUnavailable);
  const std::vector<BoundedRational>& points = **merged;
  for (std::size_t index = 0; index <= points.size(); ++index) {
    auto sample = bar_stretch_sample(points, index, budget);
    if (!sample) return std::unexpected(std::move(sample.error()));
    auto previous_there = resolve_bars_at_value(previous, letter, *sample, budget);
    if (!previous_there) return std::unexpected(std::move(previous_there.error()));
    auto next_there = resolve_bars_at_value(next, letter, *sample, budget);
    if (!next_there) return std::unexpected(std::move(next_there.error()));
    // Lines worth only real numbers there (√[4](x⁴), (9x²)^(1/2)) are
    // compared at sample points of the whole number line, not of the
    // stretch, which their bars' removal holds for only: such lines are
    // compared as written, bars and all, at every sample point.
    if (worth_real_values(*previous_there, budget) || worth_real_values(*next_there, budget)) {
      return compare_lines_numerically(previous, next, std::get<item::Expression>(previous).value,
                                       std::get<item::Expression>(next).value, notation, budget);
    }
    auto compared = compare_lines_general(*previous_there, *next_there, notation, budget);
    if (!compared) return std::unexpected(std::move(compared.error()));
    if (std::holds_alternative<line_comparison::Equivalent>(*compared)) continue;
    // The general comparison's witness is of the bar-free lines; the student
    // sees the lines as written.
    // A line worth only real numbers (ln 2) has no exact value as written:
    // it is shown with approximate values at the same point.
    if (std::holds_alternative<line_comparison::Differs>(*compared)) {
      auto witness = bar_witness(previous, next, letter, *sample, budget);
      if (witness || witness.error().code != kCodeRealValue) return witness;
      const SymbolValues point = {{std::string(letter), make_rational(*sample)}};
      auto approximate = approximate_witness_at(std::get<item::Expression>(previous).value,
                                                std::get<item::Expression>(next).value, point, notation, budget);
      if (!approximate) return witness;
      return line_comparison::Differs{std::move(*approximate)};
    }
    return compared;
  }
  return line_comparison::Equivalent{};
}

// The line's bar points and, stretch by stretch, the rational roots of its
// bar-free form that lie inside the stretch: every point where the truth of
// the line can change. None when a root is irrational or a polynomial is of
// degree above two.
MathOutcome<std::optional<std::vector<BoundedRational>>> bar_line_truth_points(const ScalarItem& line,
                                                                               std::string_view letter,
                                                                               ComputationBudget& budget) {
  auto bar_points = bar_critical_points(line, letter, budget);
  if (!bar_points || !*bar_points) return bar_points;
  std::vector<BoundedRational> own = **bar_points;
  const std::vector<BoundedRational>& cuts = **bar_points;
  for (std::size_t index = 0; index <= cuts.size(); ++index) {
    auto sample = bar_stretch_sample(cuts, index, budget);
    if (!sample) return std::unexpected(std::move(sample.error()));
    auto resolved = resolve_bars_at_value(line, letter, *sample, budget);
    if (!resolved) return std::unexpected(std::move(resolved.error()));
    auto sets = relation_value_sets(*resolved, budget);
    if (!sets) return std::unexpected(std::move(sets.error()));
    std::vector<RealRoot> roots;
    auto collected = collect_relation_roots(sets->relations, letter, roots, budget);
    if (!collected) return std::unexpected(std::move(collected.error()));
    if (!*collected) return std::optional<std::vector<BoundedRational>>();
    const std::optional<BoundedRational> left = bar_stretch_left(cuts, index);
    const std::optional<BoundedRational> right = bar_stretch_right(cuts, index);
    for (const RealRoot& root : roots) {
      const auto* rational = std::get_if<real_root::Rational>(&root);
      if (rational == nullptr) return std::optional<std::vector<BoundedRational>>();
      if (left && !(*left < rational->value)) continue;
      if (right && !(rational->value < *right)) continue;
      if (auto inserted = insert_sorted_rational(own, rational->value); !inserted) {
        return std::unexpected(std::move(inserted.error()));
      }
    }
  }
  return std::optional<std::vector<BoundedRational>>(std::move(own));
}

// The first value at which one line holds and the other does not, or none.
MathOutcome<std::optional<BoundedRational>> first_bar_disagreement(const ScalarItem& previous, const ScalarItem& next,
                                                                   std::string_view letter,
                                                                   const BoundedRational& value,
                                                                   ComputationBudget& budget) {
  auto previous_holds = item_holds_at_value(previous, letter, value, budget);
  if (!previous_holds) return std::unexpected(std::move(previous_holds.error()));
  auto next_holds = item_holds_at_value(next, letter, value, budget);
  if (!next_holds) return std::unexpected(std::move(next_holds.error()));
  if (*previous_holds == *next_holds) return std::optional<BoundedRational>();
  return std::optional<BoundedRational>(value);
}

// Compares the truth of two relation lines: first at the sample integers,
// where a witness is easy to check by hand, then on the sign chart of all
// their critical points (each stretch's sample, then the point closing it).
MathOutcome<LineComparison> compare_bar_truths(const ScalarItem& previous, const ScalarItem& next,
                                               std::string_view letter, ComputationBudget& budget) {
  auto merged = merged_bar_line_points(previous, next, letter, budget, bar_line_truth_points);
  if (!merged) return std::unexpected(std::move(merged.error()));
  if (!*merged) return bar_unavailable(kCodeAbsoluteUnavailable);
  const std::vector<BoundedRational>& points = **merged;
  if (points.size() > kBarCriticalPointLimit) return bar_unavailable(kCodeComputationLimit);

  for (const std::int64_t integer : kLineSampleIntegers) {
    auto found = first_bar_disagreement(previous, next, letter, rational_from_integer(integer), budget);
    if (!found) return std::unexpected(std::move(found.error()));
    if (*found) return bar_witness(previous, next, letter, **found, budget);
  }
  for (std::size_t index = 0; index <= points.size(); ++index) {
    auto sample = bar_stretch_sample(points, index, budget);
    if (!sample) return std::unexpected(std::move(sample.error()));
    std::vector<BoundedRational> candidates = {*sample};
    if (index < points.size()) candidates.push_back(points[index]);
    for (const BoundedRational& candidate : candidates) {
      auto found = first_bar_disagreement(previous, next, letter, candidate, budget);
      if (!found) return std::unexpected(std::move(found.error()));
      if (*found) return bar_witness(previous, next, letter, **found, budget);
    }
  }
  return line_comparison::Equivalent{};
}

}  // namespace

MathOutcome<LineComparison> compare_lines_with_bars(const ScalarItem& previous, const ScalarItem& next,
                                                    const Notation& notation, ComputationBudget& budget) {
  const std::vector<std::string> names = lines_unknowns(previous, next);
  if (names.size() >= 2) return bar_unavailable(kCodeNeedsContext);
  if (!lines_use_same_symbols(previous, next)) return bar_unavailable(kCodeNeedsContext);
  if (names.empty()) return bar_unavailable(kCodeCheckUnavailable);
  const std::string& letter = names.front();

  const LineKind previous_shape = line_kind(previous);
  const LineKind next_shape = line_kind(next);
  if (previous_shape == LineKind::expression && next_shape == LineKind::expression) {
    return compare_bar_expressions(previous, next, letter, notation, budget);
  }
  // |3x + 2| = 5 splits into the cases 3x + 2 = 5 ∨ 3x + 2 = −5, and
  // |x| = −1 into "no solution": sets of values like the equation's, so
  // their truth is compared as the equation's is.
  if (is_equation_set(previous) && is_equation_set(next)) return compare_bar_truths(previous, next, letter, budget);
  const bool previous_relation =
      previous_shape == LineKind::equation || previous_shape == LineKind::inequality;
  const bool next_relation = next_shape == LineKind::equation || next_shape == LineKind::inequality;
  if (!previous_relation || !next_relation) return bar_unavailable(kCodeCheckUnavailable);
  if (previous_shape != next_shape) return bar_unavailable(kCodeRelationUnavailable);
  return compare_bar_truths(previous, next, letter, budget);
}

MathOutcome<std::optional<std::vector<BoundedRational>>> bar_critical_points(const ScalarItem& line,
                                                                             std::string_view letter,
                                                                             ComputationBudget& budget) {
  using Points = std::optional<std::vector<BoundedRational>>;
  std::vector<Expr> insides;
  for (const Expr* expression : scalar_item_expressions(line)) {
    if (!collect_bar_insides(*expression, insides)) return Points();
  }
  std::vector<BoundedRational> points;
  for (const Expr& inside : insides) {
    auto form = expr_to_rational_form(inside, budget);
    if (!form) return std::unexpected(std::move(form.error()));
    if (!form->conditions.empty() || polynomial_degree_in(form->denominator, letter) != 0 ||
        polynomial_degree_in(form->numerator, letter) > kExactSolveDegreeLimit) {
      return Points();
    }
    auto roots = solve_quadratic_exact(form->numerator, letter, false, budget);
    if (!roots) return std::unexpected(std::move(roots.error()));
    for (const SolvedRoot& solved : *roots) {
      const auto* rational = std::get_if<real_root::Rational>(&solved.root);
      if (rational == nullptr) return Points();
      if (auto inserted = insert_sorted_rational(points, rational->value); !inserted) {
        return std::unexpected(std::move(inserted.error()));
      }
    }
  }
  return Points(std::move(points));
}

bool collect_bar_insides(const Expr& expression, std::vector<Expr>& insides) {
  if (const auto* absolute = expression.as<expr::Absolute>()) {
    const Expr& inside = *absolute->value;
    if (has_absolute_of_unknown(inside)) return false;
    std::set<std::string> names;
    collect_expr_symbols(inside, names);
    if (!names.empty()) insides.push_back(inside);
    return true;
  }
  for (const Expr* child : expr_children(expression)) {
    if (!collect_bar_insides(*child, insides)) return false;
  }
  return true;
}

MathOutcome<ScalarItem> resolve_bars_at_value(const ScalarItem& line, std::string_view letter,
                                              const BoundedRational& value, ComputationBudget& budget) {
  ScalarItem resolved = line;
  if (std::holds_alternative<item::FunctionDefinition>(resolved)) return resolved;
  RewriteErrorSlot error;
  for (Expr* expression : scalar_item_expressions(resolved)) {
    *expression = resolve_absolute_at_value(*expression, letter, value, budget, error);
    if (error) return std::unexpected(std::move(*error));
  }
  return resolved;
}

MathOutcome<bool> item_holds_at_value(const ScalarItem& line, std::string_view letter, const BoundedRational& value,
                                      ComputationBudget& budget) {
  if (const auto* relation = std::get_if<item::Relation>(&line)) {
    return relation_holds_at_letter_value(relation->op, relation->left, relation->right, letter, value, budget);
  }
  if (const auto* joined = std::get_if<item::Joined>(&line)) {
    const bool all = joined->joiner == "and";
    bool holds = all;
    for (const ScalarRelation& relation : joined->relations) {
      auto one = relation_holds_at_letter_value(relation.op, relation.left, relation.right, letter, value, budget);
      if (!one) return one;
      holds = all ? holds && *one : holds || *one;
    }
    return holds;
  }
  return std::unexpected(math_error_with_code("check_unavailable", "Only relations hold or do not."));
}

}  // namespace kelvra::core
