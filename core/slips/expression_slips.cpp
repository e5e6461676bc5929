/*
 * Proposes the slips that can be seen at one node of an expression tree: each detector tests the
 * node's shape, works out the wrong and the right form, and appends candidates to one shared list.
 * detect_expression_slips runs the detectors defined here first and then hands the same list to
 * the other detector sets. Arithmetic on coefficients goes through bounded rationals, so a result
 * that does not fit makes a detector skip the candidate or fall back to an unevaluated form.
 */
#include "core/slips/expression_slips.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/slips/course_slips.h"
#include "core/slips/long_division_slips.h"
#include "core/slips/normal_forms.h"
#include "core/slips/prealgebra_slips.h"
#include "core/slips/scaling.h"
#include "core/slips/textbook_slips.h"
#include "core/slips/trig_slips.h"

namespace kelvra::core {

namespace {

Expr plain_square(const Expr& base) { return expr::IntegerPower{base, 2}; }

// c²·x^(2p) for a monomial term whose coefficient squares within the bound,
// else the power term^2.
Expr square_of_node_term(const Expr& term, std::string_view unknown) {
  // For 3x the result is the single term 9x^2; a sum such as x+1, being no monomial, becomes
  // (x+1)^2.
  if (auto monomial = expr_as_monomial(term, unknown)) {
    auto square = rational_multiply(monomial->coefficient, monomial->coefficient);
    // The power is checked against half the maximum before it is doubled, so 2 * power cannot
    // overflow.
    if (square && monomial->power <= std::numeric_limits<std::int32_t>::max() / 2) {
      return expr_from_monomial(*square, 2 * monomial->power, unknown);
    }
  }
  return plain_square(term);
}

// n/q over the common denominator L: (n scaled by L/q)/L.
std::optional<Expr> fraction_over_common(const Expr& numerator, const BoundedRational& denominator,
                                     const BoundedRational& common, std::string_view unknown) {
  // With q = 2 and L = 6 the factor is 3, so 1/2 becomes 3/6. A factor that cannot be formed gives
  // no fraction.
  auto factor = rational_divide(common, denominator);
  if (!factor) return std::nullopt;
  return Expr(expr::Divide{scale_expr(*factor, numerator, unknown), expr_from_rational(common)});
}

// The sum with terms i and i+1 replaced by `parts`.
Expr sum_with_pair_as_parts(const std::vector<Expr>& terms, std::size_t i, std::vector<Expr> parts) {
  // Needs i + 1 to be a valid index, since the tail is copied from i + 2. One part replacing a
  // two-term sum comes back without a sum around it.
  std::vector<Expr> out(terms.begin(), terms.begin() + static_cast<std::ptrdiff_t>(i));
  for (Expr& part : parts) out.push_back(std::move(part));
  out.insert(out.end(), terms.begin() + static_cast<std::ptrdiff_t>(i + 2), terms.end());
  return flatten_sum_terms(std::move(out));
}

SlipCandidate slip_with_parts(Slip code, Expr wrong, Expr right, std::span<const SlipSlot> slots,
                                   const Expr& place, std::vector<Expr> wrong_parts, std::vector<Expr> right_parts) {
  SlipCandidate candidate = make_slip_candidate(code, std::move(wrong), std::move(right), false, slots, place);
  // The parts are the pieces standing at the place itself, not the whole rebuilt sum: for a pair
  // inside a longer sum they leave out the neighbours.
  candidate.parts = SlipParts{std::move(wrong_parts), std::move(right_parts)};
  return candidate;
}

// b^m · b^n read as b^(m·n) in place of b^(m+n).
void exponents_multiplied(const expr::Multiply& product, std::vector<SlipCandidate>& out) {
  const std::vector<Expr>& factors = product.factors;
  // Each neighbouring pair is tried, so x^2·x^3·x^4 gives two candidates. Writing i + 1 < size()
  // keeps an empty list from wrapping the unsigned size below zero.
  for (std::size_t i = 0; i + 1 < factors.size(); ++i) {
    const auto* first = factors[i].as<expr::IntegerPower>();
    const auto* second = factors[i + 1].as<expr::IntegerPower>();
    if (first == nullptr || second == nullptr || first->exponent < 1 || second->exponent < 1) continue;
    if (!exprs_equal(normalize_expr_signs(*first->base), normalize_expr_signs(*second->base))) continue;
    const std::int64_t m = first->exponent;
    const std::int64_t n = second->exponent;
    // For m = n = 2 both readings give 4, so there is no slip to show. The exponents were widened
    // to 64 bits, so neither the product nor the sum can overflow before the check against the
    // 32-bit range that the casts below rely on.
    if (m + n == m * n || m * n > std::numeric_limits<std::int32_t>::max() ||
        m + n > std::numeric_limits<std::int32_t>::max()) {
      continue;
    }
    auto with_pair = [&](Expr replacement) {
      std::vector<Expr> out_factors(factors.begin(), factors.begin() + static_cast<std::ptrdiff_t>(i));
      out_factors.push_back(std::move(replacement));
      out_factors.insert(out_factors.end(), factors.begin() + static_cast<std::ptrdiff_t>(i + 2), factors.end());
      return flatten_product_factors(std::move(out_factors));
    };
    const std::array slots{SlipSlot{"m", std::to_string(m)}, SlipSlot{"n", std::to_string(n)}};
    out.push_back(make_slip_candidate(
        Slip::ExponentsMultiplied, with_pair(expr::IntegerPower{*first->base, static_cast<std::int32_t>(m * n)}),
        with_pair(expr::IntegerPower{*first->base, static_cast<std::int32_t>(m + n)}), true, slots,
        Expr(expr::Multiply{{factors[i], factors[i + 1]}})));
  }
}

// c + k·rest read as (c + k)·rest.
void add_first(const std::vector<Expr>& terms, std::size_t i, std::vector<SlipCandidate>& out) {
  // For 2+3x this takes c = 2, k = 3 and rest = x and proposes 5x; for 10-3x the minus belongs to
  // k, so the wrong part is 7x.
  auto c = evaluate_constant_expr(terms[i]);
  if (!c) return;
  const Expr* next = &terms[i + 1];
  bool negative = false;
  if (const auto* negation = next->as<expr::Negate>()) {
    next = &*negation->value;
    negative = true;
  }
  const auto* product = next->as<expr::Multiply>();
  if (product == nullptr || product->factors.empty()) return;
  auto k = evaluate_constant_expr(product->factors.front());
  if (!k) return;
  const Expr rest =
      flatten_product_factors(std::vector<Expr>(product->factors.begin() + 1, product->factors.end()));
  auto sum = negative ? rational_subtract(*c, *k) : rational_add(*c, *k);
  if (!sum) return;
  Expr wrong_part = flatten_product_factors({expr_from_rational(*sum), rest});

  // The right side stays as written unless rest is a constant: 2+3·4 becomes 2+12, while 2+3x has
  // nothing to work out. A product outside the bound also leaves the terms as they are.
  std::vector<Expr> right_parts{terms[i], terms[i + 1]};
  if (auto r = evaluate_constant_expr(rest)) {
    if (auto worked = rational_multiply(negative ? rational_negate(*k) : *k, *r)) {
      right_parts = {terms[i], expr_from_rational(*worked)};
    }
  }
  const Expr signed_k = negative ? negate_expr(expr_from_rational(*k)) : expr_from_rational(*k);
  const std::array slots{SlipSlot{"first", expr_text(flatten_sum_terms({terms[i], signed_k}))},
                         SlipSlot{"by", expr_text(rest)}};
  out.push_back(slip_with_parts(Slip::AddFirst, sum_with_pair_as_parts(terms, i, {wrong_part}),
                                     sum_with_pair_as_parts(terms, i, right_parts), slots,
                                     flatten_sum_terms({terms[i], terms[i + 1]}), {wrong_part}, right_parts));
}

// a/b ± c/d read as (a ± c)/(b ± d).
void fractions_across(const std::vector<Expr>& terms, std::size_t i, std::string_view unknown,
                      std::vector<SlipCandidate>& out) {
  const auto* first = terms[i].as<expr::Divide>();
  if (first == nullptr) return;
  const Expr* next = &terms[i + 1];
  bool minus = false;
  if (const auto* negation = next->as<expr::Negate>()) {
    next = &*negation->value;
    minus = true;
  }
  const auto* second = next->as<expr::Divide>();
  if (second == nullptr) return;
  const Expr& a = *first->numerator;
  const Expr& b = *first->denominator;
  const Expr& c = *second->numerator;
  const Expr& d = *second->denominator;
  auto vb = evaluate_constant_expr(b);
  auto vd = evaluate_constant_expr(d);
  // Both denominators must be constants, but the numerators may hold the unknown: 1/2+1/3 is read
  // as 2/5, and x/2+1/3 as (x+1)/5.
  if (!vb || !vd) return;
  auto combine = [minus](const BoundedRational& x, const BoundedRational& y) {
    return minus ? rational_subtract(x, y) : rational_add(x, y);
  };

  Expr wrong_numerator;
  auto va = evaluate_constant_expr(a);
  auto vc = evaluate_constant_expr(c);
  if (va && vc) {
    auto value = combine(*va, *vc);
    if (!value) return;
    wrong_numerator = expr_from_rational(*value);
  } else {
    wrong_numerator = flatten_sum_terms({a, minus ? negate_expr(c) : c});
  }
  auto wrong_denominator = combine(*vb, *vd);
  // A zero denominator makes no line: 3/4-1/4 would be read as 2/0 and is dropped.
  if (!wrong_denominator || rational_is_zero(*wrong_denominator)) return;
  Expr wrong_part = expr::Divide{wrong_numerator, expr_from_rational(*wrong_denominator)};

  std::vector<Expr> right_parts{terms[i], terms[i + 1]};
  // Equal denominators share the wrong reading's numerator: 1/4+2/4 gives 3/8 wrong and 3/4 right.
  // A minus cannot get here, since b-b was refused above, and neither can a zero denominator.
  if (*vb == *vd) {
    right_parts = {Expr(expr::Divide{wrong_numerator, expr_from_rational(*vb)})};
  } else if (!rational_is_zero(*vb) && !rational_is_zero(*vd) && is_integer_rational(*vb) &&
             is_integer_rational(*vd)) {
    // For 1/2-1/3 the common denominator 6 gives 3/6-2/6. If it cannot be found, or if a
    // denominator is zero or no integer, the right side keeps the two fractions as written.
    const std::array values{*vb, *vd};
    if (auto common = lcm_of_denominators(values)) {
      auto left = fraction_over_common(a, *vb, *common, unknown);
      auto right = fraction_over_common(c, *vd, *common, unknown);
      if (left && right) right_parts = {std::move(*left), minus ? negate_expr(std::move(*right)) : std::move(*right)};
    }
  }
  const std::string op = minus ? "-" : "+";
  const std::array slots{SlipSlot{"numerators", expr_text(a) + op + format_expr_text(c, 2)},
                         SlipSlot{"denominators", expr_text(b) + op + format_expr_text(d, 2)}, SlipSlot{"op", op}};
  out.push_back(slip_with_parts(Slip::FractionsAcross, sum_with_pair_as_parts(terms, i, {wrong_part}),
                                     sum_with_pair_as_parts(terms, i, right_parts), slots,
                                     flatten_sum_terms({terms[i], terms[i + 1]}), {wrong_part}, right_parts));
}

// −(X²) read as X².
void minus_square(const Expr& node, const expr::Negate& negation, std::vector<SlipCandidate>& out) {
  const auto* power = negation.value->as<expr::IntegerPower>();
  if (power == nullptr || power->exponent != 2) return;
  const Expr& base = *power->base;
  if (const auto* literal = base.as<expr::Rational>()) {
    // Only a literal without its own minus qualifies: -(3^2) is read as 9 where -9 is right, but
    // -((-3)^2) proposes nothing.
    if (rational_sign(literal->value) < 0) return;
    auto square = rational_multiply(literal->value, literal->value);
    if (!square) return;
    const std::array slots{SlipSlot{"a", expr_text(base)}, SlipSlot{"square", rational_text(*square)}};
    out.push_back(make_slip_candidate(Slip::MinusSquare, expr_from_rational(*square),
                                      expr_from_rational(rational_negate(*square)), true, slots, node));
  } else if (base.as<expr::Symbol>() != nullptr) {
    // A symbol's square has no number to work out, so the right form is the node itself. Bases
    // other than a literal or a symbol propose nothing.
    const std::array slots{SlipSlot{"a", expr_text(base)}};
    out.push_back(make_slip_candidate(Slip::MinusSquare, plain_square(base), node, true, slots, node));
  }
}

// The factor k of −(sum), −(c·sum) or (−c)·sum, with the sum.
struct NegatedBracket {
  // The node equals -(factor·sum): -(x+3) has factor 1, and both -(2·(x+3)) and (-2)·(x+3) have
  // factor 2.
  BoundedRational factor;
  // Points into the node's own tree, so it may be used only while that node is alive and
  // unchanged.
  const expr::Add* sum = nullptr;
};

// A nonzero literal written with its minus: −c, or a negative literal.
std::optional<BoundedRational> negated_nonzero_literal(const Expr& factor) {
  // The result r satisfies factor = -r, so the literal -3 and a minus in front of 3 both give 3.
  // Zero is refused because a sign on it changes nothing.
  if (const auto* negation = factor.as<expr::Negate>()) {
    const auto* literal = negation->value->as<expr::Rational>();
    if (literal != nullptr && !rational_is_zero(literal->value)) return literal->value;
    return std::nullopt;
  }
  const auto* literal = factor.as<expr::Rational>();
  if (literal != nullptr && rational_sign(literal->value) < 0) return rational_negate(literal->value);
  return std::nullopt;
}

std::optional<NegatedBracket> negated_bracket(const Expr& node) {
  if (const auto* negation = node.as<expr::Negate>()) {
    if (const auto* sum = negation->value->as<expr::Add>()) return NegatedBracket{rational_one(), sum};
    const auto* product = negation->value->as<expr::Multiply>();
    if (product == nullptr || product->factors.size() != 2) return std::nullopt;
    const auto* literal = product->factors[0].as<expr::Rational>();
    const auto* sum = product->factors[1].as<expr::Add>();
    if (literal == nullptr || sum == nullptr || rational_is_zero(literal->value)) return std::nullopt;
    return NegatedBracket{literal->value, sum};
  }
  const auto* product = node.as<expr::Multiply>();
  if (product == nullptr || product->factors.size() != 2) return std::nullopt;
  auto factor = negated_nonzero_literal(product->factors[0]);
  const auto* sum = product->factors[1].as<expr::Add>();
  if (!factor || sum == nullptr) return std::nullopt;
  return NegatedBracket{*factor, sum};
}

// −(u1 + u2 + …) read as −u1 + u2 + ….
void minus_first_term(const Expr& node, std::string_view unknown, std::vector<SlipCandidate>& out) {
  auto bracket = negated_bracket(node);
  if (!bracket || bracket->sum->terms.empty()) return;
  std::vector<Expr> scaled;
  // The factor is multiplied in before the signs are set, so the slip concerns the minus alone:
  // -(2·(x+3)) scales to 2x and 6, then gives -2x+6 wrong and -2x-6 right.
  for (const Expr& term : bracket->sum->terms) scaled.push_back(scale_expr(bracket->factor, term, unknown));
  std::vector<Expr> wrong_terms = scaled;
  wrong_terms[0] = negate_expr(wrong_terms[0]);
  std::vector<Expr> right_terms;
  for (const Expr& term : scaled) right_terms.push_back(negate_expr(term));
  const std::array slots{SlipSlot{"first", expr_text(scaled[0])}};
  out.push_back(slip_with_parts(Slip::MinusFirstTerm, flatten_sum_terms(wrong_terms),
                                     flatten_sum_terms(right_terms), slots, node, wrong_terms, right_terms));
}

// (a + b)² read as a² + b², and, with b negative, as a² − c².
void square_of_sum(const Expr& node, std::string_view unknown, std::vector<SlipCandidate>& out) {
  const auto* power = node.as<expr::IntegerPower>();
  if (power == nullptr || power->exponent != 2) return;
  const auto* sum = power->base->as<expr::Add>();
  if (sum == nullptr || sum->terms.size() != 2) return;
  const Expr& a = sum->terms[0];
  const Expr& b = sum->terms[1];

  std::optional<Expr> middle;
  auto ma = expr_as_monomial(a, unknown);
  auto mb = expr_as_monomial(b, unknown);
  // For (2x+3)^2 the coefficients give 2·2·3 = 12 and the powers add up to 1, so the middle term
  // is 12x: the right form is 4x^2+12x+9 and the wrong one 4x^2+9.
  if (ma && mb) {
    auto product = rational_multiply(ma->coefficient, mb->coefficient);
    auto doubled = product ? rational_multiply(rational_from_integer(2), *product) : product;
    if (doubled) middle = expr_from_monomial(*doubled, ma->power + mb->power, unknown);
  }
  // When a term is no monomial, or the product leaves the bound, the middle term stays the
  // unevaluated product 2·a·b, so the right form still exists.
  if (!middle) middle = flatten_product_factors({make_integer(2), a, b});

  const Expr sq_a = square_of_node_term(a, unknown);
  const Expr sq_b = square_of_node_term(b, unknown);
  const std::vector<Expr> right_parts{sq_a, *middle, sq_b};
  const Expr right = flatten_sum_terms(right_parts);
  const std::array sum_slots{SlipSlot{"square", expr_text(node)},
                             SlipSlot{"parts", expr_text(flatten_sum_terms({plain_square(a), plain_square(b)}))}};
  out.push_back(slip_with_parts(Slip::SquareOfSum, flatten_sum_terms({sq_a, sq_b}), right, sum_slots, node,
                                     {sq_a, sq_b}, right_parts));

  std::optional<Expr> c;
  // A minus on b opens a second misreading: for (x-3)^2, c is 3 and the wrong form is x^2-9,
  // beside x^2+9 from the first one. A b that is no negative monomial counts only if it is written
  // as a negation.
  if (mb && rational_sign(mb->coefficient) < 0) {
    c = expr_from_monomial(rational_negate(mb->coefficient), mb->power, unknown);
  } else if (const auto* negation = b.as<expr::Negate>()) {
    c = *negation->value;
  }
  if (!c) return;
  const Expr minus_sq_c = negate_expr(square_of_node_term(*c, unknown));
  const std::array difference_slots{
      SlipSlot{"square", expr_text(node)},
      SlipSlot{"parts", expr_text(flatten_sum_terms({plain_square(a), negate_expr(plain_square(*c))}))}};
  out.push_back(slip_with_parts(Slip::SquareOfDifference, flatten_sum_terms({sq_a, minus_sq_c}), right,
                                     difference_slots, node, {sq_a, minus_sq_c}, right_parts));
}

}  // namespace

std::vector<SlipCandidate> detect_expression_slips(const Expr& node, std::string_view unknown,
                                                   const Notation& notation) {
  std::vector<SlipCandidate> out;
  if (const auto* product = node.as<expr::Multiply>()) exponents_multiplied(*product, out);
  if (const auto* sum = node.as<expr::Add>()) {
    // Every neighbouring pair is offered to both pair detectors; terms that do not stand side by
    // side are never combined by them.
    for (std::size_t i = 0; i + 1 < sum->terms.size(); ++i) {
      add_first(sum->terms, i, out);
      fractions_across(sum->terms, i, unknown, out);
    }
  }
  // A negated square can only match minus_square, and a negated sum or product only
  // minus_first_term, so one node never yields both slips.
  if (const auto* negation = node.as<expr::Negate>()) minus_square(node, *negation, out);
  minus_first_term(node, unknown, out);
  square_of_sum(node, unknown, out);

  // The other detector sets, in their fixed order, into the same list.
  detect_book_slips(node, unknown, notation, out);
  detect_prealgebra_slips(node, notation, out);
  detect_course_expression_slips(node, unknown, out);
  detect_division_slips(node, out);
  detect_trig_expression_slips(node, out);
  return out;
}

}  // namespace kelvra::core
