/*
 * Decides questions about points, lines and graphs by exact rational arithmetic, and builds the
 * few expressions and equations that the operations need. Most yes-or-no helpers treat an engine
 * failure as "not shown", so a false or empty answer is not proof of the opposite; the functions
 * that return a Result pass on at least some failures as errors. Helpers that take no budget but
 * call the engine start a fresh one, so one costly question does not use up the allowance of the
 * next. Agreement between lines is judged either from their written form alone or from evaluations
 * in the item's context.
 */
#include "app/operations/coordinates.h"

#include <cstddef>
#include <set>

#include "app/operations/statement_agreement.h"
#include "core/algebra/equation_pair.h"
#include "core/comparison/compare_lines.h"
#include "core/drawing/curve_fits.h"
#include "core/errors.h"
#include "core/json/member_lookups.h"
#include "core/latex.h"
#include "core/rewrite.h"
#include "core/slips/normal_forms.h"
#include "core/slips/point_slips.h"

namespace kelvra::app {

namespace {

bool coordinates_id_ends_with(std::string_view id, std::string_view tail) {
  // The length test must come first: the sizes are unsigned, so the subtraction would wrap for an
  // id shorter than the tail.
  return id.size() >= tail.size() && id.substr(id.size() - tail.size()) == tail;
}

// The pointer looks into the caller's item and is valid only as long as that item; inequalities
// and other kinds of item give null.
const core::item::Relation* coordinates_equation(const core::ScalarItem& item) {
  const auto* relation = std::get_if<core::item::Relation>(&item);
  return relation != nullptr && relation->op == "eq" ? relation : nullptr;
}

bool coordinates_holds_at(const core::ScalarItem& item, const core::SymbolValues& values) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto holds = core::item_holds_at(item, values, budget);
  // A failed decision counts as not holding, so false covers both "no" and "could not tell".
  return holds && *holds;
}

}  // namespace

std::optional<core::SymbolValues> single_common_point(const core::ScalarItem& item) {
  core::ComputationBudget budget = core::start_computation_budget();
  // Failure, no solution and infinitely many solutions all end as none, so callers cannot conclude
  // from an empty answer that the equations contradict each other.
  auto solved = core::solve_equation_pair(item, budget);
  if (!solved) return std::nullopt;
  const auto* point = std::get_if<core::equation_pair::OnePoint>(&*solved);
  if (point == nullptr) return std::nullopt;
  core::SymbolValues values;
  for (const auto& [id, value] : point->values) values.emplace(id, core::make_rational(value));
  return values;
}

std::optional<std::pair<std::string, core::BoundedRational>> read_coordinate_equation(
    std::span<const core::ScalarRelation> relations, std::size_t index) {
  // An index past the end is a mistake of the caller and not a property of the input, so it breaks
  // an invariant instead of giving none.
  if (index >= relations.size()) {
    core::broken_invariant("coordinate helpers", "a coordinate equation past the joined relations");
  }
  const core::ScalarRelation& relation = relations[index];
  if (relation.op != "eq") return std::nullopt;
  // The form is matched as written: 3 = x gives none, because only the left side is searched for
  // the letter. The right side may be a calculation, so x = 1 + 2 is read as x with the value 3.
  const auto* letter = relation.left.as<core::expr::Symbol>();
  if (letter == nullptr) return std::nullopt;
  auto value = core::evaluate_expr_exactly(relation.right);
  if (!value) return std::nullopt;
  return std::pair{letter->id, std::move(*value)};
}

bool point_satisfies_item(const core::ScalarItem& item, std::string_view first_id, std::string_view second_id,
                          const core::BoundedRational& first_value, const core::BoundedRational& second_value) {
  core::SymbolValues values;
  // The two ids are expected to differ; with the same id twice, the second value would replace the
  // first.
  values.insert_or_assign(std::string(first_id), core::make_rational(first_value));
  values.insert_or_assign(std::string(second_id), core::make_rational(second_value));
  return coordinates_holds_at(item, values);
}

std::optional<PointCandidate> first_point_candidate_on_line(const core::ScalarItem& item, std::string_view first_id,
                                                            std::string_view second_id,
                                                            const core::BoundedRational& first_value,
                                                            const core::BoundedRational& second_value,
                                                            std::span<const PointCandidate> candidates) {
  for (const PointCandidate& candidate : candidates) {
    // A candidate can coincide with the recorded point: swapping (2, 2) gives (2, 2) again, which
    // would report a slip that changed nothing. Beyond that, the order of the candidates is their
    // priority.
    if (candidate.first == first_value && candidate.second == second_value) continue;
    if (point_satisfies_item(item, first_id, second_id, candidate.first, candidate.second)) return candidate;
  }
  return std::nullopt;
}

core::SymbolValues two_letter_values(std::string_view x_id, const core::BoundedRational& x_value, std::string_view y_id,
                                     const core::BoundedRational& y_value) {
  core::SymbolValues values;
  values.insert_or_assign(std::string(x_id), core::make_rational(x_value));
  values.insert_or_assign(std::string(y_id), core::make_rational(y_value));
  return values;
}

