/*
 * Works letter-free arithmetic one operation at a time and strings the operations into a chain
 * from one side of a line to the next. A dispatcher picks a worker by node kind; a worker either
 * computes its own node or recurses into a child and rebuilds itself around the child's result.
 * The operation worked and its value therefore pass up unchanged while the rewritten expression
 * grows back to the full tree. A failure at any depth comes back as no step, and no other
 * operation is tried instead. The chain builder repeats this and compares decimal texts, so the
 * text writer also decides which values can take part.
 */
#include "core/steps/arithmetic_steps.h"

#include <gmpxx.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/latex.h"
#include "core/steps/step_texts.h"

namespace kelvra::core {

namespace {

using ArithmeticFlatten = Expr (*)(std::vector<Expr>);

// The part of a sum or a product to work inside first: the first that holds
// a bracket, else the first that holds a power or a root, else the first
// that is not a number. None when every part is a number.
std::optional<std::size_t> arithmetic_part_to_work(const std::vector<Expr>& parts) {
  // Each rank gets its own pass over all the parts, so a bracket further right still wins over a
  // power further left. In 2·(3+4)^2 this pass picks index 1; in 3+4·2 only the last pass finds a
  // part, again index 1.
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (contains_sum(parts[i])) return i;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (contains_power_or_root(parts[i])) return i;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!signed_rational_of_expr(parts[i])) return i;
  }
  return std::nullopt;
}

// A sum or a product: the step inside the part the order works first, put
// back in its place; when every part is a number, the first two combined.
template <typename Combine>
std::optional<ArithmeticStep> arithmetic_list_step(const std::vector<Expr>& parts, ArithmeticFlatten flatten,
                                                   Combine combine) {
  // The choice is final: when the chosen part has no step, the whole list has none. In √8+1 the
  // root is chosen and cannot be worked, so the sum is not touched.
  if (const std::optional<std::size_t> chosen = arithmetic_part_to_work(parts)) {
    std::optional<ArithmeticStep> inner = next_arithmetic_step(parts[*chosen]);
    if (!inner) return std::nullopt;
    // Only the rewritten expression is widened to the full list; from and to still describe the
    // inner operation. The parts are copied because the caller's tree is const.
    std::vector<Expr> rebuilt = parts;
    rebuilt[*chosen] = std::move(inner->rewritten);
    inner->rewritten = flatten(std::move(rebuilt));
    return inner;
  }
  if (parts.size() < 2) return std::nullopt;
  // Both dereferences hold because no part was chosen above, which means that every part is a
  // number.
  const BoundedRational a = *signed_rational_of_expr(parts[0]);
  const BoundedRational b = *signed_rational_of_expr(parts[1]);
  std::optional<std::pair<BoundedRational, std::string_view>> combined = combine(a, b);
  if (!combined) return std::nullopt;
  Expr to = expr_from_signed_rational(combined->first);
  // The combined value takes the place of the first two parts, so 10-2-3 goes from the parts 10,
  // -2, -3 to 8, -3. It is copied in here because the original is moved into the step below.
  std::vector<Expr> rest{to};
  rest.insert(rest.end(), parts.begin() + 2, parts.end());
  return ArithmeticStep{flatten({parts[0], parts[1]}), std::move(to), flatten(std::move(rest)), combined->second};
}

// -r with the sign folded into a number and a double negation cancelled.
Expr arithmetic_negated(Expr rewritten) {
  // Numbers are tested first so the sign is settled by value: 5 becomes -5, -5 becomes 5, and 0
  // stays a plain 0.
  if (const std::optional<BoundedRational> value = signed_rational_of_expr(rewritten)) {
    return expr_from_signed_rational(rational_negate(*value));
  }
  if (auto* negation = rewritten.as<expr::Negate>()) return std::move(*negation->value);
  return expr::Negate{std::move(rewritten)};
}

// A negated bare number has no inner step, so -5 counts as finished.
std::optional<ArithmeticStep> arithmetic_negation_step(const Expr& whole, const expr::Negate& negation) {
  std::optional<ArithmeticStep> inner = next_arithmetic_step(*negation.value);
  if (!inner) return std::nullopt;
  // -5^2 is worked as one: the power and its sign give -25 together.
  if (negation.value->is<expr::IntegerPower>()) {
    // If the power is not a number yet, as when the base of -(2+3)^2 has just been worked, the
    // step falls through and the sign is put back around the rewritten power.
    if (const std::optional<BoundedRational> value = signed_rational_of_expr(inner->rewritten)) {
      Expr to = expr_from_signed_rational(rational_negate(*value));
      return ArithmeticStep{whole, to, to, inner->name};
    }
  }
  inner->rewritten = arithmetic_negated(std::move(inner->rewritten));
  return inner;
}

