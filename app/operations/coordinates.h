#pragma once

// Small exact helpers for treating items as points, lines and graphs in the
// plane: a point written as x = a and y = b, whether a line passes through a
// point, the answer of a point slip, whether two lines are the same line
// with or without the item's evaluation, a line solved for y at one x, where
// two quadratic graphs part, and the few items and expressions the
// both-sides operations build. Letters are told apart by their symbol ids:
// the x letter is the one whose id ends with ":x", the y letter ":y".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/operations/operation_record.h"
#include "app/scalar_items/evaluation.h"
#include "core/algebra/item_evaluation.h"
#include "core/budget.h"
#include "core/expr.h"
#include "core/notation.h"
#include "core/polynomial_lines/math_result.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::app {

// A point that a slip may have turned the recorded point into: its kind
// ("coordinates-swapped" or "coordinate-sign"), its values for the recorded
// point's first and second letters, and the letter whose sign changed.
struct PointCandidate {
  std::string kind;
  core::BoundedRational first;
  core::BoundedRational second;
  std::optional<std::string> coordinate;
  friend bool operator==(const PointCandidate&, const PointCandidate&) = default;
};

// A relation's operator and the coefficients of each of its sides evaluated
// as expressions in the item's context.
struct RelationSideView {
  std::string op;
  core::Coefficients left;
  core::Coefficients right;
  friend bool operator==(const RelationSideView&, const RelationSideView&) = default;
};

// The (symbol id, value) of the relation at `index` when it reads letter =
// number: operator "eq", a bare letter on the left and a right side with an
// exact value; none otherwise. `index` must be inside `relations`.
std::optional<std::pair<std::string, core::BoundedRational>> read_coordinate_equation(
    std::span<const core::ScalarRelation> relations, std::size_t index);

// The single common solution of the item read as two equations joined by
// "and", under a budget of its own; none for anything else, a failure of the
// solver included.
std::optional<core::SymbolValues> single_common_point(const core::ScalarItem& item);

// Whether the item holds with the two letters at the two values, under a
// budget of its own; false when deciding fails.
bool point_satisfies_item(const core::ScalarItem& item, std::string_view first_id, std::string_view second_id,
                          const core::BoundedRational& first_value, const core::BoundedRational& second_value);

// {kind, right, values {asked, marked, coordinate?}}: the candidate's kind,
// its point text as the right answer, and the point asked and marked. It is
// defined with the slip finding that sends it, so that the coordinate helpers
// build no JSON.
nlohmann::json write_point_slip_result(std::string_view marked_text, const PointCandidate& candidate);

// The first candidate, in order, that is not the recorded point and lies on
// the item; none when no candidate does.
std::optional<PointCandidate> first_point_candidate_on_line(const core::ScalarItem& item, std::string_view first_id,
                                                            std::string_view second_id,
                                                            const core::BoundedRational& first_value,
                                                            const core::BoundedRational& second_value,
                                                            std::span<const PointCandidate> candidates);

core::SymbolValues two_letter_values(std::string_view x_id, const core::BoundedRational& x_value, std::string_view y_id,
                                     const core::BoundedRational& y_value);

// left = right, from copies of the two sides.
core::ScalarItem equation_of_sides(const core::Expr& left, const core::Expr& right);

// side + operand for "add_both_sides", side · operand for any other rule.
core::Expr both_sides_side_expression(std::string_view rule_id, const core::Expr& operand, const core::Expr& side);

// (x id, y id): the first of the letters of both items, in byte order, that
// ends with ":x", and likewise ":y"; none unless both are there.
std::optional<std::pair<std::string, std::string>> find_xy_letters(const core::ScalarItem& first,
                                                                   const core::ScalarItem& second);

// The expression, or each side of the relation, with the given values put
// in; any other item, or an empty map, comes back unchanged.
core::ScalarItem substitute_given_values(const core::ScalarItem& item, const core::ScalarContext& given);

// Whether the record carries a diagnostic that says more than "this
// relation cannot be judged": present, not null, and its code is not
// "relation_unavailable".
bool has_informative_diagnostic(const OperationRecord& record);

// The record answers that the line is the graph of the equation.
void set_same_graph_established(OperationRecord& record);

// The y at which the item holds for x, taking the item as linear in y: the
// zero of the straight line through its residuals at y = 0 and y = 1. None
// when a residual is missing or the item does not depend on y at this x.
Result<std::optional<core::BoundedRational>> solve_relation_for_y_at(const core::ScalarItem& item,
                                                                     std::string_view x_id,
                                                                     const core::BoundedRational& x,
                                                                     std::string_view y_id,
                                                                     core::ComputationBudget& budget);

// The first whole number, in the order given, at which the two quadratics
// differ or only one of them has a value; none when they agree at all.
std::optional<core::BoundedRational> first_x_where_graphs_differ(std::span<const std::int64_t> xs,
                                                                 const core::QuadraticCoefficients& first,
                                                                 const core::QuadraticCoefficients& second);

// Whether the two items are the same line: the same single point, two
// equations in x and y with infinitely many common solutions, or lines the
// line comparison finds equivalent. Each engine call has a budget of its own.
bool same_line_without_evaluation(const core::ScalarItem& first, const core::ScalarItem& second,
                                  std::optional<std::string_view> target_symbol_id, core::Domain domain,
                                  const core::Notation& notation);

// The line must pass through this point (the single common solution of the
// item's two equations).
struct KnownPointMode {
  core::SymbolValues point;
};

// The line must be another way of writing the reference item.
struct ReferenceLineMode {
  const core::ScalarItem& reference;
  std::optional<std::string_view> target_symbol_id;
  core::Domain domain;
  const core::Notation& notation;
};

using LineAgreementMode = std::variant<KnownPointMode, ReferenceLineMode>;

// A line that merely repeats the reference never agrees with it.
bool line_agrees_without_evaluation(const LineAgreementMode& mode, const core::ScalarItem& line);

// Whether the line, evaluated in the item's context, says what the item
// says without merely repeating the reference; a line that cannot be
// evaluated is no right step.
Result<bool> right_step_with_evaluation(const core::ScalarItem& reference, const Item& item, const Context& context,
                                        const ScalarEvaluation& evaluation, bool item_is_equation,
                                        const core::ScalarItem& line);

// None unless `relation` is a relation both of whose sides evaluate.
std::optional<RelationSideView> relation_side_view(const Item& item, const Context& context,
                                                   const core::ScalarItem& relation);

// Whether the slipped line's side view differs from the recorded one; two
// missing views are alike.
bool side_view_differs(const Item& item, const Context& context, const std::optional<RelationSideView>& recorded,
                       const core::ScalarItem& slipped);

}  // namespace kelvra::app
