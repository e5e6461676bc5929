/*
 * Turns equations joined by "and" into rational forms of left minus right, gives them to the
 * linear solver and reads its JSON record back into typed answers. solve_equation_pair and
 * solve_joined_equations each run that path on their own, the first for exactly two equations in
 * two unknowns, the second for unknowns chosen by the caller; joined_equations_one_point builds on
 * the second. The solver returns bare vectors, so a value belongs to an unknown by position alone,
 * and the same unknowns vector must serve both the call and the reading of its answer.
 */
#include "core/algebra/equation_pair.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/linear_system.h"
#include "core/algebra/solving_helpers.h"
#include "core/expression/expression_builders.h"
#include "core/json/codec.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"
#include "core/rational_forms/rational_form.h"
#include "core/value_json/rational_json.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

// A form the linear solver can take as one affine equation: defined
// everywhere and of degree at most one in each unknown. A product of two
// unknowns passes here and is refused by the solver.
bool equation_pair_member_is_affine(const RationalForm& form, const std::vector<std::string>& unknowns) {
  // Conditions outlive cancellation: x/x + y = 2 reduces to an affine form but still carries x ≠
  // 0, so it is turned down here although its degrees would pass.
  if (!form.conditions.empty()) return false;
  for (const std::string& unknown : unknowns) {
    if (polynomial_degree_in(form.numerator, unknown) > 1) return false;
  }
  return true;
}

// The solver's vector of one value per unknown; one missing an unknown would
// pass as a solution it is not.
MathOutcome<std::vector<BoundedRational>> read_solution_vector(const nlohmann::json& value, std::size_t size) {
  auto values = read_json_value<std::vector<BoundedRational>>(value);
  // The size check also guards the callers, which index the vector by the position of each unknown
  // without a check of their own.
  if (!values || values->size() != size) return std::unexpected(verification_failed_error());
  return std::move(*values);
}

// The solver's record read as one of the three cases of a pair.
MathOutcome<EquationPairSolution> equation_pair_from_system(const nlohmann::json& answer,
                                                            const std::vector<std::string>& unknowns) {
  // The order of the three cases matters. A record with free directions has an origin too, so
  // reading the origin first would report a single point where there are infinitely many.
  if (const auto set = answer.find("set"); set != answer.end() && *set == "empty") {
    return equation_pair::NoSolution{};
  }
  if (const auto basis = answer.find("basis"); basis != answer.end() && basis->is_array() && !basis->empty()) {
    return equation_pair::InfinitelyMany{};
  }
  const auto origin = answer.find("origin");
  if (origin == answer.end()) return std::unexpected(verification_failed_error());
  auto values = read_solution_vector(*origin, unknowns.size());
  if (!values) return std::unexpected(std::move(values.error()));
  equation_pair::OnePoint point;
  // With b = 5 and a + b = 7 the unknowns come sorted as s:a, s:b, so the vector (2, 5) gives a =
  // 2 and b = 5.
  for (std::size_t i = 0; i < unknowns.size(); ++i) point.values.emplace(unknowns[i], std::move((*values)[i]));
  return point;
}

// The codes with which the forms or the solver turn down a system that is
// not affine in the unknowns, or one larger than the solver takes.
bool refuses_joined_system(const MathError& error) {
  // A canceled budget is not among these codes, so it stays a failure and is never taken for a
  // line that does not fit.
  return error.code == linear_system_required_error().code || error.code == kCodeNeedsContext ||
         error.code == kCodeRealValue || error.code == "system_domain_unavailable";
}

}  // namespace

