/*
 * Solves polynomials of degree at most two exactly and orders their roots using rational
 * arithmetic alone. A root without a rational value is kept as a monic quadratic x² + b·x + c plus
 * a branch, "minus" or "plus". To place such a root, initial_root_bounds gives a rational interval
 * around it and refine_root_bounds halves that interval until the question at hand is settled.
 * Both search loops charge the budget on every round, which is what stops them when the roots
 * never separate. Arithmetic failures and a spent budget travel up as unexpected errors. The
 * bounds and comparisons hold for real roots, not for a complex pair.
 */
#include "core/algebra/quadratic_roots.h"

#include <utility>
#include <variant>

#include "core/algebra/root_values.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

// Budget amounts: one solve, one bisection step (three products and sums and
// a halving), one round of a comparison or of the search between roots.
constexpr std::uint64_t kSolveWork = 8;
constexpr std::uint64_t kBisectionStepWork = 5;
constexpr std::uint64_t kSeparationRoundWork = 1;

MathError exact_degree_error() {
  return math_error_with_code(kCodeDegreeUnavailable, "Exact solving admits degree at most two.");
}

RealRoot rational_root_of(BoundedRational value) { return RealRoot{real_root::Rational{std::move(value)}}; }

// The minus branch is the smaller of two real roots, which the bounds and the bisection below rely
// on.
bool is_minus_branch(const real_root::QuadraticRoot& root) { return root.branch == "minus"; }

std::strong_ordering sign_against_zero(const BoundedRational& value) {
  return rational_compare(value, rational_zero());
}

// Comparing the literal 0 with an ordering swaps its direction: less becomes greater, greater
// becomes less, and equal stays.
std::strong_ordering opposite_order(std::strong_ordering order) { return 0 <=> order; }

// (−p ∓ s) / 2.
MathOutcome<BoundedRational> half_of_negated_sum(const BoundedRational& p, const BoundedRational& s, bool minus) {
  // For x² − 5x + 6, with p = −5 and s = 1, the minus case gives −(−5 + 1)/2 = 2 and the other
  // −(−5 − 1)/2 = 3.
  auto sum = minus ? rational_add(p, s) : rational_subtract(p, s);
  if (!sum) return sum;
  return rational_divide(rational_negate(*sum), rational_from_integer(2));
}

// m² + b·m + c.
MathOutcome<BoundedRational> monic_value_at(const real_root::QuadraticRoot& root, const BoundedRational& m) {
  // Reads b and c alone, so the root's quadratic must have leading coefficient 1, as
  // solve_quadratic_exact stores it.
  auto square = rational_multiply(m, m);
  if (!square) return square;
  auto linear = rational_multiply(root.b, m);
  if (!linear) return linear;
  auto sum = rational_add(*square, *linear);
  if (!sum) return sum;
  return rational_add(*sum, root.c);
}

}  // namespace

// Roots come back in ascending order when they are real, each with its multiplicity. An empty list
// is a valid answer and not an error.
MathOutcome<std::vector<SolvedRoot>> solve_quadratic_exact(const Polynomial& polynomial, std::string_view unknown,
                                                           bool complex_domain, ComputationBudget& budget) {
  auto coefficients = polynomial_coefficients_in(polynomial, unknown);
  if (!coefficients) return std::unexpected(std::move(coefficients.error()));
  if (coefficients->size() > std::size_t{kExactSolveDegreeLimit} + 1) return std::unexpected(exact_degree_error());
  // Pads shorter polynomials so that the indexes 0 to 2 exist. It must come before the references
  // below, which a later resize could leave dangling.
  coefficients->resize(std::size_t{kExactSolveDegreeLimit} + 1);
  const BoundedRational& square = (*coefficients)[2];
  const BoundedRational& first = (*coefficients)[1];
  const BoundedRational& constant = (*coefficients)[0];
  if (auto charged = check_computation_budget(budget, kSolveWork); !charged) {
    return std::unexpected(std::move(charged.error()));
  }

  std::vector<SolvedRoot> roots;
  if (rational_is_zero(square)) {
    // Any constant gives an empty list, 0 included, so a caller that must tell 0 = 0 from 5 = 0
    // has to look at the polynomial itself.
    if (rational_is_zero(first)) return roots;
    auto root = rational_divide(rational_negate(constant), first);
    if (!root) return std::unexpected(std::move(root.error()));
    roots.push_back(SolvedRoot{rational_root_of(std::move(*root)), 1});
    return roots;
  }

  // Dividing by the leading coefficient also settles the sign: −x² + 5x − 6 becomes x² − 5x + 6,
  // with discriminant 25 − 24 = 1. Without it a negative leading coefficient would swap which
  // branch is smaller.
  auto p = rational_divide(first, square);
  if (!p) return std::unexpected(std::move(p.error()));
  auto q = rational_divide(constant, square);
  if (!q) return std::unexpected(std::move(q.error()));
  auto p_squared = rational_multiply(*p, *p);
  if (!p_squared) return std::unexpected(std::move(p_squared.error()));
  auto four_q = rational_multiply(rational_from_integer(4), *q);
  if (!four_q) return std::unexpected(std::move(four_q.error()));
  auto discriminant = rational_subtract(*p_squared, *four_q);
  if (!discriminant) return std::unexpected(std::move(discriminant.error()));

  if (rational_is_negative(*discriminant) && !complex_domain) return roots;
  const std::optional<BoundedRational> s = rational_exact_sqrt(*discriminant);
  if (!s) {
    // No rational square root, so the pair stays symbolic: x² − 2 has discriminant 8 and is stored
    // with b = 0 and c = −2, once per branch.
    for (const char* branch : {"minus", "plus"}) {
      roots.push_back(SolvedRoot{RealRoot{real_root::QuadraticRoot{rational_one(), *p, *q, branch}}, 1});
    }
    return roots;
  }
  // Both branches meet in one root, reported once with multiplicity 2: x² − 6x + 9 gives 3.
  if (rational_is_zero(*s)) {
    auto root = half_of_negated_sum(*p, *s, true);
    if (!root) return std::unexpected(std::move(root.error()));
    roots.push_back(SolvedRoot{rational_root_of(std::move(*root)), 2});
    return roots;
  }
  // The minus case goes first to keep the smaller root in front.
  for (const bool minus : {true, false}) {
    auto root = half_of_negated_sum(*p, *s, minus);
    if (!root) return std::unexpected(std::move(root.error()));
    roots.push_back(SolvedRoot{rational_root_of(std::move(*root)), 1});
  }
  return roots;
}

