/*
 * Decides whether two equations share their real solutions by counting roots rather than solving.
 * Each form becomes a root polynomial, the common divisor of the two carries the shared solutions,
 * and dividing it out leaves what only one line solves. Those quotients supply the witness when
 * the counts disagree. A failed step ends the comparison with its own error.
 */
#include "core/comparison/real_root_lines.h"

#include <array>
#include <string>
#include <utility>

#include "core/algebra/real_roots.h"
#include "core/algebra/solving_helpers.h"
#include "core/comparison/expression_lines.h"
#include "core/rational_forms/polynomial.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

// The solutions one line has and the other lacks, with the flag of the line
// that has them.
struct UnsharedSolutions {
  CoefficientList polynomial;
  // Read only for an approximate witness; a rational one carries both lines' evaluations instead.
  bool previous_solves = false;
};

}  // namespace

MathOutcome<LineComparison> compare_by_real_roots(const ScalarItem& previous, const ScalarItem& next,
                                                  const RationalForm& previous_form, const RationalForm& next_form,
                                                  std::string_view unknown, bool complex_domain,
                                                  ComputationBudget& budget) {
  if (complex_domain || polynomial_degree_in(previous_form.numerator, unknown) > kRealRootComparisonDegreeLimit ||
      polynomial_degree_in(next_form.numerator, unknown) > kRealRootComparisonDegreeLimit) {
    return line_comparison::Unavailable{std::string(kCodeDegreeUnavailable)};
  }
  // A zero numerator vanishes at every value, so there is no finite set of roots to count.
  if (previous_form.numerator.is_zero() || next_form.numerator.is_zero()) {
    return line_comparison::Unavailable{kCodeCheckUnavailable};
  }

  auto previous_solutions = admissible_root_polynomial(unknown, previous_form, budget);
  if (!previous_solutions) return std::unexpected(std::move(previous_solutions.error()));
  auto next_solutions = admissible_root_polynomial(unknown, next_form, budget);
  if (!next_solutions) return std::unexpected(std::move(next_solutions.error()));

  auto shared = coefficients_gcd(*previous_solutions, *next_solutions, budget);
  if (!shared) return std::unexpected(std::move(shared.error()));
  // For x^3 - x = 0 against x^2 - 1 = 0 the counts are 3, 2 and 2 shared, so the previous line has
  // one solution too many.
  auto previous_count = count_distinct_real_roots(*previous_solutions, budget);
  if (!previous_count) return std::unexpected(std::move(previous_count.error()));
  auto next_count = count_distinct_real_roots(*next_solutions, budget);
  if (!next_count) return std::unexpected(std::move(next_count.error()));
  auto shared_count = count_distinct_real_roots(*shared, budget);
  if (!shared_count) return std::unexpected(std::move(shared_count.error()));
  // Every real root of each line is then a root of the common divisor.
  if (*previous_count == *shared_count && *next_count == *shared_count) return line_comparison::Equivalent{};

  // Both inputs are square-free, so no shared root survives the division: in the example above the
  // quotients are x and 1.
  auto previous_only = divide_out_factor(*previous_solutions, *shared, budget);
  if (!previous_only) return std::unexpected(std::move(previous_only.error()));
  auto next_only = divide_out_factor(*next_solutions, *shared, budget);
  if (!next_only) return std::unexpected(std::move(next_only.error()));
  const std::array<UnsharedSolutions, 2> unshared = {UnsharedSolutions{std::move(*previous_only), true},
                                                     UnsharedSolutions{std::move(*next_only), false}};

  // A rational witness first: the student can check it by hand.
  for (const UnsharedSolutions& solutions : unshared) {
    auto rational = find_rational_root(solutions.polynomial, budget);
    if (!rational) return std::unexpected(std::move(rational.error()));
    // An empty result is no failure: this quotient has no rational root, and the other line's is
    // tried next.
    if (!*rational) continue;
    auto witness = witness_at_value(previous, next, unknown, **rational, budget);
    if (!witness) return std::unexpected(std::move(witness.error()));
    return line_comparison::Differs{std::move(*witness)};
  }
  // Reached only when neither quotient has a rational root. The previous line goes first, so the
  // root reported is the smallest of one line's own, not of both together.
  for (const UnsharedSolutions& solutions : unshared) {
    auto approximation = approximate_smallest_real_root(solutions.polynomial, budget);
    if (!approximation) return std::unexpected(std::move(approximation.error()));
    if (!*approximation) continue;
    return line_comparison::Differs{line_witness::ApproximateRoot{
        std::string(unknown), format_approximate_root(**approximation), solutions.previous_solves}};
  }
  // With neither quotient yielding a real root there is no witness, so the result is a refusal,
  // not a claim of equivalence.
  return line_comparison::Unavailable{kCodeCheckUnavailable};
}

}  // namespace kelvra::core
