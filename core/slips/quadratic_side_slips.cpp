/*
 * Examines one side of a quadratic and lists mistaken rewritings of it, each paired with the form
 * that was meant. Five detectors run in a fixed order over the same side and append to one list;
 * each gives up quietly when the shape does not fit or the exact arithmetic has no result. Some
 * read the tree term by term, others work from the coefficients a, b and c through shared helpers
 * for the discriminant and the roots. Collecting like terms by power is a separate service that
 * shares no state with the detectors.
 */
#include "core/slips/quadratic_side_slips.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/slips/scaling.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

// e read as c·x^p with c a square (zero included) and p even: √c·x^(p/2).
std::optional<Expr> monomial_square_root(const Expr& expression, std::string_view unknown) {
  // 9x^4 gives 3x^2, while x^3 fails on its odd power and 2x^2 on its coefficient, which has no
  // rational root.
  const auto monomial = expr_as_monomial(expression, unknown);
  if (!monomial || rational_is_negative(monomial->coefficient) || monomial->power % 2 != 0) return std::nullopt;
  const auto root = rational_exact_sqrt(monomial->coefficient);
  if (!root) return std::nullopt;
  return expr_from_monomial(*root, monomial->power / 2, unknown);
}

// The divisor is a fixed 2, so a missing result comes from the bounded arithmetic and not from a
// division by zero.
std::optional<BoundedRational> halve_rational(const BoundedRational& value) {
  auto half = rational_divide(value, rational_from_integer(2));
  if (!half) return std::nullopt;
  return std::move(*half);
}

// A zero constant adds no term, so texts and parts never show a trailing + 0.
std::vector<Expr> terms_with_constant(const Expr& expression, const BoundedRational& constant) {
  std::vector<Expr> terms{expression};
  if (!rational_is_zero(constant)) terms.push_back(expr_from_rational(constant));
  return terms;
}

Expr add_constant_to_expr(const Expr& expression, const BoundedRational& constant) {
  return flatten_sum_terms(terms_with_constant(expression, constant));
}

// Negating first lets one routine serve both signs: subtracting -3 from x gives x + 3.
Expr subtract_constant_from_expr(const Expr& expression, const BoundedRational& constant) {
  return add_constant_to_expr(expression, rational_negate(constant));
}

// The roots (-p - d)/2 and (-p + d)/2 of x² + p·x + q, d the square root of
// its discriminant: the smaller first.
std::optional<std::pair<BoundedRational, BoundedRational>> monic_quadratic_roots(const BoundedRational& p,
                                                                                 const BoundedRational& d) {
  // For x² + 5x + 6, p is 5 and d is 1, giving -6/2 = -3 and -4/2 = -2. The smaller root comes
  // first only because d is not negative.
  const BoundedRational minus_p = rational_negate(p);
  const auto low_sum = rational_subtract(minus_p, d);
  const auto high_sum = rational_add(minus_p, d);
  if (!low_sum || !high_sum) return std::nullopt;
  auto low = halve_rational(*low_sum);
  auto high = halve_rational(*high_sum);
  if (!low || !high) return std::nullopt;
  return std::pair{std::move(*low), std::move(*high)};
}

// b², 4c and b² − 4c of the coefficients.
struct Discriminant {
  // b² and 4c are kept beside their difference because detect_square_by_its_ends compares them
  // directly.
  BoundedRational b_squared;
  BoundedRational four_c;
  BoundedRational value;
};

// The coefficient a is ignored, so the result is the discriminant only when a is 1. Both callers
// test that first. For x² + 5x + 6 it holds 25, 24 and 1.
std::optional<Discriminant> discriminant_of(const QuadraticCoefficients& coefficients) {
  auto b_squared = rational_multiply(coefficients.b, coefficients.b);
  auto four_c = rational_multiply(rational_from_integer(4), coefficients.c);
  if (!b_squared || !four_c) return std::nullopt;
  auto value = rational_subtract(*b_squared, *four_c);
  if (!value) return std::nullopt;
  return Discriminant{std::move(*b_squared), std::move(*four_c), std::move(*value)};
}