// The result has two layers: the outer one holds failures, the inner optional is none for a line
// that does not fit. A caller has to test both before it reads the solutions.
MathOutcome<std::optional<JoinedEquationSolutions>> solve_joined_equations(const ScalarItem& item,
                                                                           std::span<const std::string> unknowns,
                                                                           ComputationBudget& budget) {
  const auto* joined = std::get_if<item::Joined>(&item);
  if (joined == nullptr || joined->joiner != "and" || joined->relations.size() < 2) return std::nullopt;
  // Tested before the first form is built, so an oversized system spends no budget and never
  // reaches the solver.
  if (joined->relations.size() > kLinearSystemEquationLimit || unknowns.size() > kLinearSystemUnknownLimit) {
    return std::nullopt;
  }
  std::vector<RationalForm> forms;
  forms.reserve(joined->relations.size());
  for (const ScalarRelation& relation : joined->relations) {
    if (relation.op != "eq") return std::nullopt;
    // The equation holds where this difference is zero: x - y = 1 becomes the form x - y - 1.
    auto form = expr_to_rational_form(expr_difference(relation.left, relation.right), budget);
    // The refusal is tested before the general failure; in the other order a line that merely does
    // not fit would come back as an error.
    if (!form && refuses_joined_system(form.error())) return std::nullopt;
    if (!form) return std::unexpected(std::move(form.error()));
    forms.push_back(std::move(*form));
  }
  auto answer = solve_linear_system(forms, unknowns, false, budget);
  if (!answer && refuses_joined_system(answer.error())) return std::nullopt;
  if (!answer) return std::unexpected(std::move(answer.error()));

  JoinedEquationSolutions solutions;
  // A contradiction returns before the origin is read, leaving origin and basis empty, so callers
  // must look at the empty flag first.
  if (const auto set = answer->find("set"); set != answer->end() && *set == "empty") {
    solutions.empty = true;
    return solutions;
  }
  auto origin = read_solution_vector(answer->value("origin", nlohmann::json()), unknowns.size());
  if (!origin) return std::unexpected(std::move(origin.error()));
  solutions.origin = std::move(*origin);
  // A missing basis counts as no free direction, while one that is present but not an array fails
  // the whole answer.
  const nlohmann::json basis = answer->value("basis", nlohmann::json::array());
  if (!basis.is_array()) return std::unexpected(verification_failed_error());
  for (const nlohmann::json& direction : basis) {
    auto read = read_solution_vector(direction, unknowns.size());
    if (!read) return std::unexpected(std::move(read.error()));
    solutions.basis.push_back(std::move(*read));
  }
  return solutions;
}

MathOutcome<std::optional<std::map<std::string, BoundedRational>>> joined_equations_one_point(
    const ScalarItem& item, ComputationBudget& budget) {
  using OnePoint = std::optional<std::map<std::string, BoundedRational>>;
  // The item stands for both lines, so the unknowns are those of this one line.
  const std::vector<std::string> unknowns = lines_unknowns(item, item);
  if (unknowns.empty()) return OnePoint();
  auto solutions = solve_joined_equations(item, unknowns, budget);
  if (!solutions) return std::unexpected(std::move(solutions.error()));
  // A basis that is not empty means the origin is just one solution among many, so it must not be
  // given as the answer.
  if (!*solutions || (*solutions)->empty || !(*solutions)->basis.empty()) return OnePoint();
  std::map<std::string, BoundedRational> point;
  for (std::size_t i = 0; i < unknowns.size(); ++i) point.emplace(unknowns[i], std::move((*solutions)->origin[i]));
  return OnePoint(std::move(point));
}

MathOutcome<EquationPairSolution> solve_equation_pair(const ScalarItem& item, ComputationBudget& budget) {
  const auto* joined = std::get_if<item::Joined>(&item);
  if (joined == nullptr || joined->joiner != "and" || joined->relations.size() != 2) return equation_pair::NotAPair{};
  for (const ScalarRelation& relation : joined->relations) {
    if (relation.op != "eq") return equation_pair::NotAPair{};
  }
  const std::vector<std::string> unknowns = lines_unknowns(item, item);
  // x = 1 and x = 2 stops here with one unknown, as NotAPair rather than NoSolution, though the
  // two contradict each other.
  if (unknowns.size() != 2) return equation_pair::NotAPair{};

  std::vector<RationalForm> forms;
  forms.reserve(joined->relations.size());
  for (const ScalarRelation& relation : joined->relations) {
    auto form = expr_to_rational_form(expr_difference(relation.left, relation.right), budget);
    // Stricter than solve_joined_equations: a form that cannot be built is a failure here whatever
    // its code.
    if (!form) return std::unexpected(std::move(form.error()));
    if (!equation_pair_member_is_affine(*form, unknowns)) return equation_pair::NotAPair{};
    forms.push_back(std::move(*form));
  }

  auto answer = solve_linear_system(forms, unknowns, false, budget);
  if (!answer) {
    // x*y = 1 has degree one in each unknown and so passes the affine check; the solver's refusal
    // is what makes it NotAPair.
    if (answer.error().code == linear_system_required_error().code) return equation_pair::NotAPair{};
    return std::unexpected(std::move(answer.error()));
  }
  return equation_pair_from_system(*answer, unknowns);
}

}  // namespace kelvra::core
