/*
 * Solves a system of affine equations exactly and writes the answer as a JSON record. The
 * selection is checked first, then each form becomes an augmented row, and a copy of the matrix is
 * reduced by Gauss–Jordan while its row operations are logged. The result is either an
 * inconsistent row or an origin with one direction per free column. That parametrisation is tested
 * against the unreduced rows, which is why both matrices are kept. Arithmetic and budget failures
 * end the computation at once and are passed to the caller.
 */
#include "core/algebra/linear_system.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/rational_form_json.h"
#include "core/algebra/solving_helpers.h"
#include "core/rational.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {
namespace {

using AugmentedRow = std::vector<BoundedRational>;
using AugmentedMatrix = std::vector<AugmentedRow>;

MathError selection_needed_error() {
  return math_error_with_code("needs_context", "Select equations and their ordered unknowns.");
}

// The number eight is spelled out in the text, so a change to kLinearSystemEquationLimit or
// kLinearSystemUnknownLimit has to be repeated here.
MathError system_size_error() {
  return math_error_with_code(kCodeComputationLimit, "A linear system admits eight equations and eight unknowns.");
}

MathError repeated_unknown_error() { return math_error_with_code("invalid_unknowns", "Select each unknown once."); }

MathError denominator_restriction_error() {
  return math_error_with_code("system_domain_unavailable",
                              "Supply values for denominator restrictions before solving this linear system.");
}

// Meant for a letter that stands alone to the first power, such as a in x + a = 1. Letters inside
// a larger term are reported by other_symbols_error.
MathError foreign_symbol_error() {
  return math_error_with_code("needs_context",
                              "Give remaining coefficients exact values or include the symbol among the unknowns.");
}

// A term such as a·y is affine in the unknowns only once a is a number: the
// refusal names the letters that are not unknowns rather than calling the
// equation non-affine.
// Every such letter of the selected equations is named, so that one answer
// says all that is missing.
MathError other_symbols_error(std::span<const RationalForm> equations, std::span<const std::string> unknowns) {
  // The set drops repeated names and sorts the rest, so the message does not depend on the order
  // of equations or terms: x + a·y = b with x − y = c names a, b, c.
  std::set<std::string_view> others;
  for (const RationalForm& form : equations) {
    for (const auto& [monomial, coefficient] : form.numerator.terms()) {
      for (const MonomialFactor& factor : monomial) {
        if (std::ranges::find(unknowns, factor.name) == unknowns.end()) {
          others.insert(symbol_display_name(factor.name));
        }
      }
    }
  }
  std::string names;
  for (const std::string_view name : others) {
    if (!names.empty()) names += ", ";
    names += name;
  }
  return math_error_with_code("needs_context", "Symbols other than the unknowns are not supported here: " + names +
                                                   ". Give them exact values or include them among the unknowns.");
}

// The term's degree in the unknowns, and whether it holds another symbol.
struct TermDegree {
  std::uint32_t in_unknowns = 0;
  bool other_symbol = false;
};

// With x as the only unknown, a·x² gives degree 2 and other_symbol true, while a·x gives degree 1
// and other_symbol true.
TermDegree term_degree(const Monomial& monomial, std::span<const std::string> unknowns) {
  TermDegree degree;
  for (const MonomialFactor& factor : monomial) {
    if (std::ranges::find(unknowns, factor.name) == unknowns.end()) {
      degree.other_symbol = true;
    } else {
      degree.in_unknowns += factor.exponent;
    }
  }
  return degree;
}

MathError affine_terms_error() {
  return math_error_with_code("linear_system_required", "Every selected equation must be affine in the unknowns.");
}

MathError parametrisation_mismatch_error() {
  return math_error_with_code("verification_failed", "Original-system verification failed.");
}

// The augmented row of form = 0: coefficients of the unknowns, then the
// constant moved to the right-hand side.
MathOutcome<AugmentedRow> augmented_row_of(const RationalForm& form, std::span<const std::string> unknowns,
                                           std::span<const RationalForm> equations,
                                           ComputationBudget& budget) {
  // A row of coefficients has no place for a condition such as x ≠ 0, so the equation is refused
  // before the condition could be lost.
  if (!form.conditions.empty()) return std::unexpected(denominator_restriction_error());
  const std::optional<BoundedRational> denominator = polynomial_constant_value(form.denominator);
  if (!denominator) return std::unexpected(linear_system_required_error());

  // Unknowns that do not occur keep coefficient zero, and an equation without terms, such as x =
  // x, becomes a row of zeros.
  AugmentedRow row(unknowns.size() + 1, rational_zero());
  for (const auto& [monomial, coefficient] : form.numerator.terms()) {
    if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
    // Dividing by the constant denominator makes the row speak for the whole form: 3x − 6 over 6
    // gives coefficient 1/2 and right-hand side 1.
    auto value = rational_divide(coefficient, *denominator);
    if (!value) return std::unexpected(std::move(value.error()));
    if (monomial.empty()) {
      // The form equals zero, so its constant changes sign when it moves across: x + y − 3 gives
      // right-hand side 3.
      row.back() = rational_negate(*value);
      continue;
    }
    // What remains is a product or a power. If giving values to the other letters would make the
    // term affine, as in a·y, the letters are named; x·y and a·x² stay non-affine whatever a is.
    if (monomial.size() != 1 || monomial.front().exponent != 1) {
      const TermDegree degree = term_degree(monomial, unknowns);
      if (degree.other_symbol && degree.in_unknowns <= 1) return std::unexpected(other_symbols_error(equations, unknowns));
      return std::unexpected(affine_terms_error());
    }
    const auto column = std::ranges::find(unknowns, monomial.front().name);
    if (column == unknowns.end()) return std::unexpected(foreign_symbol_error());
    // This assigns rather than adds, so it relies on terms() listing each monomial once.
    row[static_cast<std::size_t>(column - unknowns.begin())] = std::move(*value);
  }
  return row;
}

nlohmann::json rationals_to_json(const AugmentedRow& values) {
  nlohmann::json array = nlohmann::json::array();
  for (const BoundedRational& value : values) array.push_back(wire_write_rational_value(value));
  return array;
}

// The matrix under reduction together with its history: applying the operations in their order to
// the starting matrix gives rows.
struct SystemElimination {
  AugmentedMatrix rows;
  // pivot_columns[m] is the column of the pivot of row m; the rows below the
  // last pivot row have only zero coefficients.
  std::vector<std::size_t> pivot_columns;
  nlohmann::json operations = nlohmann::json::array();
};

// Turns row r into a pivot row for column k: divided by its pivot, then
// subtracted from every other row with a nonzero entry in column k.
MathOutcome<void> clear_pivot_column(SystemElimination& elimination, std::size_t r, std::size_t k,
                                     ComputationBudget& budget) {
  AugmentedMatrix& rows = elimination.rows;
  // A copy is needed, since the loop below turns rows[r][k] into 1 while later entries of the row
  // still have to be divided by the old pivot. The caller makes sure that it is not zero.
  const BoundedRational pivot = rows[r][k];
  // The entries are divided by the pivot itself; the reciprocal is only for the log, which states
  // the factor the row was multiplied by.
  auto reciprocal = rational_divide(rational_one(), pivot);
  if (!reciprocal) return std::unexpected(std::move(reciprocal.error()));
  for (BoundedRational& entry : rows[r]) {
    if (auto checked = check_computation_budget(budget, 1); !checked) return std::unexpected(checked.error());
    auto divided = rational_divide(entry, pivot);
    if (!divided) return std::unexpected(std::move(divided.error()));
    entry = std::move(*divided);
  }
  // Logged even when the pivot was already 1, so each pivot has its own scale entry.
  elimination.operations.push_back(
      {{"kind", "scale"}, {"row", r}, {"value", wire_write_rational_value(*reciprocal)}});

  for (std::size_t m = 0; m < rows.size(); ++m) {
    // The pivot row must be skipped, or it would be subtracted from itself and vanish. Rows that
    // are already zero in this column need no step and leave no log entry.
    if (m == r || rational_is_zero(rows[m][k])) continue;
    // Another copy with a reason: the pivot is now 1, so rows[m][k] becomes factor − factor·1 = 0
    // partway through the loop, while the columns after it still need the factor.
    const BoundedRational factor = rows[m][k];
    for (std::size_t j = 0; j < rows[m].size(); ++j) {
      // Charged for the multiplication and the subtraction before the zero test, so skipped
      // entries cost the same as computed ones.
      if (auto checked = check_computation_budget(budget, 2); !checked) return std::unexpected(checked.error());
      // A zero entry of the pivot row leaves the entry as it is.
      if (rational_is_zero(rows[r][j])) continue;
      auto product = rational_multiply(factor, rows[r][j]);
      if (!product) return std::unexpected(std::move(product.error()));
      auto difference = rational_subtract(rows[m][j], *product);
      if (!difference) return std::unexpected(std::move(difference.error()));
      rows[m][j] = std::move(*difference);
    }
    // The log speaks of adding, so the sign is turned: subtracting 2 times row r is recorded as
    // adding −2 times row r.
    elimination.operations.push_back(
        {{"kind", "add"}, {"row", m}, {"from", r}, {"factor", wire_write_rational_value(rational_negate(factor))}});
  }
  return {};
}

// Gauss–Jordan, column by column: the first nonzero entry at or below the
// current row is the pivot, brought up by a swap when it is not there yet.
MathOutcome<SystemElimination> gauss_jordan(AugmentedMatrix rows, std::size_t unknowns, ComputationBudget& budget) {
  SystemElimination elimination{std::move(rows), {}, nlohmann::json::array()};
  AugmentedMatrix& matrix = elimination.rows;
  std::size_t r = 0;
  // Only columns of unknowns are searched for pivots. The right-hand side is never one, which
  // leaves a row such as 0 0 | 1 in place to be found as a contradiction.
  for (std::size_t k = 0; k < unknowns && r < matrix.size(); ++k) {
    std::size_t found = r;
    while (found < matrix.size() && rational_is_zero(matrix[found][k])) ++found;
    // No pivot in this column: k moves on while r stays, and the column later becomes a free one.
    if (found == matrix.size()) continue;
    if (found != r) {
      std::swap(matrix[found], matrix[r]);
      // Row numbers are positions at this moment, not numbers of the original equations, so later
      // entries refer to the order after the swap.
      elimination.operations.push_back({{"kind", "swap"}, {"rows", {found, r}}});
    }
    if (auto cleared = clear_pivot_column(elimination, r, k, budget); !cleared) return std::unexpected(cleared.error());
    // Pushed in step with r, which keeps pivot_columns[m] paired with row m and the columns in
    // ascending order.
    elimination.pivot_columns.push_back(k);
    ++r;
  }
  return elimination;
}

// The solutions are origin plus any combination of the basis directions. These vectors have one
// entry per unknown and no slot for a right-hand side.
struct SystemParametrisation {
  AugmentedRow origin;
  std::vector<AugmentedRow> basis;
};

// Free columns are the columns without a pivot; each gives one direction.
SystemParametrisation parametrise_solutions(const SystemElimination& elimination, std::size_t unknowns) {
  // Only pivot rows are read below, so an inconsistent row would go unnoticed here; the caller has
  // to rule it out first.
  const AugmentedMatrix& rows = elimination.rows;
  const std::vector<std::size_t>& pivots = elimination.pivot_columns;
  SystemParametrisation result{AugmentedRow(unknowns, rational_zero()), {}};
  // With every free unknown at zero, a pivot row says that its pivot unknown equals the right-hand
  // side.
  for (std::size_t m = 0; m < pivots.size(); ++m) result.origin[pivots[m]] = rows[m][unknowns];
  for (std::size_t f = 0; f < unknowns; ++f) {
    if (std::ranges::find(pivots, f) != pivots.end()) continue;
    AugmentedRow direction(unknowns, rational_zero());
    direction[f] = rational_one();
    // Raising the free unknown by 1 must be balanced by the pivot unknown, hence the negated
    // entry. The row 1, 2/3, −2 | 2 gives origin (2, 0, 0) and directions (−2/3, 1, 0) and (2, 0,
    // 1).
    for (std::size_t m = 0; m < pivots.size(); ++m) direction[pivots[m]] = rational_negate(rows[m][f]);
    result.basis.push_back(std::move(direction));
  }
  return result;
}

// The coefficients of the row applied to the point.
MathOutcome<BoundedRational> augmented_row_value_at(const AugmentedRow& row, const AugmentedRow& point,
                                                    ComputationBudget& budget) {
  BoundedRational sum = rational_zero();
  // The bound is the length of the point, which is one shorter than the row, so the right-hand
  // side stays out of the sum.
  for (std::size_t j = 0; j < point.size(); ++j) {
    if (auto checked = check_computation_budget(budget, 2); !checked) return std::unexpected(checked.error());
    auto product = rational_multiply(row[j], point[j]);
    if (!product) return std::unexpected(std::move(product.error()));
    auto added = rational_add(sum, *product);
    if (!added) return std::unexpected(std::move(added.error()));
    sum = std::move(*added);
  }
  return sum;
}

// Every original equation holds at the origin, and no direction changes any
// of them: the parametrisation describes solutions of the system as given,
// not only of the reduced matrix.
MathOutcome<void> verify_parametrisation(const AugmentedMatrix& original, const SystemParametrisation& solution,
                                         ComputationBudget& budget) {
  const std::size_t unknowns = solution.origin.size();
  for (const AugmentedRow& row : original) {
    auto at_origin = augmented_row_value_at(row, solution.origin, budget);
    if (!at_origin) return std::unexpected(std::move(at_origin.error()));
    if (*at_origin != row[unknowns]) return std::unexpected(parametrisation_mismatch_error());
    for (const AugmentedRow& direction : solution.basis) {
      auto along = augmented_row_value_at(row, direction, budget);
      if (!along) return std::unexpected(std::move(along.error()));
      // A direction must give zero, not the right-hand side: only then does adding any multiple of
      // it to the origin leave the equation true.
      if (!rational_is_zero(*along)) return std::unexpected(parametrisation_mismatch_error());
    }
  }
  return {};
}

}  // namespace