// The negation of u without doubling a minus: −(−v) is v.
Expr negation_of(const Expr& expression) {
  // Only a minus on the outermost node is undone; anything else is wrapped in a new one.
  if (const auto* negate = expression.as<expr::Negate>()) return *negate->value;
  return expr::Negate{expression};
}

// A² − B² squared as a difference, (A − B)², where the product (A − B)(A + B)
// is meant.
void detect_difference_as_square(const Expr& side, std::string_view unknown, std::vector<SlipCandidate>& out) {
  const auto* sum = side.as<expr::Add>();
  if (!sum || sum->terms.size() != 2) return;
  // The minus must sit on the second term: 25 - x² matches, but -x² + 25 does not.
  const auto* subtracted = sum->terms[1].as<expr::Negate>();
  if (!subtracted) return;
  auto a = monomial_square_root(sum->terms[0], unknown);
  auto b = monomial_square_root(*subtracted->value, unknown);
  if (!a || !b) return;
  // Two numbers are plain arithmetic, not a factorisation.
  if (evaluate_constant_expr(*a) && evaluate_constant_expr(*b)) return;
  // For x² - 9, a is x and b is 3, so the difference is x - 3, the wrong form (x - 3)² and the
  // right one (x - 3)(x + 3). The values are copied here because the sum below still needs them
  // and then moves them away.
  Expr difference = flatten_sum_terms({*a, negation_of(*b)});
  Expr wrong = expr::IntegerPower{difference, 2};
  Expr right = flatten_product_factors({difference, flatten_sum_terms({std::move(*a), std::move(*b)})});
  SlipCandidate candidate;
  candidate.code = Slip::DifferenceAsSquare;
  candidate.slots = {{"difference", expr_text(side)}, {"wrong", expr_text(wrong)}, {"place", expr_text(side)}};
  candidate.parts = SlipParts{{wrong}, {right}};
  candidate.wrong = std::move(wrong);
  candidate.right = std::move(right);
  out.push_back(std::move(candidate));
}

// x² + bx + c completed to (x + b/2)² keeping c, where c − (b/2)² is meant.
void detect_square_not_offset(const Expr& side, std::string_view unknown, std::vector<SlipCandidate>& out) {
  // Only a sum can still be completed; a side that is already a product or a power is left alone.
  if (!side.is<expr::Add>()) return;
  const auto coefficients = expr_quadratic_coefficients(side, unknown);
  // Without a linear term there is no square to complete, and half of b is the right shift only
  // when the leading coefficient is 1.
  if (!coefficients || !rational_is_one(coefficients->a) || rational_is_zero(coefficients->b)) return;
  const auto half = halve_rational(coefficients->b);
  if (!half) return;
  const auto added = rational_multiply(*half, *half);
  if (!added) return;
  // For x² + 6x + 5, half is 3 and added is 9, so kept is 5 - 9 = -4: the wrong form is (x + 3)² +
  // 5 and the right one (x + 3)² - 4.
  const auto kept = rational_subtract(coefficients->c, *added);
  if (!kept) return;
  const Expr square = expr::IntegerPower{add_constant_to_expr(make_symbol(std::string(unknown)), *half), 2};
  // Kept as lists because they serve twice, flattened into the whole expressions and then moved
  // into the parts. The flattening has to come first.
  std::vector<Expr> wrong_terms = terms_with_constant(square, coefficients->c);
  std::vector<Expr> right_terms = terms_with_constant(square, *kept);
  SlipCandidate candidate;
  candidate.code = Slip::SquareNotOffset;
  candidate.slots = {{"added", rational_text(*added)}, {"place", expr_text(side)}};
  candidate.wrong = flatten_sum_terms(wrong_terms);
  candidate.right = flatten_sum_terms(right_terms);
  candidate.parts = SlipParts{std::move(wrong_terms), std::move(right_terms)};
  out.push_back(std::move(candidate));
}