// Works left to right: the numerator until it is a number, then the denominator, and only then the
// division itself. A half-worked quotient is left unreduced, so 2·3/4 becomes 6/4 and is divided
// in a later step.
std::optional<ArithmeticStep> arithmetic_quotient_step(const Expr& whole, const expr::Divide& quotient) {
  const std::optional<BoundedRational> numerator = signed_rational_of_expr(*quotient.numerator);
  if (!numerator) {
    std::optional<ArithmeticStep> inner = next_arithmetic_step(*quotient.numerator);
    if (!inner) return std::nullopt;
    inner->rewritten = expr::Divide{std::move(inner->rewritten), *quotient.denominator};
    return inner;
  }
  const std::optional<BoundedRational> denominator = signed_rational_of_expr(*quotient.denominator);
  if (!denominator) {
    std::optional<ArithmeticStep> inner = next_arithmetic_step(*quotient.denominator);
    if (!inner) return std::nullopt;
    return quotient_with_new_denominator(std::move(*inner), quotient);
  }
  // Division by zero yields no value here and so no step. The notation used in the check below
  // affects only the decimal mark, not whether a text exists: 7/4 passes as 1.75 and 1/3 is
  // refused.
  const MathOutcome<BoundedRational> value = rational_divide(*numerator, *denominator);
  if (!value) return std::nullopt;
  // Only a value the steps can write as a short decimal is worked out.
  if (!rational_decimal_text(*value, lookup_source_notation())) return std::nullopt;
  // The whole quotient is the operation, so its value serves both as the result and as the
  // rewritten expression.
  Expr to = expr_from_signed_rational(*value);
  return ArithmeticStep{whole, to, to, "divide"};
}

std::optional<ArithmeticStep> arithmetic_power_step(const Expr& whole, const expr::IntegerPower& power) {
  // Refused before the base is looked at, so a negative exponent also blocks any work inside its
  // base.
  if (power.exponent < 0) return std::nullopt;
  const std::optional<BoundedRational> base = signed_rational_of_expr(*power.base);
  if (!base) {
    std::optional<ArithmeticStep> inner = next_arithmetic_step(*power.base);
    if (!inner) return std::nullopt;
    inner->rewritten = expr::IntegerPower{std::move(inner->rewritten), power.exponent};
    return inner;
  }
  // The shared exact power: 0, 1 and -1 are answered at once under any
  // exponent, which repeated multiplication would walk through 2^31 times.
  const MathOutcome<BoundedRational> value = rational_power(*base, power.exponent);
  // A result past the rational bound, such as 2 to the power 2147483647, ends the working here.
  if (!value) return std::nullopt;
  Expr to = expr_from_signed_rational(*value);
  return ArithmeticStep{whole, to, to, "power"};
}

std::optional<ArithmeticStep> arithmetic_root_step(const Expr& whole, const expr::Root& root) {
  const std::optional<BoundedRational> radicand = signed_rational_of_expr(*root.radicand);
  if (!radicand) {
    std::optional<ArithmeticStep> inner = next_arithmetic_step(*root.radicand);
    if (!inner) return std::nullopt;
    inner->rewritten = expr::Root{std::move(inner->rewritten)};
    return inner;
  }
  // The sign is checked before the roots are taken, since the square roots below are taken of the
  // numerator and denominator as digit texts.
  if (rational_is_negative(*radicand)) return std::nullopt;
  // Both parts must be perfect squares on their own: 9/4 gives 3 and 2, hence 3/2, while 8 fails
  // on its numerator.
  const std::optional<std::string> numerator = perfect_square_root_text(radicand->numerator().get_str());
  const std::optional<std::string> denominator = perfect_square_root_text(radicand->denominator().get_str());
  if (!numerator || !denominator) return std::nullopt;
  const MathOutcome<BoundedRational> value = rational_from_parts(*numerator, *denominator);
  if (!value) return std::nullopt;
  Expr to = expr_from_signed_rational(*value);
  return ArithmeticStep{whole, to, to, "root"};
}