core::ScalarItem equation_of_sides(const core::Expr& left, const core::Expr& right) {
  return core::item::Relation{"eq", left, right};
}

core::Expr both_sides_side_expression(std::string_view rule_id, const core::Expr& operand, const core::Expr& side) {
  // The side goes in as one operand and is not merged with its neighbour, so multiplying x + 1 by
  // 2 means (x + 1) * 2 and not x + 1 * 2.
  if (rule_id == "add_both_sides") return core::expr::Add{{side, operand}};
  return core::expr::Multiply{{side, operand}};
}

std::optional<std::pair<std::string, std::string>> find_xy_letters(const core::ScalarItem& first,
                                                                   const core::ScalarItem& second) {
  // Letters of both items are pooled, so x = 2 and y = 3 together supply the pair though neither
  // has both. The sorted set makes the choice repeatable: with ids "a:x" and "b:x" present, "a:x"
  // is taken.
  std::set<std::string> letters;
  for (const core::ScalarItem* item : {&first, &second}) {
    for (const core::Expr* expression : core::scalar_item_expressions(*item)) {
      core::collect_expr_symbols(*expression, letters);
    }
  }
  std::optional<std::string> x_id;
  std::optional<std::string> y_id;
  for (const std::string& id : letters) {
    if (!x_id && coordinates_id_ends_with(id, ":x")) x_id = id;
    if (!y_id && coordinates_id_ends_with(id, ":y")) y_id = id;
  }
  if (!x_id || !y_id) return std::nullopt;
  return std::pair{std::move(*x_id), std::move(*y_id)};
}

core::ScalarItem substitute_given_values(const core::ScalarItem& item, const core::ScalarContext& given) {
  if (given.empty()) return item;
  core::SymbolMap values;
  for (const auto& [id, value] : given) values.emplace(id, core::make_rational(value));
  if (const auto* expression = std::get_if<core::item::Expression>(&item)) {
    return core::item::Expression{core::substitute_expr_symbols(expression->value, values)};
  }
  // The operator is carried over as it stands, so inequalities are handled here as well as
  // equations.
  if (const auto* relation = std::get_if<core::item::Relation>(&item)) {
    return core::item::Relation{relation->op, core::substitute_expr_symbols(relation->left, values),
                                core::substitute_expr_symbols(relation->right, values)};
  }
  return item;
}

bool has_informative_diagnostic(const OperationRecord& record) {
  return record.diagnostic && record.diagnostic->code != "relation_unavailable";
}

void set_same_graph_established(OperationRecord& record) {
  // Clears a reason left by an earlier attempt, so that the established record does not also
  // explain why there was no answer.
  record.diagnostic.reset();
  set_established_answer(record, "The line is the graph of the equation", "sameGraph", nullptr);
}

Result<std::optional<core::BoundedRational>> solve_relation_for_y_at(const core::ScalarItem& item,
                                                                     std::string_view x_id,
                                                                     const core::BoundedRational& x,
                                                                     std::string_view y_id,
                                                                     core::ComputationBudget& budget) {
  // Residuals at y = 0 and y = 1 fix a straight line. For 2x + y = 7 at x = 2, left minus right
  // gives -3 and -2, so the slope is 1 and y = 3; the opposite sign convention gives the same
  // quotient. Linearity is not checked: y^2 = 4 gives -4 and -3 and so y = 4, which is no
  // solution, and callers must pass items that are linear in y.
  std::optional<core::BoundedRational> residuals[2];
  for (std::int64_t y = 0; y < 2; ++y) {
    auto evaluated =
        core::evaluate_item_at(item, two_letter_values(x_id, x, y_id, core::rational_from_integer(y)), budget);
    if (!evaluated) return std::unexpected(math_error_to_app_error(evaluated.error()));
    residuals[y] = std::move(evaluated->value);
  }
  // A residual that is merely absent gives none, whereas a failed evaluation was already returned
  // as an error above.
  if (!residuals[0] || !residuals[1]) return std::optional<core::BoundedRational>{};
  auto slope = core::rational_subtract(*residuals[1], *residuals[0]);
  if (!slope) return std::unexpected(math_error_to_app_error(slope.error()));
  // Equal residuals mean that y has no effect, as in x = 3, and the division below would have a
  // zero divisor.
  if (core::rational_is_zero(*slope)) return std::optional<core::BoundedRational>{};
  auto y = core::rational_divide(core::rational_negate(*residuals[0]), *slope);
  if (!y) return std::unexpected(math_error_to_app_error(y.error()));
  return std::optional<core::BoundedRational>{std::move(*y)};
}

