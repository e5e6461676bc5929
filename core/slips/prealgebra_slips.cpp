/*
 * Matches one expression node against typical student mistakes and, for each match, appends the
 * wrong result beside the right one. The detector at the bottom picks rules by the node's kind.
 * Each rule reads the operands, computes both results in bounded exact arithmetic and returns
 * without a finding as soon as a value is missing, out of range or the same both ways. Findings
 * leave through push_expr_slip_finding into the caller's list. Three of the rules then rewrite the
 * place text of the finding just pushed, so that step has to follow its push directly.
 */
#include "core/slips/prealgebra_slips.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "core/exact_values.h"
#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/rational.h"
#include "core/slips/course_helpers.h"
#include "core/slips/normal_forms.h"

namespace kelvra::core {
namespace {
// Module-local names: other slip modules have their own decimal texts.
namespace prealgebra_rules {

// The last finding's "place" text replaced: some rules show the place as the
// student wrote it (a ÷ b, 20% de 50) rather than as the tree reads.
void replace_place_slot(std::vector<SlipCandidate>& findings, std::string text) {
  // Only the last finding is edited. An empty list, or a finding with no slot of that name, stays
  // as it is.
  if (findings.empty()) return;
  for (SlipSlot& slot : findings.back().slots) {
    if (slot.name == "place") {
      slot.value = std::move(text);
      return;
    }
  }
}

// r as a machine integer when it is a whole number from 1 to the limit.
std::optional<std::int64_t> small_whole_value(const BoundedRational& value) {
  if (!is_integer_rational(value) || rational_is_negative(value) || rational_is_zero(value)) return std::nullopt;
  // The limit is tested on the rational, before narrowing. What passes is at most 1,000,000, so
  // get_si loses nothing and the product of two such values, at most 10^12, fits 64 bits.
  if (value > rational_from_integer(kPrealgebraWholeLimit)) return std::nullopt;
  return value.numerator().get_si();
}

// The whole value of a literal number node.
std::optional<std::int64_t> literal_whole_value(const Expr& node) {
  // Nothing is evaluated here: a sum such as 2+3 or a negated number is a different node and gives
  // none, while a literal 0.5 is refused by the whole-number test.
  const auto* number = node.as<expr::Rational>();
  if (number == nullptr) return std::nullopt;
  return small_whole_value(number->value);
}

// (n, x / n²) for the largest n ≥ 2 whose square divides x, else (1, x).
std::pair<std::int64_t, std::int64_t> largest_square_factor(std::int64_t x) {
  // Starting one above the truncated floating-point root means rounding cannot skip the true root,
  // and n * n <= x discards the overshoot. Counting down makes the first hit the largest: 72
  // starts at 9, passes 8 and 7, and stops at 6 with (6, 2). Callers pass at most 1,000,000, which
  // keeps this to about a thousand steps.
  for (auto n = static_cast<std::int64_t>(std::sqrt(static_cast<double>(x))) + 1; n >= 2; --n) {
    if (n * n <= x && x % (n * n) == 0) return {n, x / (n * n)};
  }
  // Reached when no square above 1 divides x, with x = 1 among these cases. A perfect square
  // returns above with 1 as its second part, which root_of_sum uses as its test for an exact root.
  return {1, x};
}

// k, or k·√m.
Expr root_multiple_expr(std::int64_t k, std::int64_t m) {
  // A perfect square leaves nothing under the root, so √36 becomes 6 and not 6·√1.
  if (m == 1) return make_integer(k);
  return flatten_product_factors({make_integer(k), expr::Root{make_integer(m)}});
}

// a/b as written, not reduced.
Expr integer_fraction_expr(std::int64_t a, std::int64_t b) { return expr::Divide{make_integer(a), make_integer(b)}; }

// The value as a terminating decimal of at most kPrealgebraDecimalPlaces
// places with the row's decimal mark; none for any other value, or one whose
// digits do not fit 64 bits.
std::optional<std::string> format_decimal_text(const BoundedRational& value, const Notation& notation) {
  const mpz_class& numerator = value.numerator();
  const mpz_class& denominator = value.denominator();
  // mpz_sizeinbase ignores the sign, and 63 bits is the magnitude a signed 64-bit integer holds,
  // so both get_si calls below are exact.
  if (mpz_sizeinbase(denominator.get_mpz_t(), 2) > 63 || mpz_sizeinbase(numerator.get_mpz_t(), 2) > 63) {
    return std::nullopt;
  }
  const auto d = static_cast<std::uint64_t>(denominator.get_si());
  const std::int64_t n = numerator.get_si();
  std::uint64_t scale = 1;
  int places = 0;
  // Looks for the smallest power of ten that the denominator divides. For 3/8 it stops at 1000
  // with three places; a denominator of 3 divides no power of ten and gives up once the place
  // limit is reached.
  while (scale % d != 0) {
    if (places == kPrealgebraDecimalPlaces) return std::nullopt;
    scale *= 10;
    ++places;
  }
  // The sign is set aside so that the padding below counts digits only; the minus goes back in
  // front at the end.
  const std::uint64_t magnitude =
      n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const std::uint64_t factor = scale / d;
  // Dividing the maximum by the factor tests for overflow without doing the multiplication that
  // could wrap.
  if (magnitude > std::numeric_limits<std::uint64_t>::max() / factor) return std::nullopt;
  std::string digits = std::to_string(magnitude * factor);
  // Pads until at least one digit stands before the decimal mark. For 1/20 the scale is 100 and
  // the digits are 5, padded to 005 and split into 0 and 05.
  if (digits.size() < static_cast<std::size_t>(places) + 1) {
    digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
  }
  std::string text = n < 0 ? "-" : "";
  if (places == 0) return text + digits;
  const std::size_t split = digits.size() - static_cast<std::size_t>(places);
  text += digits.substr(0, split);
  text += '.';
  text += digits.substr(split);
  return write_decimal_mark(notation, text);
}

// The value of p in p/100.
std::optional<BoundedRational> percent_value(const Expr& node) {
  const auto* quotient = node.as<expr::Divide>();
  if (quotient == nullptr) return std::nullopt;
  // The denominator is evaluated, not matched as a literal, so a constant expression equal to 100
  // also passes. The numerator may be fractional: 12.5/100 gives 12.5.
  const auto hundred = evaluate_constant_expr(*quotient->denominator);
  if (!hundred || !(*hundred == rational_from_integer(100))) return std::nullopt;
  return evaluate_constant_expr(*quotient->numerator);
}

// Powers and roots.

// x^6/x^2 = x^4, written x^3.
void exponents_divided(const expr::Divide& quotient, const Expr& node, std::vector<SlipCandidate>& findings) {
  const auto* top = quotient.numerator->as<expr::IntegerPower>();
  const auto* bottom = quotient.denominator->as<expr::IntegerPower>();
  if (top == nullptr || bottom == nullptr) return;
  // Bases are compared with their signs normalised, so a difference in how a minus is written need
  // not hide a match. Both results reuse the upper base as it stands.
  if (!(normalize_expr_signs(*top->base) == normalize_expr_signs(*bottom->base))) return;
  // Widened to 64 bits, because x - y can leave the 32-bit range when the upper exponent is near
  // its minimum.
  const std::int64_t x = top->exponent;
  const std::int64_t y = bottom->exponent;
  // Testing y < 1 first keeps zero out of the modulo. The quotient must be whole and differ from
  // the difference: 6 and 2 give 3 against 4, 5 and 2 give no whole quotient, and 4 and 2 give 2
  // both ways, which is no slip. Past this line both results lie between 1 and x, so the casts
  // back to 32 bits are exact.
  if (y < 1 || x - y < 1 || x % y != 0 || x / y == x - y) return;
  const SlipSlot slots[] = {{"m", std::to_string(x)}, {"n", std::to_string(y)}};
  push_expr_slip_finding(Slip::ExponentsDivided, expr::IntegerPower{*top->base, static_cast<std::int32_t>(x / y)},
                         expr::IntegerPower{*top->base, static_cast<std::int32_t>(x - y)}, slots, node, findings);
}

// (x^2)^3 = x^6, written x^5.
void exponents_added(const expr::IntegerPower& power, const Expr& node, std::vector<SlipCandidate>& findings) {
  const auto* inner = power.base->as<expr::IntegerPower>();
  if (inner == nullptr) return;
  const std::int64_t m = inner->exponent;
  const std::int64_t n = power.exponent;
  // Both results must stay exponents a tree can carry.
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  // For positive exponents, sum and product agree only at 2 and 2, so (x^2)^2 is skipped: 4 is
  // right either way.
  if (m < 1 || n < 1 || m + n > kLargest || m * n > kLargest || m + n == m * n) return;
  const SlipSlot slots[] = {{"m", std::to_string(m)}, {"n", std::to_string(n)}};
  push_expr_slip_finding(Slip::ExponentsAdded, expr::IntegerPower{*inner->base, static_cast<std::int32_t>(m + n)},
                         expr::IntegerPower{*inner->base, static_cast<std::int32_t>(m * n)}, slots, node, findings);
}

// 5^0 taken as 0, 2^(-3) taken as -8.
void exponent_rules(const expr::IntegerPower& power, const Expr& node, std::vector<SlipCandidate>& findings) {
  const auto base = evaluate_constant_expr(*power.base);
  // A base without a constant value stops here, so x^0 gives nothing. Zero stops here too, since a
  // negative power of it would need a division by zero and 0^0 has no agreed value to call right.
  if (!base || rational_is_zero(*base)) return;
  // Both rules share these two slots; the negative case appends two more, so the slot order is
  // power, base, n, raised.
  std::vector<SlipSlot> slots{{"power", expr_text(node)}, {"base", expr_text(*power.base)}};
  if (power.exponent == 0) {
    push_expr_slip_finding(Slip::ZeroPowerZero, make_integer(0), make_integer(1), slots, node, findings);
    return;
  }
  if (power.exponent > 0) return;
  // Widened: the negation of the smallest 32-bit exponent does not fit.
  const std::int64_t k = -static_cast<std::int64_t>(power.exponent);
  // A power too large for the bounded rationals has no value here and so yields no finding.
  const auto raised = rational_power(*base, k);
  if (!raised) return;
  const auto inverse = rational_divide(rational_one(), *raised);
  if (!inverse) return;
  slots.push_back({"n", std::to_string(k)});
  slots.push_back({"raised", rational_text(*raised)});
  // The wrong value is the raised power with its sign turned, whatever the sign of the base:
  // (-2)^(-3) raises to -8, so 8 stands against -1/8. The two can never agree, because -r = 1/r
  // has no rational solution.
  push_expr_slip_finding(Slip::NegativePowerNegative, expr_from_rational(rational_negate(*raised)),
                         expr_from_rational(*inverse), slots, node, findings);
}

// √(9 + 16) = 5, written √9 + √16.
void root_of_sum(const Expr& radicand_node, const expr::Add& radicand, const Expr& node,
                 std::vector<SlipCandidate>& findings) {
  std::vector<Expr> parts;
  std::int64_t roots = 0;
  for (const Expr& term : radicand.terms) {
    const auto value = evaluate_constant_expr(term);
    if (!value) return;
    // The root is taken of the absolute value, and the sign is put back outside it below. A zero
    // term is refused by small_whole_value and ends the rule.
    const auto whole = small_whole_value(rational_abs(*value));
    if (!whole) return;
    const auto [root, left_over] = largest_square_factor(*whole);
    // A single term that is not a perfect square ends the rule: 9+7 stops at the 7 although the
    // total, 16, has an exact root.
    if (left_over != 1) return;
    Expr part = expr::Root{make_integer(*whole)};
    // The minus goes in front of the root, as -9+25 is misread as -√9+√25. Meanwhile roots adds up
    // the value of that misreading, here -3+5 = 2.
    if (rational_is_negative(*value)) {
      roots -= root;
      part = expr::Negate{std::move(part)};
    } else {
      roots += root;
    }
    parts.push_back(std::move(part));
  }
  const auto total = evaluate_constant_expr(radicand_node);
  if (!total) return;
  const auto whole = small_whole_value(*total);
  // A misreading with a negative value is dropped: -4-4+9 totals 1, but its separate roots give
  // -2-2+3 = -1.
  if (!whole || roots < 0) return;
  // The total itself need not be a square. For 4+4 it is 8, which splits into (2, 2) and makes the
  // right side 2√2.
  const auto [k, m] = largest_square_factor(*whole);
  Expr wrong = flatten_sum_terms(std::move(parts));
  const SlipSlot slots[] = {{"root", expr_text(node)}, {"parts", expr_text(wrong)}};
  push_expr_slip_finding(Slip::RootOfSum, std::move(wrong), root_multiple_expr(k, m), slots, node, findings);
}

// √8 = 2√2, written 4√2.
void square_not_rooted(const Expr& radicand, const Expr& node, std::vector<SlipCandidate>& findings) {
  const auto value = evaluate_constant_expr(radicand);
  if (!value) return;
  const auto whole = small_whole_value(*value);
  if (!whole) return;
  const auto [n, q] = largest_square_factor(*whole);
  // With no square above 1 to take out, as in √7 or √1, there is nothing to get wrong.
  if (n < 2) return;
  const SlipSlot slots[] = {
      {"root", expr_text(node)}, {"square", std::to_string(n * n)}, {"k", std::to_string(n)}};
  // The wrong form takes out the square itself instead of its root: √72 splits into (6, 2), so
  // 36√2 stands against 6√2. For √36 the remainder is 1 and plain 36 stands against 6.
  push_expr_slip_finding(Slip::SquareNotRooted, root_multiple_expr(n * n, q), root_multiple_expr(n, q), slots, node,
                         findings);
}

// Fractions, division and percentages.

// a/b read from a quotient of two literal whole numbers.
std::optional<std::pair<std::int64_t, std::int64_t>> whole_fraction(const Expr& node) {
  const auto* quotient = node.as<expr::Divide>();
  if (quotient == nullptr) return std::nullopt;
  // Both parts come back between 1 and the limit, so callers can multiply two of them without
  // overflow and need no test for a zero denominator.
  const auto top = literal_whole_value(*quotient->numerator);
  const auto bottom = literal_whole_value(*quotient->denominator);
  if (!top || !bottom) return std::nullopt;
  return std::pair{*top, *bottom};
}

// 6/8 = 3/4, written 3/8 or 6/4.
void simplified_one_part(const Expr& node, std::vector<SlipCandidate>& findings) {
  const auto fraction = whole_fraction(node);
  if (!fraction) return;
  const auto [top, bottom] = *fraction;
  // The full common factor is used, not each possible one: 12/18 has g = 6, which gives 2/18 and
  // 12/3 against 2/3. A g of 1 means the fraction is already in lowest terms.
  const std::int64_t g = std::gcd(top, bottom);
  if (g < 2) return;
  const auto reduced = rational_divide(rational_from_integer(top), rational_from_integer(bottom));
  if (!reduced) return;
  const Expr simplest = expr_from_rational(*reduced);
  // One fraction yields two findings, the numerator variant first. Both are built unreduced, since
  // the text has to show 6/4 and not 3/2.
  const std::pair<std::string_view, Expr> variants[] = {{"numerator", integer_fraction_expr(top / g, bottom)},
                                                        {"denominator", integer_fraction_expr(top, bottom / g)}};
  for (const auto& [part, wrong] : variants) {
    const SlipSlot slots[] = {{"fraction", expr_text(node)},
                              {"g", std::to_string(g)},
                              {"part", std::string(part)},
                              {"simplest", expr_text(simplest)}};
    push_expr_slip_finding(Slip::SimplifiedOnePart, wrong, simplest, slots, node, findings);
  }
}

// (1/2) ÷ (3/4) = 4/6, written 3/8.
void divisor_not_inverted(const expr::Divide& quotient, const Expr& node, std::vector<SlipCandidate>& findings) {
  const auto dividend = whole_fraction(*quotient.numerator);
  const auto divisor = whole_fraction(*quotient.denominator);
  if (!dividend || !divisor) return;
  const auto [a, b] = *dividend;
  const auto [c, d] = *divisor;
  // A divisor equal to 1 is its own inverse. As c and d are positive, this is the only case in
  // which the wrong and right quotients agree.
  if (c == d) return;
  const SlipSlot slots[] = {{"divisor", expr_text(*quotient.denominator)},
                            {"inverse", expr_text(integer_fraction_expr(d, c))}};
  push_expr_slip_finding(Slip::DivisorNotInverted, integer_fraction_expr(a * c, b * d),
                         integer_fraction_expr(a * d, b * c), slots, node, findings);
  // A division and a fraction are the same kind of node, so the ÷ sign is written into the place
  // text by hand.
  replace_place_slot(findings,
                     expr_text(*quotient.numerator) + "\u00f7" + expr_text(*quotient.denominator));
}

// 6 ÷ 0,5 = 12, written 3.
void division_as_product(const expr::Divide& quotient, const Expr& node, const Notation& notation,
                         std::vector<SlipCandidate>& findings) {
  const auto dividend = evaluate_constant_expr(*quotient.numerator);
  if (!dividend) return;
  // The divisor has to be a single number node, while the dividend may be any expression with a
  // constant value.
  const auto* divisor = quotient.denominator->as<expr::Rational>();
  if (divisor == nullptr) return;
  const BoundedRational& d = divisor->value;
  if (rational_is_negative(d) || rational_is_zero(d)) return;
  const auto below_one = rational_subtract(d, rational_one());
  // Only divisors strictly between 0 and 1 count, so 7÷2 and 6÷1 end here.
  if (!below_one || !rational_is_negative(*below_one)) return;
  const auto divisor_text = format_decimal_text(d, notation);
  // A divisor with no short decimal text, such as 1/3, ends the rule. A dividend without one falls
  // back to its expression text below.
  if (!divisor_text) return;
  const auto product = rational_multiply(*dividend, d);
  const auto exact = rational_divide(*dividend, d);
  // With a divisor below one, product and quotient agree only for a dividend of 0.
  if (!product || !exact || *product == *exact) return;
  std::string dividend_text = format_decimal_text(*dividend, notation).value_or(expr_text(*quotient.numerator));
  const SlipSlot slots[] = {{"divisor", *divisor_text}, {"dividend", dividend_text}};
  push_expr_slip_finding(Slip::DivisionAsProduct, expr_from_rational(*product), expr_from_rational(*exact), slots, node,
                         findings);
  replace_place_slot(findings, dividend_text + "\u00f7" + *divisor_text);
}

// (1/5)·(2/5) = 2/25, written 2/5.
void denominator_kept(const expr::Multiply& product, const Expr& node, std::vector<SlipCandidate>& findings) {
  const auto first = whole_fraction(product.factors[0]);
  const auto second = whole_fraction(product.factors[1]);
  if (!first || !second) return;
  const auto [a, b] = *first;
  const auto [c, d] = *second;
  // Equal denominators of 1 are skipped, because 1·1 is still 1 and keeping the denominator is
  // then correct.
  if (b < 2 || b != d) return;
  const SlipSlot slots[] = {{"b", std::to_string(b)}, {"bb", std::to_string(b * b)}};
  push_expr_slip_finding(Slip::DenominatorKept, integer_fraction_expr(a * c, b), integer_fraction_expr(a * c, b * b),
                         slots, node, findings);
  replace_place_slot(
      findings, "(" + expr_text(product.factors[0]) + ")\u00b7(" + expr_text(product.factors[1]) + ")");
}

// 20% of 50 = 10, written 1000.
void percent_as_whole(const expr::Multiply& product, const Expr& node, const Notation& notation,
                      std::vector<SlipCandidate>& findings) {
  // The first factor is tried before the second, so when both are percentages the first is the
  // percentage and the second the quantity: 20% of 50% gives 20 · 1/2 = 10 as wrong and 1/10 as
  // right.
  bool percent_first = true;
  auto percent = percent_value(product.factors[0]);
  if (!percent) {
    percent = percent_value(product.factors[1]);
    percent_first = false;
  }
  if (!percent) return;
  const Expr& quantity = product.factors[percent_first ? 1 : 0];
  const auto value = evaluate_constant_expr(quantity);
  if (!value) return;
  // The wrong answer leaves out the division by 100: 12.5% of 8 gives 12.5 · 8 = 100, and the
  // right one is 100/100 = 1.
  const auto whole = rational_multiply(*percent, *value);
  if (!whole) return;
  const auto exact = rational_divide(*whole, rational_from_integer(100));
  if (!exact) return;
  const std::string percent_text =
      format_decimal_text(*percent, notation).value_or(rational_text(*percent));
  const SlipSlot slots[] = {{"percent", percent_text}, {"of", expr_text(quantity)}};
  push_expr_slip_finding(Slip::PercentAsWhole, expr_from_rational(*whole), expr_from_rational(*exact), slots, node,
                         findings);
  // The place text keeps the order of the factors: "20% de 50" when the percentage comes first,
  // "50·20%" when it comes second.
  replace_place_slot(findings, percent_first ? percent_text + "% de " + expr_text(quantity)
                                             : expr_text(quantity) + "\u00b7" + percent_text + "%");
}

// mmc(4, 6) = 12, written 24 (the product) or 2 (the mdc).
void common_rules(const expr::Common& common, const Expr& node, std::vector<SlipCandidate>& findings) {
  std::vector<BoundedRational> values;
  values.reserve(common.of.size());
  for (const Expr& argument : common.of) {
    auto value = evaluate_constant_expr(argument);
    if (!value) return;
    values.push_back(std::move(*value));
  }
  const auto asked = compute_common_of_whole_numbers(common.greatest, values);
  const auto other = compute_common_of_whole_numbers(!common.greatest, values);
  // Both values are needed from here on. If either is missing, the product rule below is skipped
  // as well, though it uses only the asked one.
  if (!asked || !other) return;
  std::vector<std::string> texts;
  texts.reserve(common.of.size());
  for (const Expr& argument : common.of) texts.push_back(expr_text(argument));

  if (!common.greatest && values.size() == 2) {
    const auto product = rational_multiply(values[0], values[1]);
    // Numbers without a common factor have their product as mmc: 3 and 5 give 15 either way, so no
    // product slip is reported.
    if (product && !(*product == *asked)) {
      Expr wrong = expr_from_rational(*product);
      Expr right = expr_from_rational(*asked);
      const SlipSlot slots[] = {
          {"a", texts[0]}, {"b", texts[1]}, {"product", expr_text(wrong)}, {"lcm", expr_text(right)}};
      push_expr_slip_finding(Slip::LcmAsProduct, std::move(wrong), std::move(right), slots, node, findings);
    }
  }
  // Equal numbers have the same mdc and mmc, so swapping them changes nothing: both are 5 for 5
  // and 5.
  if (*other == *asked) return;
  std::string numbers;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) numbers += " e ";
    numbers += texts[i];
  }
  Expr wrong = expr_from_rational(*other);
  Expr right = expr_from_rational(*asked);
  // The slot texts are taken from wrong and right before the push moves them away.
  const SlipSlot slots[] = {{"asked", common.greatest ? "mdc" : "mmc"},
                            {"numbers", std::move(numbers)},
                            {"given", expr_text(wrong)},
                            {"right", expr_text(right)}};
  push_expr_slip_finding(Slip::LcmGcdSwapped, std::move(wrong), std::move(right), slots, node, findings);
}

}  // namespace prealgebra_rules
}  // namespace