// A difference is held as a sum with a negative term, so the name comes from the sign of the
// second number alone: 10 and -2 give 8 as "subtract", -6 and 10 give 4 as "add".
std::optional<std::pair<BoundedRational, std::string_view>> arithmetic_add_numbers(const BoundedRational& a,
                                                                                   const BoundedRational& b) {
  MathOutcome<BoundedRational> value = rational_add(a, b);
  if (!value) return std::nullopt;
  return std::pair<BoundedRational, std::string_view>{std::move(*value),
                                                      rational_is_negative(b) ? "subtract" : "add"};
}

std::optional<std::pair<BoundedRational, std::string_view>> arithmetic_multiply_numbers(const BoundedRational& a,
                                                                                        const BoundedRational& b) {
  MathOutcome<BoundedRational> value = rational_multiply(a, b);
  if (!value) return std::nullopt;
  return std::pair<BoundedRational, std::string_view>{std::move(*value), "times"};
}

std::string arithmetic_bracketed(std::string text) { return "(" + std::move(text) + ")"; }

}  // namespace

// The workers call back into this function for their children, so the recursion ends at nodes not
// listed here, such as numbers and letters. Sums and products do not pass the whole expression on,
// because their step covers just two parts of it.
std::optional<ArithmeticStep> next_arithmetic_step(const Expr& expression) {
  if (const auto* sum = expression.as<expr::Add>()) {
    return arithmetic_list_step(sum->terms, &flatten_sum_terms, arithmetic_add_numbers);
  }
  if (const auto* product = expression.as<expr::Multiply>()) {
    return arithmetic_list_step(product->factors, &flatten_product_factors, arithmetic_multiply_numbers);
  }
  if (const auto* negation = expression.as<expr::Negate>()) return arithmetic_negation_step(expression, *negation);
  if (const auto* quotient = expression.as<expr::Divide>()) return arithmetic_quotient_step(expression, *quotient);
  if (const auto* power = expression.as<expr::IntegerPower>()) return arithmetic_power_step(expression, *power);
  if (const auto* root = expression.as<expr::Root>()) return arithmetic_root_step(expression, *root);
  return std::nullopt;
}

std::optional<StepChain> priority_steps(const Expr& old_side, const Expr& new_side, const SideContext& context) {
  std::set<std::string> symbols;
  collect_expr_symbols(old_side, symbols);
  collect_expr_symbols(new_side, symbols);
  // A single operation is refused since the chain would only repeat the line itself.
  if (!symbols.empty() || count_operations(old_side) < 2) return std::nullopt;
  // The goal is a text, not a value: for 3+4·2 a new side of 3+8 is reached after one link and 11
  // after two. Folding the signs first gives it the same form as the working expression below.
  const std::optional<std::string> target = format_number_expr_text(fold_signed_numbers(new_side), 0, context.notation);
  if (!target) return std::nullopt;

  StepChain chain{"priority", "priority", {}, std::nullopt};
  Expr current = old_side;
  while (chain.links.size() < kArithmeticChainLinkLimit) {
    std::optional<ArithmeticStep> step = next_arithmetic_step(current);
    // Running out of operations before the texts match means that the new side is not on this
    // path: 3+4·2 ends at 11, so a target of 12 gives no chain.
    if (!step) return std::nullopt;
    current = fold_signed_numbers(step->rewritten);
    std::optional<std::string> text = format_number_expr_text(current, 0, context.notation);
    std::optional<std::string> from = format_number_expr_text(step->from, 0, context.notation);
    std::optional<std::string> to = format_number_expr_text(step->to, 0, context.notation);
    // One text that cannot be written discards the whole chain, so a partial chain is never
    // returned.
    if (!text || !from || !to) return std::nullopt;
    StepPart part{std::move(*from), std::move(*to), {}, std::nullopt, std::move(step->to), std::nullopt};
    chain.links.push_back(make_step_link(step->name, {}, {std::move(part)}, format_text_relation(context, *text)));
    // The comparison comes after the link is added, so a returned chain has at least one link,
    // which callers may rely on when they read the last one.
    if (*text == *target) return chain;
  }
  return std::nullopt;
}