std::optional<core::BoundedRational> first_x_where_graphs_differ(std::span<const std::int64_t> xs,
                                                                 const core::QuadraticCoefficients& first,
                                                                 const core::QuadraticCoefficients& second) {
  // Only the listed numbers are tried, so none does not prove the graphs equal. For x^2 and 2x,
  // the list 0, 1, 2 stops at 1, where the values are 1 and 2, but the list 0, 2 finds no
  // difference.
  for (const std::int64_t n : xs) {
    core::BoundedRational x = core::rational_from_integer(n);
    const auto first_value = core::evaluate_quadratic_at(first, x);
    const auto second_value = core::evaluate_quadratic_at(second, x);
    // Where neither has a value there is nothing to compare, so the search moves on; a value on
    // one side alone counts as a difference below.
    if (!first_value && !second_value) continue;
    if (first_value != second_value) return x;
  }
  return std::nullopt;
}

bool same_line_without_evaluation(const core::ScalarItem& first, const core::ScalarItem& second,
                                  std::optional<std::string_view> target_symbol_id, core::Domain domain,
                                  const core::Notation& notation) {
  const auto first_point = single_common_point(first);
  const auto second_point = single_common_point(second);
  // Two single points settle the matter either way. If just one item has such a point, the later
  // tests still run.
  if (first_point && second_point) return *first_point == *second_point;
  const auto* first_equation = coordinates_equation(first);
  const auto* second_equation = coordinates_equation(second);
  if (first_equation != nullptr && second_equation != nullptr && find_xy_letters(first, second)) {
    core::item::Joined joined{"and", {}};
    for (const auto* equation : {first_equation, second_equation}) {
      const auto rebuilt = std::get<core::item::Relation>(equation_of_sides(equation->left, equation->right));
      joined.relations.push_back(core::ScalarRelation{rebuilt.op, rebuilt.left, rebuilt.right});
    }
    core::ComputationBudget budget = core::start_computation_budget();
    auto solved = core::solve_equation_pair(core::ScalarItem{std::move(joined)}, budget);
    // Joined as a pair, two equations of the same line share all its points, as x + y = 2 and 2x +
    // 2y = 4 do. Another outcome, or a failure, is not taken as a no and leaves the decision to
    // the line comparison.
    if (solved && std::holds_alternative<core::equation_pair::InfinitelyMany>(*solved)) return true;
  }
  core::ComputationBudget budget = core::start_computation_budget();
  auto compared =
      core::compare_equation_lines(first, second, target_symbol_id, domain == core::Domain::Complex, notation, budget);
  // A comparison that fails counts as not equivalent, so false means that sameness was not shown.
  return compared && std::holds_alternative<core::line_comparison::Equivalent>(*compared);
}

bool line_agrees_without_evaluation(const LineAgreementMode& mode, const core::ScalarItem& line) {
  // Here the line only has to pass through the point, so no test for a repeated line applies.
  if (const auto* known = std::get_if<KnownPointMode>(&mode)) return coordinates_holds_at(line, known->point);
  // Relies on the variant having just two alternatives; a third would make this throw. The mode
  // holds references to the item and the notation, which must both outlive it.
  const auto& reference = std::get<ReferenceLineMode>(mode);
  if (core::scalar_items_match(line, reference.reference)) return false;
  return same_line_without_evaluation(reference.reference, line, reference.target_symbol_id, reference.domain,
                                      reference.notation);
}

Result<bool> right_step_with_evaluation(const core::ScalarItem& reference, const Item& item, const Context& context,
                                        const ScalarEvaluation& evaluation, bool item_is_equation,
                                        const core::ScalarItem& line) {
  if (core::scalar_items_match(line, reference)) return false;
  auto line_evaluation = evaluate_in_scalar_context(item, context, line);
  // A line that cannot be evaluated is answered with false, but an error from statements_agree
  // below reaches the caller.
  if (!line_evaluation) return false;
  // The count starts at zero for each line, so checking several lines does not add up against one
  // total.
  std::uint64_t counter = 0;
  return statements_agree(evaluation, **line_evaluation, item_is_equation, coordinates_equation(line) != nullptr,
                          counter);
}

std::optional<RelationSideView> relation_side_view(const Item& item, const Context& context,
                                                   const core::ScalarItem& relation) {
  const auto* sides = std::get_if<core::item::Relation>(&relation);
  if (sides == nullptr) return std::nullopt;
  // Each side is evaluated on its own, so the view tells apart relations with the same solutions:
  // 2x = 4 and x = 2 have different left sides.
  auto left = evaluate_in_scalar_context(item, context, core::item::Expression{sides->left});
  if (!left) return std::nullopt;
  auto right = evaluate_in_scalar_context(item, context, core::item::Expression{sides->right});
  if (!right) return std::nullopt;
  return RelationSideView{sides->op, (*left)->result.coefficients, (*right)->result.coefficients};
}

bool side_view_differs(const Item& item, const Context& context, const std::optional<RelationSideView>& recorded,
                       const core::ScalarItem& slipped) {
  // The optionals themselves are compared, so a slipped line without a view differs from a
  // recorded one that has a view.
  return relation_side_view(item, context, slipped) != recorded;
}

}  // namespace kelvra::app
