/*
 * Reads two relations as a point and builds the wrong points a student may write in its place.
 * Both detectors end in the same path: each relation is reduced to an id and a number, a shared
 * context holds the right point, and every finding pairs a wrong point with it. The system
 * detector first solves its equations, rewrites the solution as a point line, and keeps just the
 * swap that the point detector finds there.
 */
#include "core/slips/point_slips.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/equation_pair.h"
#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"

namespace kelvra::core {

namespace {

// A relation letter = number: the letter's id and the number.
struct PointCoordinate {
  std::string id;
  BoundedRational value;
};

// Needs a lone symbol on the left, "eq" as the relation and a constant on the right, so 2 = x is
// not read. The number is the evaluated one: y = -6/2 gives -3.
std::optional<PointCoordinate> point_coordinate_of(const ScalarRelation& relation) {
  auto value = evaluate_constant_expr(relation.right);
  if (!value) return std::nullopt;
  const auto* symbol = relation.left.as<expr::Symbol>();
  if (symbol == nullptr || relation.op != "eq") return std::nullopt;
  return PointCoordinate{symbol->id, std::move(*value)};
}

// The first id of the solution whose letter is `suffix` (":x" or ":y").
const std::pair<const std::string, BoundedRational>* point_solution_entry(
    const std::map<std::string, BoundedRational>& values, std::string_view suffix) {
  // A std::map runs in key order, so the smallest matching id wins. The returned pointer refers
  // into the caller's map and is good for as long as that map lives.
  for (const auto& entry : values) {
    if (entry.first.ends_with(suffix)) return &entry;
  }
  return nullptr;
}

}  // namespace

std::string format_point_text(const BoundedRational& u, const BoundedRational& w) {
  return "(" + rational_text(u) + ";" + rational_text(w) + ")";
}

ScalarItem point_relations_item(std::string_view id0, std::string_view id1, const BoundedRational& p,
                                const BoundedRational& q) {
  std::vector<ScalarRelation> relations;
  relations.reserve(2);
  relations.push_back({"eq", make_symbol(std::string(id0)), expr_from_rational(p)});
  relations.push_back({"eq", make_symbol(std::string(id1)), expr_from_rational(q)});
  return item::Joined{"and", std::move(relations)};
}

// The point (p;q) is the wrong one; the right one comes from the context, whose letters serve both
// lines in the same order.
void push_point_slip_finding(PointSlipContext& context, Slip code, const BoundedRational& p,
                             const BoundedRational& q, std::optional<std::string_view> coordinate) {
  LineSlipCandidate finding;
  finding.slots = {{"asked", context.point_text}, {"marked", format_point_text(p, q)}};
  if (coordinate) finding.slots.push_back({"coordinate", std::string(*coordinate)});
  finding.right_text = context.point_text;
  finding.wrong_line = point_relations_item(context.id0, context.id1, p, q);
  finding.right_line = point_relations_item(context.id0, context.id1, context.u, context.w);
  finding.code = code;
  context.findings.push_back(std::move(finding));
}

std::vector<LineSlipCandidate> detect_point_slips(std::span<const ScalarRelation> relations) {
  std::vector<LineSlipCandidate> findings;
  if (relations.size() != 2) return findings;
  auto first = point_coordinate_of(relations[0]);
  auto second = point_coordinate_of(relations[1]);
  // The same letter twice, as in x = 2 ∧ x = 3, does not describe a point.
  if (!first || !second || first->id == second->id) return findings;
  // Braced initializers are evaluated left to right, so the text is formatted before the values
  // are moved out. From here on first and second are moved-from, and the numbers are read through
  // u and w. The context refers to findings, so each push lands in the returned list.
  PointSlipContext context{format_point_text(first->value, second->value), findings, std::move(first->id),
                           std::move(second->id), std::move(first->value), std::move(second->value)};
  const BoundedRational& u = context.u;
  const BoundedRational& w = context.w;
  // Each guard drops a wrong point equal to the right one: (2;2) swapped is still (2;2), and
  // negating 0 changes nothing.
  if (u != w) push_point_slip_finding(context, Slip::CoordinatesSwapped, w, u, std::nullopt);
  if (!rational_is_zero(u)) push_point_slip_finding(context, Slip::CoordinateSign, rational_negate(u), w, "x");
  if (!rational_is_zero(w)) push_point_slip_finding(context, Slip::CoordinateSign, u, rational_negate(w), "y");
  return findings;
}

std::vector<LineSlipCandidate> detect_system_solution_slips(std::span<const ScalarRelation> relations) {
  const ScalarItem system = item::Joined{"and", std::vector<ScalarRelation>(relations.begin(), relations.end())};
  // A budget of its own: a slow system must not use up the line's allowance,
  // and running out here only means no prediction.
  ComputationBudget budget = start_computation_budget();
  const auto solution = solve_equation_pair(system, budget);
  if (!solution) return {};
  // Null for any other outcome of the solver, such as no solution or infinitely many.
  const auto* point = std::get_if<equation_pair::OnePoint>(&*solution);
  if (point == nullptr) return {};
  const auto* x = point_solution_entry(point->values, ":x");
  const auto* y = point_solution_entry(point->values, ":y");
  if (x == nullptr || y == nullptr) return {};
  // Puts x first however the system was written: 2x + y = 7 ∧ x - y = 2 has x = 3 and y = 1, hence
  // the point (3;1) and the swap (1;3).
  const std::vector<ScalarRelation> point_line{{"eq", make_symbol(x->first), expr_from_rational(x->second)},
                                               {"eq", make_symbol(y->first), expr_from_rational(y->second)}};
  std::vector<LineSlipCandidate> swapped;
  for (LineSlipCandidate& finding : detect_point_slips(point_line)) {
    // Sign findings on the solved point are dropped; equal coordinates leave the list empty.
    if (finding.code == Slip::CoordinatesSwapped) swapped.push_back(std::move(finding));
  }
  return swapped;
}

}  // namespace kelvra::core
