#include "core/comparison/system_lines.h"

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/equation_pair.h"
#include "core/algebra/item_evaluation.h"
#include "core/expression/expression_builders.h"
#include "core/rational.h"

namespace kelvra::core {

namespace {

SymbolValues values_at(const std::vector<std::string>& unknowns, const std::vector<BoundedRational>& point) {
  SymbolValues values;
  for (std::size_t k = 0; k < unknowns.size(); ++k) values.emplace(unknowns[k], make_rational(point[k]));
  return values;
}

// The point and the point moved along each direction: solutions that span
// the whole set, so the set lies inside another affine set exactly when
// every one of them solves it.
MathOutcome<std::vector<std::vector<BoundedRational>>> spanning_solutions(const JoinedEquationSolutions& set) {
  std::vector<std::vector<BoundedRational>> points;
  if (set.empty) return points;
  points.push_back(set.origin);
  for (const std::vector<BoundedRational>& direction : set.basis) {
    std::vector<BoundedRational> moved;
    moved.reserve(direction.size());
    for (std::size_t k = 0; k < direction.size(); ++k) {
      auto sum = rational_add(set.origin[k], direction[k]);
      if (!sum) return std::unexpected(std::move(sum.error()));
      moved.push_back(std::move(*sum));
    }
    points.push_back(std::move(moved));
  }
  return points;
}

// The first spanning solution of `from` that does not solve `other`.
MathOutcome<std::optional<SymbolValues>> solution_missing_from(const JoinedEquationSolutions& from,
                                                               const ScalarItem& other,
                                                               const std::vector<std::string>& unknowns,
                                                               ComputationBudget& budget) {
  auto points = spanning_solutions(from);
  if (!points) return std::unexpected(std::move(points.error()));
  for (const std::vector<BoundedRational>& point : *points) {
    SymbolValues values = values_at(unknowns, point);
    auto holds = item_holds_at(other, values, budget);
    if (!holds) return std::unexpected(std::move(holds.error()));
    if (!*holds) return std::optional<SymbolValues>(std::move(values));
  }
  return std::optional<SymbolValues>();
}

MathOutcome<LineComparison> differs_at(const ScalarItem& previous, const ScalarItem& next, SymbolValues values,
                                       ComputationBudget& budget) {
  auto previous_value = evaluate_item_at(previous, values, budget);
  if (!previous_value) return std::unexpected(std::move(previous_value.error()));
  auto next_value = evaluate_item_at(next, values, budget);
  if (!next_value) return std::unexpected(std::move(next_value.error()));
  return line_comparison::Differs{
      LineWitness{line_witness::Values{std::move(values), std::move(*previous_value), std::move(*next_value)}}};
}

}  // namespace

bool is_equation_system(const ScalarItem& line) {
  const auto* joined = std::get_if<item::Joined>(&line);
  if (joined == nullptr || joined->joiner != "and" || joined->relations.size() < 2) return false;
  for (const ScalarRelation& relation : joined->relations) {
    if (relation.op != "eq") return false;
  }
  return true;
}

bool is_equation_system_pair(const ScalarItem& previous, const ScalarItem& next) {
  return is_equation_system(previous) && is_equation_system(next);
}

MathOutcome<LineComparison> compare_equation_systems(const ScalarItem& previous, const ScalarItem& next,
                                                     ComputationBudget& budget) {
  if (!is_equation_system_pair(previous, next)) return line_comparison::Unavailable{kCodeCheckUnavailable};
  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  auto previous_set = solve_joined_equations(previous, unknowns, budget);
  if (!previous_set) return std::unexpected(std::move(previous_set.error()));
  auto next_set = solve_joined_equations(next, unknowns, budget);
  if (!next_set) return std::unexpected(std::move(next_set.error()));
  if (!*previous_set || !*next_set) return line_comparison::Unavailable{kCodeCheckUnavailable};

  auto lost = solution_missing_from(**previous_set, next, unknowns, budget);
  if (!lost) return std::unexpected(std::move(lost.error()));
  if (*lost) return differs_at(previous, next, std::move(**lost), budget);
  auto gained = solution_missing_from(**next_set, previous, unknowns, budget);
  if (!gained) return std::unexpected(std::move(gained.error()));
  if (*gained) return differs_at(previous, next, std::move(**gained), budget);
  return line_comparison::Equivalent{};
}

}  // namespace kelvra::core