std::optional<std::string> rational_decimal_text(const BoundedRational& value, const Notation& notation) {
  const bool negative = rational_is_negative(value);
  const mpz_class magnitude = abs(value.numerator());
  // Whole numbers return before the width checks, so the bit limits below apply to fractions only.
  if (is_integer_rational(value)) return write_decimal_digits(magnitude, 0, negative, notation.decimal);
  const mpz_class& denominator = value.denominator();
  // The widths are checked before any factor is removed, which bounds the cost of the big-number
  // work that follows.
  if (mpz_sizeinbase(denominator.get_mpz_t(), 2) > kArithmeticDecimalDenominatorBits ||
      mpz_sizeinbase(magnitude.get_mpz_t(), 2) > kArithmeticDecimalNumeratorBits) {
    return std::nullopt;
  }
  // The expansion ends only when 2 and 5 are the denominator's only prime
  // factors; it then needs as many places as the larger of their powers.
  mpz_class rest;
  const mpz_class two(2);
  const mpz_class five(5);
  // mpz_remove returns how often the factor was divided out and stores what is left; the second
  // call continues on that remainder in place. A denominator of 20 gives 2 twos, 1 five and a rest
  // of 1.
  const std::size_t twos = mpz_remove(rest.get_mpz_t(), denominator.get_mpz_t(), two.get_mpz_t());
  const std::size_t fives = mpz_remove(rest.get_mpz_t(), rest.get_mpz_t(), five.get_mpz_t());
  if (rest != 1) return std::nullopt;
  const std::size_t places = std::max(twos, fives);
  // Checked before the powers are built. 1/512 needs nine places and passes; 1/1024 needs ten and
  // does not.
  if (places >= kArithmeticDecimalPlacesLimit) return std::nullopt;
  mpz_class scale_two;
  mpz_class scale_five;
  mpz_ui_pow_ui(scale_two.get_mpz_t(), 2, places - twos);
  mpz_ui_pow_ui(scale_five.get_mpz_t(), 5, places - fives);
  // Supplying the missing twos and fives turns the denominator into a power of ten. For 7/4 there
  // are 2 places and a scale of 25, so the digits are 175, written 1.75; for 1/20 the digits are
  // 5, written 0.05.
  const mpz_class digits = magnitude * scale_two * scale_five;
  // Scaling can push a numerator that passed the first check over the limit, so the width is
  // tested again.
  if (mpz_sizeinbase(digits.get_mpz_t(), 2) > kArithmeticDecimalNumeratorBits) return std::nullopt;
  return write_decimal_digits(digits, places, negative, notation.decimal);
}