// For a quadratic root the radius is R = 1 + max(|b|, |c|) and the vertex −b/2 separates the two
// roots. For x² − 2 that is R = 3 and vertex 0, so the bounds are (−3, 0) and (0, 3).
MathOutcome<RootBounds> initial_root_bounds(const RealRoot& root) {
  if (const auto* rational = std::get_if<real_root::Rational>(&root)) {
    // A rational root is known exactly, so its bounds have no width and refining leaves them
    // alone.
    return RootBounds{rational->value, rational->value};
  }
  const auto& quadratic = std::get<real_root::QuadraticRoot>(root);
  // Both roots lie within (−R, R); the smaller left of the vertex, the larger
  // right of it.
  const BoundedRational b = rational_abs(quadratic.b);
  const BoundedRational c = rational_abs(quadratic.c);
  auto radius = rational_add(rational_one(), b > c ? b : c);
  if (!radius) return std::unexpected(std::move(radius.error()));
  auto vertex = rational_divide(rational_negate(quadratic.b), rational_from_integer(2));
  if (!vertex) return std::unexpected(std::move(vertex.error()));
  if (is_minus_branch(quadratic)) return RootBounds{rational_negate(*radius), std::move(*vertex)};
  return RootBounds{std::move(*vertex), std::move(*radius)};
}

