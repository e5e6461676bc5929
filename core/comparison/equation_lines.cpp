/*
 * Compares two equation lines by bringing each to the rational form of left side minus right side,
 * so that a line holds where its form is zero. The public function at the end builds both forms
 * and picks a road: numeric when a form fails with a real value, surd when a form mentions a
 * square root, main otherwise. The roads share one order of work: a cheap proof of equal solutions
 * first, then the roots, then a witness that shows where the lines part. One budget runs through
 * the steps, and a failed step is handed up as the result, while a question the road can't settle
 * ends as an unavailable outcome with a code.
 */
#include "core/comparison/equation_lines.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/algebra/equation_forms.h"
#include "core/algebra/root_latex.h"
#include "core/algebra/solving_helpers.h"
#include "core/comparison/equation_line_roots.h"
#include "core/comparison/expression_lines.h"
#include "core/comparison/real_root_lines.h"
#include "core/comparison/surd_values.h"
#include "core/expression/expression_builders.h"
#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"
#include "core/rational_forms/rational_form.h"
#include "core/weigh.h"
#include "core/numeric.h"

namespace kelvra::core {

namespace {

using Comparison = MathOutcome<LineComparison>;

// The pointer looks into the line itself, so it is valid as long as that item is. It is null for
// an item that is no relation.
const item::Relation* relation_line(const ScalarItem& line) { return std::get_if<item::Relation>(&line); }

// The operator is not read here, which is why both items have to be equations: x + 1 = 3 becomes x
// + 1 − 3, zero exactly at the solution 2.
MathOutcome<RationalForm> relation_form(const item::Relation& relation, ComputationBudget& budget) {
  return expr_to_rational_form(expr_difference(relation.left, relation.right), budget);
}

// Conditions can exclude values at which a numerator is zero, so numerators alone decide a pair of
// lines when neither form carries one.
bool neither_has_condition(const RationalForm& previous, const RationalForm& next) {
  return previous.conditions.empty() && next.conditions.empty();
}

Comparison differs_with(LineWitness witness) { return line_comparison::Differs{std::move(witness)}; }

// Evaluates both lines at the value, so the witness shows what each side gives there instead of
// just naming a root.
Comparison differs_at_value(const ScalarItem& previous, const ScalarItem& next, std::string_view unknown,
                            const BoundedRational& value, ComputationBudget& budget) {
  auto witness = witness_at_value(previous, next, unknown, value, budget);
  if (!witness) return std::unexpected(std::move(witness.error()));
  return differs_with(std::move(*witness));
}

// For roots that are shown as they are, without evaluating the lines there. The flag tells the
// reader which line the root belongs to: true for the previous one.
Comparison differs_at_root(std::string_view unknown, const RealRoot& root, bool previous_holds) {
  auto latex = real_root_latex(root);
  if (!latex) return std::unexpected(std::move(latex.error()));
  return differs_with(line_witness::RootPoint{std::string(unknown), std::move(*latex), root, previous_holds});
}

// Membership goes by equality, with no tolerance, so the lists compared here have to hold exact
// roots.
bool root_listed(const std::vector<RealRoot>& roots, const RealRoot& root) {
  return std::ranges::find(roots, root) != roots.end();
}

// Both lines have lists of roots: the first root one has and the other
// lacks, a rational one preferred.
Comparison compare_root_lists(const ScalarItem& previous, const ScalarItem& next, std::string_view unknown,
                              const std::vector<RealRoot>& first, const std::vector<RealRoot>& second,
                              ComputationBudget& budget) {
  // Two empty lists are equal too: over the reals x^2 + 1 = 0 and x^2 + 4 = 0 both have no root
  // and count as equivalent.
  if (first == second) return line_comparison::Equivalent{};
  // The flag beside a root is true when it solves the previous line. The previous line's own roots
  // go in first, so they win over those of the next line among candidates of the same kind.
  std::vector<std::pair<RealRoot, bool>> candidates;
  for (const RealRoot& root : first) {
    if (!root_listed(second, root)) candidates.emplace_back(root, true);
  }
  for (const RealRoot& root : second) {
    if (!root_listed(first, root)) candidates.emplace_back(root, false);
  }
  // The lists differ, yet each root of one is in the other, as with another order or a repeated
  // root. That leaves no value to show.
  if (candidates.empty()) return line_comparison::Unavailable{kCodeCheckUnavailable};
  // A rational root can be put into both lines exactly. For x^2 − 2 = 0 and x = 7/5 the candidates
  // are the two square roots of 2 and then 7/5; 7/5 is taken, and the lines give −1/25 and 0
  // there.
  for (const auto& [root, previous_holds] : candidates) {
    if (const auto* rational = std::get_if<real_root::Rational>(&root)) {
      return differs_at_value(previous, next, unknown, rational->value, budget);
    }
  }
  return differs_at_root(unknown, candidates.front().first, candidates.front().second);
}

// This test and the next are not opposites: both are false where the line has no value, so an
// undefined line counts neither as holding nor as failing.
bool value_is_zero(const ItemEvaluation& evaluation) {
  return evaluation.value.has_value() && rational_is_zero(*evaluation.value);
}
bool value_is_nonzero(const ItemEvaluation& evaluation) {
  return evaluation.value.has_value() && !rational_is_zero(*evaluation.value);
}

// One line holds for every admissible value, the other only at its roots:
// the first sample integer, not one of those roots, where the first holds
// and the second is defined and does not.
Comparison compare_every_value_with_roots(const ScalarItem& previous, const ScalarItem& next,
                                          std::string_view unknown, const std::vector<RealRoot>& roots,
                                          bool previous_every_value, ComputationBudget& budget) {
  for (const std::int64_t sample : kLineSampleIntegers) {
    const BoundedRational value = rational_from_integer(sample);
    // At a root of the second line both lines would hold, so the sample could not tell them apart.
    if (root_listed(roots, RealRoot{real_root::Rational{value}})) continue;
    auto witness = witness_at_value(previous, next, unknown, value, budget);
    if (!witness) return std::unexpected(std::move(witness.error()));
    // The get throws on another kind of witness, so a witness at a value must be the one that
    // holds both evaluations.
    const auto& values = std::get<line_witness::Values>(*witness);
    // The flag says which of the two lines is the one that holds everywhere; the witness keeps its
    // previous and next order whatever the flag is.
    const ItemEvaluation& every = previous_every_value ? values.previous : values.next;
    const ItemEvaluation& other = previous_every_value ? values.next : values.previous;
    // The line that holds for every admissible value may still be undefined at this sample, so its
    // zero is checked as well before the witness is used.
    if (value_is_zero(every) && value_is_nonzero(other)) return differs_with(std::move(*witness));
  }
  return line_comparison::Unavailable{kCodeCheckUnavailable};
}

Comparison main_road(const ScalarItem& previous, const ScalarItem& next, const RationalForm& previous_form,
                     const RationalForm& next_form, std::optional<std::string_view> target_unknown,
                     bool complex_domain, ComputationBudget& budget) {
  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  // Proportional numerators vanish at the same places. This is tested before anything is solved,
  // and with two or more unknowns it is the one proof of equivalence there is: x + y = 2 and y = 2
  // − x pass, x = 3 − y does not and needs context.
  auto proportional = polynomials_proportional(previous_form.numerator, next_form.numerator);
  if (!proportional) return std::unexpected(std::move(proportional.error()));
  if (unknowns.size() >= 2) {
    if (*proportional && neither_has_condition(previous_form, next_form)) return line_comparison::Equivalent{};
    return line_comparison::Unavailable{kCodeNeedsContext};
  }
  const std::string unknown =
      unknowns.empty() ? std::string(target_unknown.value_or(std::string_view())) : unknowns.front();
  // Up to degree two both lines get full lists of exact roots; if either is higher, the pair goes
  // to the comparison by real roots, as x^3 = 1 with x = 1 does.
  const bool low = polynomial_degree_in(previous_form.numerator, unknown) <= 2 &&
                   polynomial_degree_in(next_form.numerator, unknown) <= 2;

  // Equal numerator roots are not enough when a condition removes one of them: x(x − 1) with the
  // condition x ≠ 0 leaves 1, while the same numerator without it leaves 0 and 1. Equivalence is
  // therefore given here only if neither form shares a factor with its conditions; otherwise the
  // roots below decide.
  if (*proportional) {
    auto previous_shares = form_shares_factor_with_condition(previous_form, unknown, budget);
    if (!previous_shares) return std::unexpected(std::move(previous_shares.error()));
    if (!*previous_shares) {
      auto next_shares = form_shares_factor_with_condition(next_form, unknown, budget);
      if (!next_shares) return std::unexpected(std::move(next_shares.error()));
      if (!*next_shares) return line_comparison::Equivalent{};
    }
  }
  // Proportional lines may already have been settled above, so this stops just the pairs that have
  // to be compared by their roots.
  if (!lines_use_same_symbols(previous, next)) return line_comparison::Unavailable{kCodeNeedsContext};
  if (!low) {
    return compare_by_real_roots(previous, next, previous_form, next_form, unknown, complex_domain, budget);
  }

  auto first = admissible_equation_roots(previous_form, unknown, complex_domain, budget);
  if (!first) return std::unexpected(std::move(first.error()));
  auto second = admissible_equation_roots(next_form, unknown, complex_domain, budget);
  if (!second) return std::unexpected(std::move(second.error()));
  // Both lines hold wherever they are defined, but they got here without a proof that they are
  // defined at the same values, and there are no root lists to compare.
  if (first->every_value() && second->every_value()) return line_comparison::Unavailable{kCodeCheckUnavailable};
  // The case of every value has to be split off before the lists are read, since the other line's
  // list is dereferenced here and both are below.
  if (first->every_value()) {
    return compare_every_value_with_roots(previous, next, unknown, *second->roots, true, budget);
  }
  if (second->every_value()) {
    return compare_every_value_with_roots(previous, next, unknown, *first->roots, false, budget);
  }
  return compare_root_lists(previous, next, unknown, *first->roots, *second->roots, budget);
}

Comparison surd_road(const ScalarItem& previous, const ScalarItem& next, const RationalForm& previous_form,
                     const RationalForm& next_form, ComputationBudget& budget) {
  const line_comparison::Unavailable unavailable{kCodeRootUnavailable};
  auto proportional = polynomials_proportional(previous_form.numerator, next_form.numerator);
  if (!proportional) return std::unexpected(std::move(proportional.error()));
  const bool unconditioned = neither_has_condition(previous_form, next_form);
  if (*proportional && unconditioned) return line_comparison::Equivalent{};
  if (!lines_use_same_symbols(previous, next) || !unconditioned) return unavailable;

  const std::vector<std::string> unknowns = lines_unknowns(previous, next);
  if (unknowns.size() != 1) return unavailable;
  const std::string& x = unknowns.front();
  // Each line must have the form a·x + b = 0 with no x in the denominator. The degree test also
  // rules out a zero slope, on which the cross products below rely.
  if (polynomial_degree_in(previous_form.denominator, x) != 0 || polynomial_degree_in(next_form.denominator, x) != 0 ||
      polynomial_degree_in(previous_form.numerator, x) != 1 || polynomial_degree_in(next_form.numerator, x) != 1) {
    return unavailable;
  }
  auto [a1, b1] = split_linear_in_letter(previous_form.numerator, x);
  auto [a2, b2] = split_linear_in_letter(next_form.numerator, x);
  const std::vector<Polynomial> parts = {a1, b1, a2, b2};
  if (!polynomials_only_surds(parts)) return unavailable;

  // The roots −b1/a1 and −b2/a2 are equal exactly when a1·b2 − a2·b1 is zero, which avoids
  // dividing by a square root. For √2·x = 2 and x = √2 both products are −2, so the lines are
  // equivalent.
  auto left = polynomial_multiply(a1, b2, budget);
  if (!left) return std::unexpected(std::move(left.error()));
  auto right = polynomial_multiply(a2, b1, budget);
  if (!right) return std::unexpected(std::move(right.error()));
  auto determinant = polynomial_subtract(*left, *right, budget);
  if (!determinant) return std::unexpected(std::move(determinant.error()));
  if (determinant->is_zero()) return line_comparison::Equivalent{};

  // Only a rational slope is divided by. With x√2 = 1 and x = 1 the lines are known to differ, but
  // the slope √2 has no constant value, so the root stays unavailable.
  const std::optional<BoundedRational> slope = polynomial_constant_value(a1);
  if (!slope) return unavailable;
  auto reciprocal = rational_divide(rational_from_integer(1), *slope);
  if (!reciprocal) return std::unexpected(std::move(reciprocal.error()));
  // The root is −b1/a1: x + √2 = 1 has a1 = 1 and b1 = √2 − 1, which gives 1 − √2.
  auto solution = polynomial_scale(polynomial_negate(b1), *reciprocal, budget);
  if (!solution) return std::unexpected(std::move(solution.error()));
  auto value = read_surd_value(*solution);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return unavailable;
  auto root = surd_root(**value);
  if (!root) return std::unexpected(std::move(root.error()));
  // The root is the previous line's, and the determinant is not zero, so it can't solve the next
  // line as well.
  return differs_at_root(x, *root, true);
}

bool numeric_roots_agree(double a, double b) {
  // The 1 in the maximum keeps the tolerance from shrinking to nothing near zero. Roots near 1 may
  // be 1e-9 apart, roots near 1000 may be 1e-6 apart.
  return std::abs(a - b) <= kNumericRootTolerance * std::max({1.0, std::abs(a), std::abs(b)});
}

Comparison numeric_road(const ScalarItem& previous, const ScalarItem& next, const item::Relation& previous_line,
                        const item::Relation& next_line, const Notation& notation, ComputationBudget& budget) {
  std::vector<std::string> unknowns = lines_unknowns(previous, next);
  // Names with this prefix are not counted as unknowns, so they don't push a line with one real
  // unknown over the limit of one.
  std::erase_if(unknowns, [](const std::string& name) { return name.starts_with(kTrigPseudoSymbolPrefix); });
  const line_comparison::Unavailable unavailable{kCodeCheckUnavailable};
  if (unknowns.size() != 1) return unavailable;
  const std::string& x = unknowns.front();
  const auto previous_root =
      numeric_linear_fractional_root(expr_difference(previous_line.left, previous_line.right), x, budget);
  const auto next_root = numeric_linear_fractional_root(expr_difference(next_line.left, next_line.right), x, budget);
  if (!previous_root || !next_root) return unavailable;
  if (numeric_roots_agree(*previous_root, *next_root)) return line_comparison::Equivalent{};

  // The witness needs an exact root, so the double is written with a fixed number of decimals and
  // read back as a rational; the text for the reader is formatted from the double itself.
  auto exact = rational_from_decimal_text(fixed_decimal_text(*previous_root, kNumericRootDecimals));
  if (!exact) return std::unexpected(std::move(exact.error()));
  return differs_with(line_witness::RootPoint{x, format_approximate_latex(*previous_root, notation),
                                              RealRoot{real_root::Rational{std::move(*exact)}}, true});
}

}  // namespace

MathOutcome<LineComparison> compare_single_equations(const ScalarItem& previous, const ScalarItem& next,
                                                     std::optional<std::string_view> target_unknown,
                                                     bool complex_domain, const Notation& notation,
                                                     ComputationBudget& budget) {
  const item::Relation* previous_line = relation_line(previous);
  const item::Relation* next_line = relation_line(next);
  if (previous_line == nullptr || next_line == nullptr) return line_comparison::Unavailable{kCodeCheckUnavailable};

  auto previous_form = relation_form(*previous_line, budget);
  auto next_form = relation_form(*next_line, budget);
  // This has to come before the error returns below, since a failure with a real value is not
  // final but the sign to compare numerically. One such line is enough to send both down that
  // road.
  if (failed_with_real_value(previous_form) || failed_with_real_value(next_form)) {
    return numeric_road(previous, next, *previous_line, *next_line, notation, budget);
  }
  if (!previous_form) return std::unexpected(std::move(previous_form.error()));
  if (!next_form) return std::unexpected(std::move(next_form.error()));

  if (rational_form_mentions_surd(*previous_form) || rational_form_mentions_surd(*next_form)) {
    return surd_road(previous, next, *previous_form, *next_form, budget);
  }
  return main_road(previous, next, *previous_form, *next_form, target_unknown, complex_domain, budget);
}

}  // namespace kelvra::core