// A node enters at most one branch, and other kinds leave the list untouched. Within the quotient
// branch the rules need different operands: two powers, two whole literals, two fractions, or a
// literal divisor below one, so at most one of them reports. The two power rules likewise split
// between positive outer exponents and the rest. New findings go after those already in the list.
void detect_prealgebra_slips(const Expr& node, const Notation& notation, std::vector<SlipCandidate>& findings) {
  using namespace prealgebra_rules;
  if (const auto* quotient = node.as<expr::Divide>()) {
    exponents_divided(*quotient, node, findings);
    simplified_one_part(node, findings);
    divisor_not_inverted(*quotient, node, findings);
    division_as_product(*quotient, node, notation, findings);
  } else if (const auto* power = node.as<expr::IntegerPower>()) {
    exponents_added(*power, node, findings);
    exponent_rules(*power, node, findings);
  } else if (const auto* root = node.as<expr::Root>()) {
    // A sum under the root goes to root_of_sum alone. It is not tried as a single number
    // afterwards, so √(9+7) yields nothing even though 16 is a square.
    if (const auto* radicand = root->radicand->as<expr::Add>()) {
      root_of_sum(*root->radicand, *radicand, node, findings);
    } else {
      square_not_rooted(*root->radicand, node, findings);
    }
  } else if (const auto* product = node.as<expr::Multiply>()) {
    // Both product rules index factors 0 and 1 directly and rely on this test. Longer products
    // such as 2·3·5 are not examined.
    if (product->factors.size() != 2) return;
    denominator_kept(*product, node, findings);
    percent_as_whole(*product, node, notation, findings);
  } else if (const auto* common = node.as<expr::Common>()) {
    common_rules(*common, node, findings);
  }
}

}  // namespace kelvra::core