// Halves the interval while keeping the root inside. The bounds must come from initial_root_bounds
// or an earlier refinement of the same root, since the sign test assumes that they lie on that
// root's side of the vertex. On an error the bounds are left unchanged.
MathOutcome<void> refine_root_bounds(const RealRoot& root, RootBounds& bounds, ComputationBudget& budget) {
  const auto* quadratic = std::get_if<real_root::QuadraticRoot>(&root);
  if (quadratic == nullptr) return {};
  if (auto charged = check_computation_budget(budget, kBisectionStepWork); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  auto sum = rational_add(bounds.lower, bounds.upper);
  if (!sum) return std::unexpected(std::move(sum.error()));
  auto middle = rational_divide(*sum, rational_from_integer(2));
  if (!middle) return std::unexpected(std::move(middle.error()));
  auto value = monic_value_at(*quadratic, *middle);
  if (!value) return std::unexpected(std::move(value.error()));
  // The quadratic is positive outside its roots and negative between them.
  // It is never 0 at a rational point of an irrational root's bounds; a 0
  // (a root given with a square discriminant) moves the end away from the
  // other root.
  const bool negative = sign_against_zero(*value) < 0;
  // For the plus root of x² − 2 in (0, 3) the middle 3/2 has value 1/4, so it lies right of the
  // root and becomes the upper end. The next middle, 3/4, has value −23/16 and becomes the lower
  // end. For the minus root the signs mean the opposite.
  const bool middle_left_of_root = is_minus_branch(*quadratic) ? !negative : negative;
  if (middle_left_of_root) {
    bounds.lower = std::move(*middle);
  } else {
    bounds.upper = std::move(*middle);
  }
  return {};
}

// Equal irrational roots share b, c and branch, because the monic quadratic with rational
// coefficients is unique for such a number. The field comparison therefore finds them, and the
// loop is left with roots that do separate.
MathOutcome<std::strong_ordering> compare_real_roots(const RealRoot& x, const RealRoot& y,
                                                     ComputationBudget& budget) {
  // Equal kinds with equal fields: the same root, found without bisecting.
  if (x == y) return std::strong_ordering::equal;
  auto x_bounds = initial_root_bounds(x);
  if (!x_bounds) return std::unexpected(std::move(x_bounds.error()));
  auto y_bounds = initial_root_bounds(y);
  if (!y_bounds) return std::unexpected(std::move(y_bounds.error()));
  for (;;) {
    // With two quadratic roots a full round costs 1 + 5 + 5 = 11 units. Two rational roots are
    // settled in the first round.
    if (auto charged = check_computation_budget(budget, kSeparationRoundWork); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    // Touching bounds are enough: an irrational root never sits on a rational end, and two equal
    // rational roots were caught above.
    if (x_bounds->upper <= y_bounds->lower) return std::strong_ordering::less;
    if (y_bounds->upper <= x_bounds->lower) return std::strong_ordering::greater;
    if (auto refined = refine_root_bounds(x, *x_bounds, budget); !refined) {
      return std::unexpected(std::move(refined.error()));
    }
    if (auto refined = refine_root_bounds(y, *y_bounds, budget); !refined) {
      return std::unexpected(std::move(refined.error()));
    }
  }
}

// Gives a sample point strictly between two neighbouring roots, or beyond the outermost one when a
// side is absent. With both present, left must be the smaller root, or the bounds never separate
// and the search ends in a budget error.
MathOutcome<BoundedRational> rational_between_roots(const std::optional<RealRoot>& left,
                                                    const std::optional<RealRoot>& right, ComputationBudget& budget) {
  if (!left && !right) return rational_zero();
  if (!right) {
    auto bounds = initial_root_bounds(*left);
    if (!bounds) return std::unexpected(std::move(bounds.error()));
    // The upper bound may be the root itself when it is rational, so one is added to get strictly
    // past it.
    return rational_add(bounds->upper, rational_one());
  }
  if (!left) {
    auto bounds = initial_root_bounds(*right);
    if (!bounds) return std::unexpected(std::move(bounds.error()));
    return rational_subtract(bounds->lower, rational_one());
  }
  auto left_bounds = initial_root_bounds(*left);
  if (!left_bounds) return std::unexpected(std::move(left_bounds.error()));
  auto right_bounds = initial_root_bounds(*right);
  if (!right_bounds) return std::unexpected(std::move(right_bounds.error()));
  for (;;) {
    if (auto charged = check_computation_budget(budget, kSeparationRoundWork); !charged) {
      return std::unexpected(std::move(charged.error()));
    }
    // Strict here, unlike in compare_real_roots, because the midpoint of touching bounds is their
    // shared end, which could be a rational root. For −√2 and √2 the bounds meet at 0, and two
    // refinements bring them to −3/4 and 3/4, whose midpoint is 0.
    if (left_bounds->upper < right_bounds->lower) {
      auto sum = rational_add(left_bounds->upper, right_bounds->lower);
      if (!sum) return std::unexpected(std::move(sum.error()));
      return rational_divide(*sum, rational_from_integer(2));
    }
    if (auto refined = refine_root_bounds(*left, *left_bounds, budget); !refined) {
      return std::unexpected(std::move(refined.error()));
    }
    if (auto refined = refine_root_bounds(*right, *right_bounds, budget); !refined) {
      return std::unexpected(std::move(refined.error()));
    }
  }
}

// Gives the sign of the polynomial at the root, as an ordering against zero. The polynomial is
// first brought to the form A·x + B at the root, so one comparison with a rational number decides
// the sign whatever the degree was.
MathOutcome<std::strong_ordering> evaluate_at_quadratic_root(const RealRoot& root, const Polynomial& polynomial,
                                                             std::string_view unknown, ComputationBudget& budget) {
  auto value = evaluate_polynomial_at_quadratic_root(root, polynomial, unknown, budget);
  if (!value) return std::unexpected(std::move(value.error()));
  // With A = 0 the value is the constant B and no bisection is needed.
  if (rational_is_zero(value->multiple)) return sign_against_zero(value->constant);
  // A·x + B has the sign of A right of its zero −B/A and the opposite left.
  auto zero = rational_divide(rational_negate(value->constant), value->multiple);
  if (!zero) return std::unexpected(std::move(zero.error()));
  auto order = compare_real_roots(root, rational_root_of(std::move(*zero)), budget);
  if (!order) return order;
  if (*order == 0) return std::strong_ordering::equal;
  const std::strong_ordering sign = sign_against_zero(value->multiple);
  // At √2 the polynomial x − 1 has its zero at 1, left of the root, so the sign is that of A = 1,
  // greater. At −√2 the root lies left of that zero and the sign is turned round to less.
  return *order > 0 ? sign : opposite_order(sign);
}

MathOutcome<bool> vanishes_at_quadratic_root(const RealRoot& root, const Polynomial& polynomial,
                                             std::string_view unknown, ComputationBudget& budget) {
  auto value = evaluate_polynomial_at_quadratic_root(root, polynomial, unknown, budget);
  if (!value) return std::unexpected(std::move(value.error()));
  // At an irrational root A·x + B with rational A and B is zero just when both are, so no bounds
  // are needed. For example x³ − 2x at √2 reduces to 0·x + 0, while x² − 1 leaves the constant 1.
  return rational_is_zero(value->multiple) && rational_is_zero(value->constant);
}

}  // namespace kelvra::core