// x² + bx + c factorised as (x + r1)(x + r2) from its roots r1, r2, where
// (x − r1)(x − r2) is meant.
void detect_factor_signs(const Expr& side, bool factoring_allowed, std::string_view unknown,
                         std::vector<SlipCandidate>& out) {
  if (!factoring_allowed || unknown.empty()) return;
  // No sum is asked for here, unlike in the other detectors: it is enough that quadratic
  // coefficients can be read from the side.
  const auto coefficients = scalar_quadratic_coefficients(side, unknown, ScalarContext{});
  // With b = 0 the roots are r and -r, and turning both signs only swaps the factors, so the
  // mistake would not show.
  if (!coefficients || !rational_is_one(coefficients->a) || rational_is_zero(coefficients->b)) return;
  const auto discriminant = discriminant_of(*coefficients);
  // A double root or no real root is left out, and the exact square root below limits the rule to
  // rational roots.
  if (!discriminant || rational_sign(discriminant->value) <= 0) return;
  const auto root = rational_exact_sqrt(discriminant->value);
  if (!root) return;
  const auto roots = monic_quadratic_roots(coefficients->b, *root);
  if (!roots) return;
  const auto& [r1, r2] = *roots;
  const Expr x = make_symbol(std::string(unknown));
  // For x² - 5x + 6 the roots are 2 and 3, so the right form is (x - 2)(x - 3) and the wrong one
  // (x + 2)(x + 3). A zero root contributes just the unknown.
  Expr right = flatten_product_factors(
      {add_constant_to_expr(x, rational_negate(r1)), add_constant_to_expr(x, rational_negate(r2))});
  Expr wrong = flatten_product_factors({add_constant_to_expr(x, r1), add_constant_to_expr(x, r2)});
  SlipCandidate candidate;
  candidate.code = Slip::FactorSigns;
  candidate.slots = push_place_slot({{"r1", rational_text(r1)},
                                     {"r2", rational_text(r2)},
                                     {"factors", expr_text(right)}},
                                    side);
  candidate.parts = SlipParts{{wrong}, {right}};
  candidate.wrong = std::move(wrong);
  candidate.right = std::move(right);
  out.push_back(std::move(candidate));
}

// x² + bx + c squared from its ends as (x ± √c)², which is not the trinomial
// unless b² = 4c.
void detect_square_by_its_ends(const Expr& side, std::string_view unknown, std::vector<SlipCandidate>& out) {
  if (!side.is<expr::Add>() || unknown.empty()) return;
  const auto coefficients = expr_quadratic_coefficients(side, unknown);
  // The last term must be positive and, below, an exact square, since its root becomes the second
  // end of the binomial.
  if (!coefficients || rational_sign(coefficients->c) <= 0) return;
  const auto root = rational_exact_sqrt(coefficients->c);
  if (!root || !rational_is_one(coefficients->a) || rational_is_zero(coefficients->b)) return;
  const auto discriminant = discriminant_of(*coefficients);
  // When b² equals 4c the side really is a perfect square, as x² + 6x + 9 with 36 on both sides,
  // and squaring by the ends is correct.
  if (!discriminant || discriminant->b_squared == discriminant->four_c) return;

  // The root of the last term with the sign of the middle one.
  const BoundedRational end = rational_is_negative(coefficients->b) ? rational_negate(*root) : *root;
  // This is the middle coefficient that the wrong square really expands to. For x² + 10x + 9 the
  // end is 3, so the slots show 6x and x² + 6x + 9 against the 10x of the side.
  const auto doubled = rational_multiply(rational_from_integer(2), end);
  if (!doubled) return;
  const Expr x = make_symbol(std::string(unknown));
  Expr square = expr::IntegerPower{add_constant_to_expr(x, end), 2};
  const Expr middle = expr_from_monomial(*doubled, 1, unknown);
  const Expr expanded =
      flatten_sum_terms({expr_from_monomial(rational_one(), 2, unknown), middle, expr_from_rational(coefficients->c)});

  // The side itself is the right form unless it factors over the rationals. x² + 3x + 4 has
  // discriminant 9 - 16 = -7 and stays as it is; x² + 10x + 9 has 100 - 36 = 64 and roots -9 and
  // -1, which gives (x + 1)(x + 9).
  Expr right = side;
  if (rational_sign(discriminant->value) > 0) {
    if (const auto d = rational_exact_sqrt(discriminant->value)) {
      if (const auto roots = monic_quadratic_roots(coefficients->b, *d)) {
        // The factor of the larger root first, as a plain product.
        right = expr::Multiply{
            {subtract_constant_from_expr(x, roots->second), subtract_constant_from_expr(x, roots->first)}};
      }
    }
  }
  const std::vector<SlipSlot> slots{{"trinomial", expr_text(side)},
                                    {"square", expr_text(square)},
                                    {"expanded", expr_text(expanded)},
                                    {"middle", expr_text(middle)}};
  out.push_back(make_slip_candidate(Slip::SquareByItsEnds, std::move(square), std::move(right), /*with_parts=*/true,
                                    slots, side));
}

