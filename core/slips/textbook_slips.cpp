/*
 * Tries a fixed set of slip detectors on one expression node. Each one matches the node's shape,
 * builds the result the slip would give beside the right one, and appends a candidate with its
 * named text slots. The detectors are independent: they share no state but the output vector, look
 * at the given node without walking down its tree, and give up quietly when the shape does not fit
 * or the arithmetic leaves the rational bound. The dispatcher at the end fixes their order, and so
 * the order of the findings, and checks the factor count for those that index factors directly.
 */
#include "core/slips/textbook_slips.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"
#include "core/slips/quadratic_side_slips.h"
#include "core/slips/scaling.h"

namespace kelvra::core {
namespace {

// Most places after the decimal point that a factor of the decimal-point
// slip may have: a product of decimals as a textbook writes them.
constexpr std::size_t kDecimalPlacesLimit = 6;

// The pointer refers into the expression's own node, so it must not outlive that expression. Null
// means the node is not a plain number; −3 held as a negation of 3 gives null too.
const BoundedRational* literal_value(const Expr& expression) {
  const auto* number = expression.as<expr::Rational>();
  return number ? &number->value : nullptr;
}

// The value of a negative number as written: the negation of a positive
// literal, or a negative literal.
std::optional<BoundedRational> negative_number_value(const Expr& expression) {
  // A negation counts when it wraps a positive literal: −(3) gives −3, while −(−3) and −(0) give
  // none, as their values are not negative.
  if (const auto* negate = expression.as<expr::Negate>()) {
    const auto* magnitude = literal_value(*negate->value);
    if (magnitude && rational_sign(*magnitude) > 0) return rational_negate(*magnitude);
    return std::nullopt;
  }
  if (const auto* value = literal_value(expression); value && rational_is_negative(*value)) return *value;
  return std::nullopt;
}

// An expression without a constant value, such as x, gives false, so callers go on with it. False
// therefore means "not known to be 0, 1 or −1".
bool has_zero_or_unit_value(const Expr& expression) {
  const auto value = evaluate_constant_expr(expression);
  return value && rational_is_zero_or_unit(*value);
}

// Works on a copy, so the caller's list stays whole for the next finding. The index must be inside
// the list; it is not checked here.
std::vector<Expr> with_one_replaced(std::span<const Expr> items, std::size_t index, Expr by) {
  std::vector<Expr> copy(items.begin(), items.end());
  copy[index] = std::move(by);
  return copy;
}

// Takes the parts and slots just as the caller made them. Unlike the callers of
// make_slip_candidate, which hand over a node as the last argument, callers of this one write the
// "place" slot themselves.
void push_built_candidate(std::vector<SlipCandidate>& out, Slip code, Expr wrong, Expr right,
                          std::optional<SlipParts> parts, std::vector<SlipSlot> slots) {
  SlipCandidate candidate;
  candidate.code = code;
  candidate.slots = std::move(slots);
  candidate.parts = std::move(parts);
  candidate.wrong = std::move(wrong);
  candidate.right = std::move(right);
  out.push_back(std::move(candidate));
}

// e^n with e's value raised exactly when it has one and the power stays in
// the bound.
Expr power_folding_constant(const Expr& expression, std::int32_t exponent) {
  // With exponent 3, the constant 2 becomes 8 and x becomes x^3. A constant whose power leaves the
  // bound also stays a written power, so the caller still gets a usable expression instead of a
  // failure.
  if (const auto value = evaluate_constant_expr(expression)) {
    if (auto power = rational_power(*value, exponent)) return expr_from_rational(*power);
  }
  return expr::IntegerPower{expression, exponent};
}

// The product is left as written, 2 and x giving 2·x with two factors; nothing is folded here, so
// the slip keeps its visible form.
Expr product_with_constant(const BoundedRational& value, const Expr& expression) {
  return expr::Multiply{{expr_from_rational(value), expression}};
}

// a·b, b in brackets when it is negative.
std::string format_product_text(const Expr& a, const Expr& b) {
  const std::string right = expr_text(b);
  return expr_text(a) + "\u00B7" + (expr_is_negative(b) ? "(" + right + ")" : right);
}

// The fewest places (0 to kDecimalPlacesLimit) after which r ends; none for
// a value that does not end within them.
std::optional<std::size_t> decimal_places(const BoundedRational& value) {
  BoundedRational scaled = value;
  // The value is multiplied by ten until it is whole: 1/4 goes to 5/2 and then 25, so it has 2
  // places. A value such as 1/3 never becomes whole, and the limit is what ends its loop. The
  // whole-number test comes before the limit test, so a value with exactly kDecimalPlacesLimit
  // places still counts.
  for (std::size_t places = 0;; ++places) {
    if (is_integer_rational(scaled)) return places;
    if (places == kDecimalPlacesLimit) return std::nullopt;
    if (!rational_scale(scaled, rational_from_integer(10))) return std::nullopt;
  }
}

// r with `places` digits after the row's decimal mark; none unless r·10^places
// is a whole number that is not negative.
std::optional<std::string> format_decimal_text(const BoundedRational& value, std::size_t places,
                                               const Notation& notation) {
  if (rational_is_negative(value)) return std::nullopt;
  // The digits come from a whole number: 3/4 with 2 places is scaled to 75, and the writer puts
  // the mark two digits from the right. With too few places the scaled value is not whole and
  // there is no text.
  const auto shift = rational_power(rational_from_integer(10), static_cast<std::int64_t>(places));
  if (!shift) return std::nullopt;
  const auto scaled = rational_multiply(value, *shift);
  if (!scaled || !is_integer_rational(*scaled)) return std::nullopt;
  return write_decimal_digits(scaled->numerator(), places, /*negative=*/false, notation.decimal);
}

// The "product" slot is the coefficient times the base without the exponent: for 2·x^3 it is 2·x,
// the group that the slip wrongly raises.
std::vector<SlipSlot> power_slip_slots(const BoundedRational& coefficient, const Expr& power, const Expr& base) {
  return {{"product", expr_text(product_with_constant(coefficient, base))},
          {"power", expr_text(power)},
          {"base", expr_text(base)}};
}

// k·(t1 + … + tn) with one term left unmultiplied.
void detect_term_not_multiplied(const Expr& node, std::string_view unknown, std::vector<SlipCandidate>& out) {
  // A minus in front of the whole product is taken off here and put back into k below, so −(2·(x +
  // 3)) is treated with k = −2. A bare −(x + 3) has no product under the minus and is not matched.
  const auto* negate = node.as<expr::Negate>();
  const auto* product = (negate ? *negate->value : node).as<expr::Multiply>();
  if (!product || product->factors.size() < 2) return;
  // The bracket must be the last factor; all the factors before it together form the multiplier k.
  const auto* bracket = product->factors.back().as<expr::Add>();
  if (!bracket || bracket->terms.size() < 2) return;
  std::vector<Expr> multipliers(product->factors.begin(), product->factors.end() - 1);
  if (std::ranges::any_of(multipliers, expr_has_sum_or_call)) return;
  Expr k = flatten_product_factors(std::move(multipliers));
  if (negate) k = negate_expr(std::move(k));
  // With k = 1 an unmultiplied term is already right, so there would be no slip to show; 0 and −1
  // are left out as well.
  if (has_zero_or_unit_value(k)) return;

  std::vector<Expr> multiplied;
  multiplied.reserve(bracket->terms.size());
  // All products are worked out once, then each finding puts back one original term. For 3·(x + 2)
  // the products are 3x and 6, the right line is 3x + 6, and the wrong ones are x + 6 and 3x + 2.
  for (const Expr& term : bracket->terms) multiplied.push_back(multiply_monomials(k, term, unknown));
  const Expr right = flatten_sum_terms(multiplied);
  for (std::size_t i = 0; i < bracket->terms.size(); ++i) {
    const std::vector<SlipSlot> slots{{"k", expr_text(k)}, {"left", expr_text(bracket->terms[i])}, {"form", "bracket"}};
    out.push_back(make_slip_candidate(Slip::TermNotMultiplied,
                                      flatten_sum_terms(with_one_replaced(multiplied, i, bracket->terms[i])), right,
                                      /*with_parts=*/false, slots, node));
  }
}

// (t1 + … + tn)/(d·x^q) with only one term divided.
void detect_one_term_divided(const Expr& node, std::string_view unknown, std::vector<SlipCandidate>& out) {
  const auto* quotient = node.as<expr::Divide>();
  if (!quotient) return;
  const auto* numerator = quotient->numerator->as<expr::Add>();
  if (!numerator || numerator->terms.size() < 2) return;
  // The denominator must be a single monomial in the unknown, a plain number being one of power 0.
  // A sum below the line therefore ends the detector.
  const auto divisor = expr_as_monomial(*quotient->denominator, unknown);
  if (!divisor || rational_is_zero(divisor->coefficient)) return;
  // Dividing by 1 leaves each term as it was, so a wrong line would equal the right one; −1 is
  // skipped too.
  if (divisor->power == 0 && rational_is_one(rational_abs(divisor->coefficient))) return;

  std::vector<Expr> divided;
  divided.reserve(numerator->terms.size());
  for (const Expr& term : numerator->terms) {
    // For a constant divisor each term is scaled by its inverse, so the terms need not be
    // monomials. A divisor holding the unknown takes the stricter path below.
    if (divisor->power == 0) {
      const auto inverse = rational_divide(rational_one(), divisor->coefficient);
      if (!inverse) return;
      divided.push_back(scale_expr(*inverse, term, unknown));
      continue;
    }
    const auto monomial = expr_as_monomial(term, unknown);
    // One term that is no monomial, or whose power is below the divisor's, drops the whole node:
    // (6x^2 + 4)/(2x) gives nothing because 4 has power 0. Findings are appended after this loop,
    // so leaving here cannot leave a partial set.
    if (!monomial || monomial->power < divisor->power) return;
    const auto coefficient = rational_divide(monomial->coefficient, divisor->coefficient);
    if (!coefficient) return;
    // For (6x^2 + 4x)/(2x) the divided terms are 3x (6/2, power 2 − 1) and 2. The right line is 3x
    // + 2.
    divided.push_back(expr_from_monomial(*coefficient, monomial->power - divisor->power, unknown));
  }
  const Expr right = flatten_sum_terms(divided);
  // Here one divided term is put among the undivided ones, the reverse of the multiplication case:
  // (6x^2 + 4x)/(2x) gives 3x + 4x and then 6x^2 + 2.
  for (std::size_t i = 0; i < divided.size(); ++i) {
    const std::vector<SlipSlot> slots{{"d", expr_text(*quotient->denominator)},
                                      {"done", expr_text(numerator->terms[i])}};
    out.push_back(make_slip_candidate(Slip::OneTermDivided,
                                      flatten_sum_terms(with_one_replaced(numerator->terms, i, divided[i])), right,
                                      /*with_parts=*/false, slots, node));
  }
}

// (a + …)/(a + …) with the common term struck from both sums.
void detect_term_cancelled(const Expr& node, std::vector<SlipCandidate>& out) {
  const auto* quotient = node.as<expr::Divide>();
  if (!quotient) return;
  const auto* numerator = quotient->numerator->as<expr::Add>();
  const auto* denominator = quotient->denominator->as<expr::Add>();
  if (!numerator || !denominator || numerator->terms.size() < 2 || denominator->terms.size() < 2) return;

  // The node itself serves as the right side unless both sums are constant. Then their values are
  // used: (3 + 5)/(3 + 7) has the right side 8/10, while striking the 3 gives 5/7.
  Expr right = node;
  const auto top = sum_of_values(numerator->terms);
  const auto bottom = sum_of_values(denominator->terms);
  if (top && bottom) {
    // A denominator known to be zero has no right value to set against the slip, so nothing is
    // reported.
    if (rational_is_zero(*bottom)) return;
    right = expr::Divide{expr_from_rational(*top), expr_from_rational(*bottom)};
  }
  // The forms keep the order of the denominator's terms, since the position of a match is used
  // below to erase the term from the original list.
  std::vector<Expr> bottom_forms;
  bottom_forms.reserve(denominator->terms.size());
  for (const Expr& term : denominator->terms) bottom_forms.push_back(normalize_expr_signs(term));

  for (std::size_t i = 0; i < numerator->terms.size(); ++i) {
    const Expr& common = numerator->terms[i];
    const Expr form = normalize_expr_signs(common);
    // The first equal term below the line is taken, so a term repeated there is struck once per
    // finding. Signs are normalised on both sides first, so the way a minus is stored does not
    // decide the match.
    const auto match = std::ranges::find_if(bottom_forms, [&](const Expr& other) { return exprs_equal(other, form); });
    if (match == bottom_forms.end()) continue;
    const auto j = static_cast<std::size_t>(match - bottom_forms.begin());
    // Fresh copies on each pass make every finding strike one pair from the full sums, not from
    // what an earlier finding left. Both sums have at least two terms, so neither list becomes
    // empty.
    std::vector<Expr> top_rest = numerator->terms;
    top_rest.erase(top_rest.begin() + static_cast<std::ptrdiff_t>(i));
    std::vector<Expr> bottom_rest = denominator->terms;
    bottom_rest.erase(bottom_rest.begin() + static_cast<std::ptrdiff_t>(j));
    Expr remaining_bottom = flatten_sum_terms(std::move(bottom_rest));
    // A remaining denominator of value zero would make the wrong side undefined, and striking a
    // zero term changes nothing; both cases are passed over.
    if (expr_is_zero_value(remaining_bottom) || expr_is_zero_value(common)) continue;
    const std::vector<SlipSlot> slots{{"term", expr_text(common)}};
    out.push_back(make_slip_candidate(Slip::TermCancelled,
                                      expr::Divide{flatten_sum_terms(std::move(top_rest)), std::move(remaining_bottom)},
                                      right, /*with_parts=*/false, slots, node));
  }
}

// … − (−u) written … − u.
void detect_minus_a_negative(const Expr& node, std::vector<SlipCandidate>& out) {
  const auto* sum = node.as<expr::Add>();
  if (!sum) return;
  for (std::size_t i = 0; i < sum->terms.size(); ++i) {
    const auto* outer = sum->terms[i].as<expr::Negate>();
    if (!outer) continue;
    std::optional<Expr> inner;
    // A double minus can be stored in two ways: a negation inside a negation, whose content may be
    // any expression, or a negation around a negative literal. Both give the same inner u, which
    // is 3 for 5 − (−3).
    if (const auto* twice = outer->value->as<expr::Negate>()) {
      inner = *twice->value;
    } else if (const auto* value = literal_value(*outer->value); value && rational_is_negative(*value)) {
      inner = make_rational(rational_abs(*value));
    }
    if (!inner) continue;
    const Expr minus_inner = expr::Negate{*inner};
    // The term before is shown along with the doubled minus, so the text reads 5 − (−3) and not
    // just −(−3). The wrong line has −u in that position (5 − 3) and the right one has u (5 + 3).
    const std::string written = expr_text(with_previous_term(i, sum->terms, sum->terms[i]));
    push_built_candidate(out, Slip::MinusANegative, flatten_sum_terms(with_one_replaced(sum->terms, i, minus_inner)),
                         flatten_sum_terms(with_one_replaced(sum->terms, i, *inner)),
                         SlipParts{{minus_inner}, {*inner}},
                         {{"written", written},
                          {"as", expr_text(with_previous_term(i, sum->terms, minus_inner))},
                          {"b", expr_text(*inner)},
                          {"place", written}});
  }
}

// a − b + … with 0 ≤ a < b worked as b − a.
void detect_difference_reversed(const Expr& node, std::vector<SlipCandidate>& out) {
  const auto* sum = node.as<expr::Add>();
  if (!sum || sum->terms.size() < 2) return;
  const BoundedRational* a = literal_value(sum->terms[0]);
  const auto* minus = sum->terms[1].as<expr::Negate>();
  const BoundedRational* b = minus ? literal_value(*minus->value) : nullptr;
  // The order must be strict: with a = b both directions give 0. As a is not negative, b is
  // positive here, so the correct difference is negative and its reversal positive.
  if (!a || !b || rational_is_negative(*a) || !rational_less_than(*a, *b)) return;
  const auto reversed_value = rational_subtract(*b, *a);
  const auto value = rational_subtract(*a, *b);
  if (!reversed_value || !value) return;
  // The first two terms are replaced by their value and the rest are kept: 3 − 7 + x becomes 4 + x
  // (wrong) and −4 + x (right). The rest may be empty, leaving the constant alone.
  const std::span<const Expr> rest(sum->terms.begin() + 2, sum->terms.end());
  const std::string written = expr_text(expr::Add{{sum->terms[0], sum->terms[1]}});
  const Expr reversed = flatten_sum_terms({expr_from_rational(*b), negate_expr(expr_from_rational(*a))});
  push_built_candidate(out, Slip::DifferenceReversed, constant_then_terms_sum(*reversed_value, rest),
                       constant_then_terms_sum(*value, rest),
                       SlipParts{{expr_from_rational(*reversed_value)}, {expr_from_rational(*value)}},
                       {{"difference", written},
                        {"reversed", expr_text(reversed)},
                        {"value", rational_text(*value)},
                        {"place", written}});
}

// (−a)·(−b) or (−a)/(−b) given a negative result.
void detect_minus_times_minus(const Expr& node, std::vector<SlipCandidate>& out) {
  const Expr* first = nullptr;
  const Expr* second = nullptr;
  const auto* product = node.as<expr::Multiply>();
  const auto* quotient = node.as<expr::Divide>();
  // A product must have exactly two factors, since with three the sign would depend on the other
  // factor too. From here on a null product means the node is a quotient.
  if (product && product->factors.size() == 2) {
    first = &product->factors[0];
    second = &product->factors[1];
  } else if (quotient) {
    first = &*quotient->numerator;
    second = &*quotient->denominator;
  } else {
    return;
  }
  const auto a = negative_number_value(*first);
  const auto b = negative_number_value(*second);
  if (!a || !b) return;
  // Both values are strictly negative, so the division cannot be by zero and the result is
  // positive. The wrong value is its negation: (−2)·(−3) gives −6 against 6.
  const auto result = product ? rational_multiply(*a, *b) : rational_divide(*a, *b);
  if (!result) return;
  Expr wrong = expr_from_rational(rational_negate(*result));
  Expr right = expr_from_rational(*result);
  const std::string a_text = rational_text(*a);
  const std::string b_text = rational_text(*b);
  push_built_candidate(out, Slip::MinusTimesMinus, wrong, right, SlipParts{{wrong}, {right}},
                       {{"a", a_text},
                        {"b", b_text},
                        {"product", expr_text(right)},
                        {"op", product ? "times" : "divide"},
                        {"place", "(" + a_text + ")" + (product ? "\u00B7" : "/") + "(" + b_text + ")"}});
}

// (c·rest)^U with c not raised; (n/d)^U with one part not raised; a negative
// number raised with the wrong sign.
void detect_power_slips(const Expr& node, const expr::IntegerPower& power, std::string_view unknown,
                        std::vector<SlipCandidate>& out) {
  const std::int32_t exponent = power.exponent;
  // With exponent 1 a part left unraised makes no difference; zero and negative exponents are not
  // treated either.
  if (exponent < 2) return;
  const Expr& base = *power.base;
  if (const auto* product = base.as<expr::Multiply>()) {
    if (product->factors.size() < 2) return;
    const BoundedRational* c = literal_value(product->factors.front());
    // Only a leading number other than 0, 1 and −1 counts as the coefficient. A product base ends
    // here even when it does not fit, and is not tried as a quotient or a negative number.
    if (!c || rational_is_zero_or_unit(*c)) return;
    const Expr rest = flatten_product_factors({product->factors.begin() + 1, product->factors.end()});
    const Expr coefficient = expr_from_rational(*c);
    const Expr rest_raised = expr::IntegerPower{rest, exponent};
    const std::vector<SlipSlot> slots{
        {"raised", expr_text(rest)}, {"left", expr_text(coefficient)}, {"form", "product"}};
    // For (3x)^2 the coefficient is 3 and the rest x: the wrong side is 3·x^2 and the right one
    // 9·x^2.
    out.push_back(
        make_slip_candidate(Slip::PartNotRaised, multiply_monomials(coefficient, rest_raised, unknown),
                            multiply_monomials(power_folding_constant(coefficient, exponent), rest_raised, unknown),
                            /*with_parts=*/false, slots, node));
    return;
  }
  if (const auto* quotient = base.as<expr::Divide>()) {
    const Expr& n = *quotient->numerator;
    const Expr& d = *quotient->denominator;
    // Each part is raised on its own, so (2/3)^2 gives 4 and 9, and the right side is 4/9. Up to
    // two findings follow, the denominator left unraised (4/3) and then the numerator (2/9); a
    // part equal to 0, 1 or −1 gives no finding for being left.
    const Expr n_raised = power_folding_constant(n, exponent);
    const Expr d_raised = power_folding_constant(d, exponent);
    const Expr right = expr::Divide{n_raised, d_raised};
    if (!has_zero_or_unit_value(d)) {
      const std::vector<SlipSlot> slots{{"raised", expr_text(n)}, {"left", expr_text(d)}, {"form", "fraction"}};
      out.push_back(make_slip_candidate(Slip::PartNotRaised, expr::Divide{n_raised, d}, right,
                                        /*with_parts=*/false, slots, node));
    }
    if (!has_zero_or_unit_value(n)) {
      const std::vector<SlipSlot> slots{{"raised", expr_text(d)}, {"left", expr_text(n)}, {"form", "fraction"}};
      out.push_back(make_slip_candidate(Slip::PartNotRaised, expr::Divide{n, d_raised}, right,
                                        /*with_parts=*/false, slots, node));
    }
    return;
  }
  const auto value = negative_number_value(base);
  if (!value) return;
  // The base is nonzero, so the negated power differs from the right one: (−2)^2 gives −4 against
  // 4, and (−2)^3 gives 8 against −8.
  const auto raised = rational_power(*value, exponent);
  if (!raised) return;
  const std::vector<SlipSlot> slots{{"power", expr_text(node)}, {"parity", exponent % 2 == 0 ? "even" : "odd"}};
  out.push_back(make_slip_candidate(Slip::PowerOfNegative, expr_from_rational(rational_negate(*raised)),
                                    expr_from_rational(*raised), /*with_parts=*/true, slots, node));
}

// b·x^n read as (b·x)^n, or b·k^n worked as (b·k)^n.
void detect_coefficient_in_power(const Expr& node, const expr::Multiply& product, std::string_view unknown,
                                 std::vector<SlipCandidate>& out) {
  // The caller must have checked that there are two factors, as both are indexed without a test.
  // The number is expected first and the power second.
  const BoundedRational* b = literal_value(product.factors[0]);
  const auto* power = product.factors[1].as<expr::IntegerPower>();
  if (!b || !power || rational_is_zero_or_unit(*b) || power->exponent <= 1) return;
  const Expr& base = *power->base;
  std::optional<Expr> wrong;
  Expr right = node;
  std::optional<SlipParts> parts;
  // With the unknown as base the wrong reading is a new power, (2x)^3 for 2·x^3, and the node
  // itself stays the right side.
  if (const auto* symbol = base.as<expr::Symbol>(); symbol && symbol->id == unknown) {
    wrong = expr::IntegerPower{product_with_constant(*b, base), power->exponent};
  } else if (const BoundedRational* k = literal_value(base); k && rational_sign(*k) > 0 && !rational_is_one(*k)) {
    // With a number as base the right side is worked one step: 2·3^2 has 6^2 as the wrong side and
    // 2·9 as the right one. This branch alone sets the parts, and it copies both sides before they
    // are moved into the candidate below.
    const auto merged = rational_multiply(*b, *k);
    const auto raised = rational_power(*k, power->exponent);
    if (!merged || !raised) return;
    wrong = expr::IntegerPower{expr_from_rational(*merged), power->exponent};
    right = expr::Multiply{{expr_from_rational(*b), expr_from_rational(*raised)}};
    parts = SlipParts{{*wrong}, {right}};
  } else {
    return;
  }
  SlipCandidate candidate =
      make_slip_candidate(Slip::CoefficientInPower, std::move(*wrong), std::move(right),
                          /*with_parts=*/false, power_slip_slots(*b, product.factors[1], base), node);
  candidate.parts = std::move(parts);
  out.push_back(std::move(candidate));
}

// Neighbouring monomials of different powers added as like terms.
void detect_unlike_terms(const Expr& node, const expr::Add& sum, std::string_view unknown,
                         std::vector<SlipCandidate>& out) {
  // Writing the test as i + 1 < size keeps it correct for an empty sum, where size − 1 would wrap
  // round.
  for (std::size_t i = 0; i + 1 < sum.terms.size(); ++i) {
    const auto first = expr_as_monomial(sum.terms[i], unknown);
    const auto second = expr_as_monomial(sum.terms[i + 1], unknown);
    // Both powers must be positive, so a constant beside a monomial, as in 2x + 3, is not taken.
    // Equal powers are like terms and may rightly be added.
    if (!first || !second || first->power <= 0 || second->power <= 0 || first->power == second->power) continue;
    const auto total = rational_add(first->coefficient, second->coefficient);
    if (!total || rational_is_zero(*total)) continue;
    // The merged term takes the place of the first and the second is then erased: 3x^2 + 2x gives
    // 5x^2, with the coefficients added and the larger power kept.
    std::vector<Expr> terms =
        with_one_replaced(sum.terms, i, expr_from_monomial(*total, std::max(first->power, second->power), unknown));
    terms.erase(terms.begin() + static_cast<std::ptrdiff_t>(i + 1));
    const std::vector<SlipSlot> slots{{"first", expr_text(sum.terms[i])},
                                      {"second", expr_text(sum.terms[i + 1])},
                                      {"unknown", std::string(symbol_display_name(unknown))}};
    out.push_back(make_slip_candidate(Slip::UnlikeTerms, flatten_sum_terms(std::move(terms)), node,
                                      /*with_parts=*/false, slots, expr::Add{{sum.terms[i], sum.terms[i + 1]}}));
  }
}

// (a + b)(c + d) multiplied by its ends only, or with the product of two
// negative last terms taken negative.
void detect_binomial_product_slips(const Expr& node, const expr::Multiply& product, std::string_view unknown,
                                   std::vector<SlipCandidate>& out) {
  const auto* f = product.factors[0].as<expr::Add>();
  const auto* g = product.factors[1].as<expr::Add>();
  if (!f || !g || f->terms.size() != 2 || g->terms.size() != 2) return;
  const Expr& a = f->terms[0];
  const Expr& b = f->terms[1];
  const Expr& c = g->terms[0];
  const Expr& d = g->terms[1];
  const Expr ac = multiply_monomials(a, c, unknown);
  const Expr ad = multiply_monomials(a, d, unknown);
  const Expr bc = multiply_monomials(b, c, unknown);
  const Expr bd = multiply_monomials(b, d, unknown);
  const std::vector<Expr> all{ac, ad, bc, bd};
  const Expr right = combine_like_monomials(all, unknown);

  const std::vector<Expr> middle{ad, bc};
  // When the middle products cancel, as in (x + 2)(x − 2), the ends alone are the right result and
  // there is no slip. For (x + 2)(x + 3) the middle is 5x, so x^2 + 6 is set against x^2 + 5x + 6.
  if (!expr_is_zero_value(combine_like_monomials(middle, unknown))) {
    const std::vector<Expr> ends{ac, bd};
    const std::vector<SlipSlot> slots{{"firsts", format_product_text(a, c)}, {"lasts", format_product_text(b, d)}};
    out.push_back(make_slip_candidate(Slip::ProductOfEnds, combine_like_monomials(ends, unknown), right,
                                      /*with_parts=*/false, slots, node));
  }
  // Both last terms must be negative: (x − 2)(x − 3) with 6 turned into −6 gives x^2 − 5x − 6
  // against x^2 − 5x + 6. A zero product has no sign to lose.
  if (is_negative_term(unknown, b) && is_negative_term(unknown, d) && !expr_is_zero_value(bd)) {
    const std::vector<Expr> sign_lost{ac, ad, bc, negate_expr(bd)};
    const std::vector<SlipSlot> slots{
        {"a", expr_text(b)}, {"b", expr_text(d)}, {"product", expr_text(bd)}, {"op", "times"}};
    out.push_back(make_slip_candidate(Slip::MinusTimesMinus, combine_like_monomials(sign_lost, unknown), right,
                                      /*with_parts=*/false, slots, node));
  }
}

// A product of two decimals with the point of the result moved by one to
// three places either way.
void detect_decimal_point(const Expr& node, const expr::Multiply& product, const Notation& notation,
                          std::vector<SlipCandidate>& out) {
  const BoundedRational* f = literal_value(product.factors[0]);
  const BoundedRational* g = literal_value(product.factors[1]);
  if (!f || !g || rational_is_negative(*f) || rational_is_negative(*g)) return;
  const auto f_places = decimal_places(*f);
  const auto g_places = decimal_places(*g);
  if (!f_places || !g_places) return;
  const auto p = rational_multiply(*f, *g);
  // The places of the factors add up: 0.5·0.3 has 1 + 1 = 2 and the product 0.15. Two whole
  // numbers give 0 places and are skipped, as is a zero product, which moving the point would not
  // change.
  const std::size_t places = *f_places + *g_places;
  if (!p || places == 0 || rational_is_zero(*p)) return;
  const auto f_text = format_decimal_text(*f, *f_places, notation);
  const auto g_text = format_decimal_text(*g, *g_places, notation);
  const auto p_text = format_decimal_text(*p, places, notation);
  if (!f_text || !g_text || !p_text) return;
  const std::string factors = *f_text + "\u00B7" + *g_text;
  for (const std::int64_t shift : {10, 100, 1000}) {
    const BoundedRational m = rational_from_integer(shift);
    // Each shift gives the larger value first and then the smaller: for 0.15 that is 1.5 and
    // 0.015, then 15 and 0.0015, then 150 and 0.00015. A value outside the bound is left out
    // without stopping the others.
    for (auto moved : {rational_multiply(*p, m), rational_divide(*p, m)}) {
      if (!moved) continue;
      push_built_candidate(
          out, Slip::DecimalPoint, expr_from_rational(*moved), node, std::nullopt,
          {{"factors", factors}, {"places", std::to_string(places)}, {"product", *p_text}, {"place", factors}});
    }
  }
}

}  // namespace

Expr multiply_monomials(const Expr& a, const Expr& b, std::string_view unknown) {
  const auto left = expr_as_monomial(a, unknown);
  const auto right = expr_as_monomial(b, unknown);
  if (left && right) {
    // The powers are added in 64 bits because the sum of two 32-bit powers can overflow 32 bits.
    // The result is narrowed once it is known to fit: 3x · 2x^2 gives coefficient 6 and power 3.
    const std::int64_t power = static_cast<std::int64_t>(left->power) + right->power;
    const auto coefficient = rational_multiply(left->coefficient, right->coefficient);
    if (coefficient && power <= std::numeric_limits<std::int32_t>::max()) {
      return expr_from_monomial(*coefficient, static_cast<std::int32_t>(power), unknown);
    }
  }
  // Reached when a factor is no monomial, or when the coefficient or power does not fit, so the
  // caller still gets a product in every case.
  return multiply_exprs_folding_constants(a, b, unknown);
}

// Also false when the difference leaves the bound, so false does not prove that a is at least b.
bool rational_less_than(const BoundedRational& a, const BoundedRational& b) {
  const auto difference = rational_subtract(a, b);
  return difference && rational_is_negative(*difference);
}

bool rational_is_zero_or_unit(const BoundedRational& value) {
  return rational_is_zero(value) || rational_is_one(rational_abs(value));
}

// True needs a constant value that is zero. An expression such as x − x that has no value to
// evaluate may give false, so false is no proof of being nonzero.
bool expr_is_zero_value(const Expr& expression) {
  const auto value = evaluate_constant_expr(expression);
  return value && rational_is_zero(*value);
}

// An empty list sums to 0. One expression without a constant value, or a partial sum past the
// bound, makes the whole result none.
std::optional<BoundedRational> sum_of_values(std::span<const Expr> expressions) {
  BoundedRational total = rational_zero();
  for (const Expr& expression : expressions) {
    const auto value = evaluate_constant_expr(expression);
    if (!value) return std::nullopt;
    auto next = rational_add(total, *value);
    if (!next) return std::nullopt;
    total = std::move(*next);
  }
  return total;
}

bool is_negative_term(std::string_view unknown, const Expr& expression) {
  // A negation is judged by its form, not its value, so −(−3) counts as negative as well. Other
  // terms go by the sign of the number, or of the monomial's coefficient, as with −3 times x.
  if (expression.is<expr::Negate>()) return true;
  if (const BoundedRational* value = literal_value(expression)) return rational_is_negative(*value);
  const auto monomial = expr_as_monomial(expression, unknown);
  return monomial && rational_is_negative(monomial->coefficient);
}

Expr with_previous_term(std::size_t index, std::span<const Expr> terms, const Expr& expression) {
  // The first term has none before it and is returned alone; this test also keeps index − 1 from
  // wrapping round.
  if (index == 0) return expression;
  return expr::Add{{terms[index - 1], expression}};
}

// The constant goes in front whatever its sign, so −4 and the term x give −4 + x. With no terms
// the sum is built from the constant alone.
Expr constant_then_terms_sum(const BoundedRational& value, std::span<const Expr> terms) {
  std::vector<Expr> all;
  all.reserve(terms.size() + 1);
  all.push_back(expr_from_rational(value));
  all.insert(all.end(), terms.begin(), terms.end());
  return flatten_sum_terms(std::move(all));
}

void detect_book_slips(const Expr& node, std::string_view unknown, const Notation& notation,
                       std::vector<SlipCandidate>& out) {
  // These six check the node's shape themselves and can be called on any node.
  detect_term_not_multiplied(node, unknown, out);
  detect_one_term_divided(node, unknown, out);
  detect_term_cancelled(node, out);
  detect_minus_a_negative(node, out);
  detect_difference_reversed(node, out);
  detect_minus_times_minus(node, out);
  if (const auto* power = node.as<expr::IntegerPower>()) {
    detect_power_slips(node, *power, unknown, out);
    // The remaining detectors need a product or a sum, so a power has nothing more to match.
    return;
  }
  const auto* product = node.as<expr::Multiply>();
  // The three detectors behind this flag index factors 0 and 1 directly, so they must not be
  // called without it.
  const bool two_factors = product && product->factors.size() == 2;
  if (two_factors) detect_coefficient_in_power(node, *product, unknown, out);
  // Terms are like or unlike with respect to the unknown, so without one this check is skipped.
  if (const auto* sum = node.as<expr::Add>(); sum && !unknown.empty()) detect_unlike_terms(node, *sum, unknown, out);
  if (two_factors) {
    detect_binomial_product_slips(node, *product, unknown, out);
    detect_decimal_point(node, *product, notation, out);
  }
}

}  // namespace kelvra::core