MathOutcome<nlohmann::json> solve_linear_system(std::span<const RationalForm> equations,
                                                std::span<const std::string> unknowns, bool complex_domain,
                                                ComputationBudget& budget) {
  if (equations.empty() || unknowns.empty()) return std::unexpected(selection_needed_error());
  if (equations.size() > kLinearSystemEquationLimit || unknowns.size() > kLinearSystemUnknownLimit) {
    return std::unexpected(system_size_error());
  }
  // Each unknown is looked up among those after it. The size check above keeps this pairwise
  // search small. A repeated unknown would leave its second column without coefficients and make
  // it look free.
  for (std::size_t i = 0; i < unknowns.size(); ++i) {
    if (std::ranges::find(unknowns.begin() + static_cast<std::ptrdiff_t>(i + 1), unknowns.end(), unknowns[i]) !=
        unknowns.end()) {
      return std::unexpected(repeated_unknown_error());
    }
  }

  const std::size_t n = unknowns.size();
  AugmentedMatrix original;
  original.reserve(equations.size());
  for (const RationalForm& equation : equations) {
    // All equations are passed along with the current one so that a refusal can name the letters
    // of the whole selection.
    auto row = augmented_row_of(equation, unknowns, equations, budget);
    if (!row) return std::unexpected(std::move(row.error()));
    original.push_back(std::move(*row));
  }

  // Passed as a copy on purpose: the unreduced rows are needed again for the verification.
  auto elimination = gauss_jordan(original, n, budget);
  if (!elimination) return std::unexpected(std::move(elimination.error()));

  nlohmann::json reduced = nlohmann::json::array();
  for (const AugmentedRow& row : elimination->rows) reduced.push_back(rationals_to_json(row));
  nlohmann::json answer = nlohmann::json::object();
  answer["domain"] = solving_domain_value(complex_domain);
  answer["kind"] = "systemSolutions";
  answer["reducedMatrix"] = std::move(reduced);
  // The log is moved out here; after this point only the rows and pivot columns of the elimination
  // are read.
  answer["rowOperations"] = std::move(elimination->operations);
  answer["unknowns"] = nlohmann::json(std::vector<std::string>(unknowns.begin(), unknowns.end()));

  // Two equations x + y = 1 and x + y = 2 reduce to the row 0 0 | 1, which no point satisfies. The
  // record then shows that row and has no verification entry.
  if (const auto contradiction = find_inconsistent_row(elimination->rows, n)) {
    answer["basis"] = nlohmann::json::array();
    answer["contradiction"] = rationals_to_json(elimination->rows[*contradiction]);
    answer["origin"] = nlohmann::json::array();
    answer["parameters"] = nlohmann::json::array();
    answer["set"] = "empty";
    return answer;
  }

  const SystemParametrisation solution = parametrise_solutions(*elimination, n);
  if (auto verified = verify_parametrisation(original, solution, budget); !verified) {
    return std::unexpected(verified.error());
  }

  nlohmann::json basis = nlohmann::json::array();
  nlohmann::json parameters = nlohmann::json::array();
  for (std::size_t i = 0; i < solution.basis.size(); ++i) {
    basis.push_back(rationals_to_json(solution.basis[i]));
    // Parameter i belongs to basis direction i; ids count from 0 while the displayed names count
    // from 1.
    parameters.push_back(
        {{"id", "result:parameter:" + std::to_string(i)}, {"name", "s_" + std::to_string(i + 1)}});
  }
  answer["basis"] = std::move(basis);
  answer["origin"] = rationals_to_json(solution.origin);
  answer["parameters"] = std::move(parameters);
  answer["set"] = "affine";
  answer["verification"] = kLinearSystemVerificationText;
  return answer;
}

}  // namespace kelvra::core