// Each branch sets own to how tightly its text binds, and the last line adds brackets when that is
// looser than the caller wants. A child's failure leaves the text empty or returns at once, so no
// partly written expression gets out.
std::optional<std::string> format_number_expr_text(const Expr& expression, std::int32_t wanted_precedence,
                                                   const Notation& notation) {
  std::optional<std::string> text;
  std::int32_t own = 0;
  if (const auto* number = expression.as<expr::Rational>()) {
    text = rational_decimal_text(number->value, notation);
    // A negative number binds like a factor, so it gains brackets as a base, as in (-2)^2, while a
    // positive one needs none.
    own = rational_is_negative(number->value) ? 2 : 4;
  } else if (const auto* negation = expression.as<expr::Negate>()) {
    const Expr& operand = *negation->value;
    // -(-3): a negative operand keeps its brackets; any other is a factor.
    const bool bracket = expr_is_negative(operand);
    // A bracketed operand is asked for at level 0 because the brackets are added here; a higher
    // level could double them. Otherwise level 2 brackets a sum, but leaves -2·3 as it is.
    text = format_number_expr_text(operand, bracket ? 0 : 2, notation);
    if (text) text = "-" + (bracket ? arithmetic_bracketed(std::move(*text)) : std::move(*text));
    own = 2;
  } else if (const auto* sum = expression.as<expr::Add>()) {
    std::vector<std::string> terms;
    for (const Expr& term : sum->terms) {
      std::optional<std::string> term_text = format_number_expr_text(term, 1, notation);
      if (!term_text) return std::nullopt;
      terms.push_back(std::move(*term_text));
    }
    text = join_term_texts(terms);
    own = 1;
  } else if (const auto* product = expression.as<expr::Multiply>()) {
    text.emplace();
    for (std::size_t i = 0; i < product->factors.size(); ++i) {
      const Expr& factor = product->factors[i];
      // With two or more factors each negative one is bracketed, the first included: 2·(-3)·(-4).
      const bool bracket = product->factors.size() >= 2 && expr_is_negative(factor);
      std::optional<std::string> factor_text = format_number_expr_text(factor, bracket ? 0 : 2, notation);
      if (!factor_text) return std::nullopt;
      if (i > 0) *text += "\u00B7";
      *text += bracket ? arithmetic_bracketed(std::move(*factor_text)) : std::move(*factor_text);
    }
    own = 2;
  } else if (const auto* quotient = expression.as<expr::Divide>()) {
    // The denominator is held to a stricter level than the numerator: 2·49/4 reads correctly from
    // the left, but 1/(2·3) would change its value without the brackets.
    const std::optional<std::string> numerator = format_number_expr_text(*quotient->numerator, 2, notation);
    const std::optional<std::string> denominator = format_number_expr_text(*quotient->denominator, 3, notation);
    if (numerator && denominator) text = *numerator + "/" + *denominator;
    own = 2;
  } else if (const auto* power = expression.as<expr::IntegerPower>()) {
    if (power->exponent < 0) return std::nullopt;
    // Level 4 also brackets a power used as a base, since a power binds at 3.
    const std::optional<std::string> base = format_number_expr_text(*power->base, 4, notation);
    if (base) text = *base + "^" + std::to_string(power->exponent);
    own = 3;
  } else if (const auto* root = expression.as<expr::Root>()) {
    const std::optional<std::string> radicand = format_number_expr_text(*root->radicand, 0, notation);
    if (radicand) text = "\u221A(" + *radicand + ")";
    own = 4;
  }
  if (!text) return std::nullopt;
  return own < wanted_precedence ? arithmetic_bracketed(std::move(*text)) : std::move(*text);
}

Expr expr_from_signed_rational(const BoundedRational& value) {
  if (rational_is_negative(value)) return expr::Negate{make_rational(rational_abs(value))};
  return make_rational(value);
}

Expr fold_signed_numbers(const Expr& expression) {
  if (const auto* negation = expression.as<expr::Negate>()) {
    // The operand is folded first, so stacked signs collapse from the inside: -(-3) becomes 3.
    Expr operand = fold_signed_numbers(*negation->value);
    if (const std::optional<BoundedRational> value = signed_rational_of_expr(operand)) {
      return expr_from_signed_rational(rational_negate(*value));
    }
    if (auto* inner = operand.as<expr::Negate>()) return std::move(*inner->value);
    return expr::Negate{std::move(operand)};
  }
  if (const auto* sum = expression.as<expr::Add>()) {
    std::vector<Expr> terms;
    terms.reserve(sum->terms.size());
    for (const Expr& term : sum->terms) terms.push_back(fold_signed_numbers(term));
    // A term can come back as a sum once its double negation is gone, so the list is flattened
    // again.
    return flatten_sum_terms(std::move(terms));
  }
  // Products, quotients, powers and roots come back unchanged, with any signs inside them left as
  // they were.
  return expression;
}

bool contains_power_or_root(const Expr& expression) {
  if (expression.is<expr::IntegerPower>() || expression.is<expr::Root>()) return true;
  if (const auto* negation = expression.as<expr::Negate>()) return contains_power_or_root(*negation->value);
  if (const auto* product = expression.as<expr::Multiply>()) {
    return std::any_of(product->factors.begin(), product->factors.end(),
                       [](const Expr& factor) { return contains_power_or_root(factor); });
  }
  if (const auto* quotient = expression.as<expr::Divide>()) {
    return contains_power_or_root(*quotient->numerator) || contains_power_or_root(*quotient->denominator);
  }
  // A sum lands here even if it holds a power. The search for the part to work is not misled,
  // because it looks for sums in an earlier pass.
  return false;
}

ArithmeticStep quotient_with_new_denominator(ArithmeticStep step, const expr::Divide& quotient) {
  // Only the rewritten expression changes, so the step still reports the operation inside the
  // denominator, and the numerator is copied from the const quotient.
  step.rewritten = expr::Divide{*quotient.numerator, std::move(step.rewritten)};
  return step;
}

}  // namespace kelvra::core