// A negative term of the sum copied without its minus.
void detect_minus_lost(const Expr& side, std::vector<SlipCandidate>& out) {
  const auto* sum = side.as<expr::Add>();
  if (!sum) return;
  std::size_t made = 0;
  // The limit counts candidates made, not terms visited, so terms without a minus do not use it
  // up.
  for (std::size_t i = 0; i < sum->terms.size() && made < kMinusLostLimit; ++i) {
    const Expr& term = sum->terms[i];
    std::optional<Expr> unsigned_term;
    // A negative term comes in two shapes, a negation node or a negative number. Other terms, such
    // as a product with a negative factor inside, are passed over.
    if (const auto* negate = term.as<expr::Negate>()) {
      unsigned_term = *negate->value;
    } else if (const auto* number = term.as<expr::Rational>(); number && rational_is_negative(number->value)) {
      unsigned_term = make_rational(rational_abs(number->value));
    }
    if (!unsigned_term) continue;
    // Dropping the minus of a zero changes nothing, so such a term makes no candidate.
    if (const auto value = evaluate_constant_expr(term); value && rational_is_zero(*value)) continue;
    // Each candidate starts from a fresh copy of the terms and changes exactly one sign, so two
    // lost minuses never appear together. From x² - 5x - 6, losing the first gives x² + 5x - 6.
    std::vector<Expr> terms = sum->terms;
    terms[i] = *unsigned_term;
    const std::vector<SlipSlot> slots{{"term", expr_text(*unsigned_term)}};
    // The place is the single term and not the whole side, which itself serves as the right form.
    out.push_back(make_slip_candidate(Slip::MinusLost, flatten_sum_terms(std::move(terms)), side,
                                      /*with_parts=*/false, slots, term));
    ++made;
  }
}

}  // namespace

// Detectors do not look at each other's results, so one side can draw several candidates. x² + 10x
// + 9 gives the square without its offset, the factor signs if factoring is allowed, and the
// square by its ends, in that order.
std::vector<SlipCandidate> detect_quadratic_side_slips(const Expr& side, bool factoring_allowed,
                                                       std::string_view unknown) {
  std::vector<SlipCandidate> out;
  detect_difference_as_square(side, unknown, out);
  detect_square_not_offset(side, unknown, out);
  detect_factor_signs(side, factoring_allowed, unknown, out);
  detect_square_by_its_ends(side, unknown, out);
  detect_minus_lost(side, out);
  return out;
}

// Either all terms are combined or none: one term that is no monomial, or a total that cannot be
// held, returns the whole list as given, only flattened. 3x + x² - x + 2 becomes x² + 2x + 2.
Expr combine_like_monomials(std::span<const Expr> terms, std::string_view unknown) {
  // Descending keys make the loop below emit the highest power first.
  std::map<std::int32_t, BoundedRational, std::greater<>> by_power;
  for (const Expr& term : terms) {
    const auto monomial = expr_as_monomial(term, unknown);
    if (!monomial) return flatten_sum_terms({terms.begin(), terms.end()});
    // try_emplace leaves an existing entry alone, so the first term of a power sets its
    // coefficient and later ones are added to it.
    auto [at, inserted] = by_power.try_emplace(monomial->power, monomial->coefficient);
    if (inserted) continue;
    auto total = rational_add(at->second, monomial->coefficient);
    if (!total) return flatten_sum_terms({terms.begin(), terms.end()});
    at->second = std::move(*total);
  }
  std::vector<Expr> combined;
  for (const auto& [power, coefficient] : by_power) {
    // Powers that cancel leave no term, so for 2x - 2x the list passed on is empty.
    if (!rational_is_zero(coefficient)) combined.push_back(expr_from_monomial(coefficient, power, unknown));
  }
  return flatten_sum_terms(std::move(combined));
}

}  // namespace kelvra::core
