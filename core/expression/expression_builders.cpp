/*
 * Turns numbers and monomials into trees, and reads trees back as monomials, constants, names or
 * term lists. The two directions meet in divide_monomial_by_unknown, which reads a term, lowers
 * its power and builds it again. Questions about letters go through collect_expr_symbols, and a
 * tree counts as constant when that finds no name. Readers recurse over the node kinds they know
 * and pass a failure straight up as none. No state is kept between calls; builders take trees by
 * value and move them on, since a copy duplicates every node.
 */
#include "core/expression/expression_builders.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

#include "core/latex.h"
#include "core/weigh.h"

namespace kelvra::core {
namespace {

// One part of a bounded rational as an integer literal. The part is itself
// within the bound, so the check cannot refuse it.
Expr integer_literal(const mpz_class& part) { return make_rational(rational_check_bound(mpq_class(part)).value()); }

// Joins the items into one node of kind Node, splicing the items of every
// item that is already such a node in its place.
template <typename Node, auto Items>
Expr flatten_items(std::vector<Expr> items, std::int64_t empty_value) {
  // The first pass only counts and looks for nested nodes, so the list can be reused whole when
  // there are none and the flat one is reserved at its final size otherwise.
  std::size_t count = 0;
  bool splice = false;
  for (const Expr& item : items) {
    const auto* node = item.as<Node>();
    splice = splice || node != nullptr;
    count += node == nullptr ? 1 : (node->*Items).size();
  }
  if (!splice) {
    // Nothing to splice: the list itself becomes the node.
    if (items.empty()) return make_integer(empty_value);
    if (items.size() == 1) return std::move(items.front());
    return Node{std::move(items)};
  }
  std::vector<Expr> flat;
  flat.reserve(count);
  for (Expr& item : items) {
    if (auto* node = item.as<Node>()) {
      // The inner items are moved without another look, so a node of the same kind deeper inside
      // stays nested: [a, [b, [c, d]]] becomes [a, b, [c, d]].
      for (Expr& inner : node->*Items) flat.push_back(std::move(inner));
    } else {
      flat.push_back(std::move(item));
    }
  }
  // Splicing can shrink the list as well: a lone empty sum leaves nothing here and gives 0, and a
  // sum holding just x gives x.
  if (flat.empty()) return make_integer(empty_value);
  if (flat.size() == 1) return std::move(flat.front());
  return Node{std::move(flat)};
}

// A power sum or product that no longer fits a 32-bit exponent has no
// monomial: the tree cannot be written back with that exponent.
std::optional<std::int32_t> fit_power(std::int64_t power) {
  if (power < std::numeric_limits<std::int32_t>::min() || power > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(power);
}

}  // namespace

Expr expr_from_rational(const BoundedRational& value) {
  // The sign is taken off first so that it ends up outside the fraction: for -3/4 the body is
  // Divide(3, 4), wrapped in Negate at the end. Zero stays the plain literal 0.
  const BoundedRational magnitude = rational_abs(value);
  Expr body = magnitude.denominator() == 1
                  ? make_rational(magnitude)
                  : Expr(expr::Divide{integer_literal(magnitude.numerator()), integer_literal(magnitude.denominator())});
  if (rational_is_negative(value)) return expr::Negate{std::move(body)};
  return body;
}

Expr expr_from_small_integer(std::int64_t value) { return make_integer(value); }

Expr negate_expr(Expr expression) {
  if (auto* negate = expression.as<expr::Negate>()) {
    // The child is moved out into its own tree before the Negate that owns it goes away with the
    // parameter.
    Expr inside = std::move(*negate->value);
    return inside;
  }
  return expr::Negate{std::move(expression)};
}

Expr flatten_sum_terms(std::vector<Expr> terms) {
  return flatten_items<expr::Add, &expr::Add::terms>(std::move(terms), 0);
}

Expr flatten_product_factors(std::vector<Expr> factors) {
  return flatten_items<expr::Multiply, &expr::Multiply::factors>(std::move(factors), 1);
}

Expr expr_from_monomial(const BoundedRational& coefficient, std::int32_t power, std::string_view letter) {
  // Without a letter to show, the number carries its own sign and fraction form, so the steps
  // below can count on a real letter part.
  if (power == 0 || letter.empty()) return expr_from_rational(coefficient);
  Expr letter_part = make_symbol(std::string(letter));
  // Power 1 stays a bare symbol, while a negative power is kept as an exponent: x^-1 is not turned
  // into a fraction.
  if (power != 1) letter_part = expr::IntegerPower{std::move(letter_part), power};
  const BoundedRational magnitude = rational_abs(coefficient);
  Expr body;
  // A coefficient of 1 is dropped, so x is not written 1x. Zero is an integer other than 1 and
  // takes the product branch, which keeps the 0 in 0·x^2.
  if (is_integer_rational(magnitude)) {
    if (rational_is_one(magnitude)) {
      body = std::move(letter_part);
    } else {
      std::vector<Expr> factors;
      factors.reserve(2);
      factors.push_back(make_rational(magnitude));
      factors.push_back(std::move(letter_part));
      body = flatten_product_factors(std::move(factors));
    }
  } else {
    Expr numerator = std::move(letter_part);
    // The numerator joins the letter above the bar: -2/3 with x gives Negate(Divide(Multiply [2,
    // x], 3)), while 1/3 gives Divide(x, 3) without a factor 1.
    if (magnitude.numerator() != 1) {
      std::vector<Expr> factors;
      factors.reserve(2);
      factors.push_back(integer_literal(magnitude.numerator()));
      factors.push_back(std::move(numerator));
      numerator = expr::Multiply{std::move(factors)};
    }
    body = expr::Divide{std::move(numerator), integer_literal(magnitude.denominator())};
  }
  if (rational_is_negative(coefficient)) return negate_expr(std::move(body));
  return body;
}

std::optional<LetterMonomial> expr_as_monomial(const Expr& expression, std::string_view letter) {
  // A number is a monomial of power 0 in whatever letter was asked for, which lets the product and
  // quotient cases treat it like any other part.
  if (const auto* number = expression.as<expr::Rational>()) return LetterMonomial{number->value, 0};
  if (const auto* symbol = expression.as<expr::Symbol>()) {
    if (symbol->id != letter) return std::nullopt;
    return LetterMonomial{rational_one(), 1};
  }
  if (const auto* negate = expression.as<expr::Negate>()) {
    auto inside = expr_as_monomial(*negate->value, letter);
    if (!inside) return std::nullopt;
    inside->coefficient = rational_negate(inside->coefficient);
    return inside;
  }
  if (const auto* product = expression.as<expr::Multiply>()) {
    BoundedRational coefficient = rational_one();
    // Powers read from a tree are never negative, so the sum only grows.
    std::int64_t power = 0;
    for (const Expr& factor : product->factors) {
      auto part = expr_as_monomial(factor, letter);
      if (!part) return std::nullopt;
      // Coefficients multiply and powers add: 2·x·(3x^2) goes from (2, 0) to (2, 1) to (6, 3). An
      // empty product reads as 1.
      auto next = rational_multiply(coefficient, part->coefficient);
      if (!next) return std::nullopt;
      coefficient = std::move(*next);
      power += part->power;
      // Checked after each factor, so the 64-bit sum stays within range however many factors there
      // are.
      if (!fit_power(power)) return std::nullopt;
    }
    return LetterMonomial{std::move(coefficient), static_cast<std::int32_t>(power)};
  }
  if (const auto* quotient = expression.as<expr::Divide>()) {
    auto numerator = expr_as_monomial(*quotient->numerator, letter);
    if (!numerator) return std::nullopt;
    // The divisor must be free of every name, not just of the asked letter: x/y has no reading in
    // x, while 6x/4 gives 3/2 with power 1.
    const auto divisor = evaluate_constant_expr(*quotient->denominator);
    if (!divisor) return std::nullopt;
    auto coefficient = rational_divide(numerator->coefficient, *divisor);
    if (!coefficient) return std::nullopt;
    return LetterMonomial{std::move(*coefficient), numerator->power};
  }
  if (const auto* power = expression.as<expr::IntegerPower>()) {
    if (power->exponent < 0) return std::nullopt;
    const auto base = expr_as_monomial(*power->base, letter);
    if (!base) return std::nullopt;
    auto coefficient = rational_power(base->coefficient, power->exponent);
    if (!coefficient) return std::nullopt;
    // The product is formed in 64 bits, where two 32-bit values cannot overflow, and then has to
    // fit 32 bits again. (2x)^3 gives 8 and power 3.
    const auto total = fit_power(static_cast<std::int64_t>(power->exponent) * base->power);
    if (!total) return std::nullopt;
    return LetterMonomial{std::move(*coefficient), *total};
  }
  return std::nullopt;
}

std::vector<Expr> collect_sum_terms(const Expr& expression) {
  // Only a sum at the top is opened; -(a + b) comes back as a single term.
  if (const auto* sum = expression.as<expr::Add>()) return sum->terms;
  return {expression};
}

std::optional<BoundedRational> evaluate_constant_expr(const Expr& expression) {
  std::set<std::string> names;
  collect_expr_symbols(expression, names);
  // Any name rules the tree out before it is evaluated, so x - x gives none although its letters
  // cancel.
  if (!names.empty()) return std::nullopt;
  auto value = evaluate_expr_exactly(expression);
  if (!value) return std::nullopt;
  return std::move(*value);
}

bool expr_mentions_symbol(const Expr& expression, std::string_view symbol) {
  if (symbol.empty()) return false;
  std::set<std::string> names;
  collect_expr_symbols(expression, names);
  return names.contains(std::string(symbol));
}

std::set<std::string> expr_symbol_names(const Expr& expression) {
  std::set<std::string> names;
  collect_expr_symbols(expression, names);
  return names;
}

std::vector<std::string> lines_unknowns(const ScalarItem& first, const ScalarItem& second) {
  std::set<std::string> names;
  // Holding the lines by address avoids copying both trees. The shared set sorts the names and
  // drops those that occur in both lines.
  for (const ScalarItem* line : {&first, &second}) {
    for (const Expr* expression : scalar_item_expressions(*line)) collect_expr_symbols(*expression, names);
  }
  return std::vector<std::string>(names.begin(), names.end());
}

// The search ends at every node kind not tested here, so the sum under the root in √(x + 1) is not
// reported.
bool expr_has_sum_or_call(const Expr& expression) {
  if (expression.is<expr::Add>() || expression.is<expr::Call>()) return true;
  if (const auto* negate = expression.as<expr::Negate>()) return expr_has_sum_or_call(*negate->value);
  if (const auto* product = expression.as<expr::Multiply>()) {
    for (const Expr& factor : product->factors) {
      if (expr_has_sum_or_call(factor)) return true;
    }
    return false;
  }
  if (const auto* quotient = expression.as<expr::Divide>()) {
    return expr_has_sum_or_call(*quotient->numerator) || expr_has_sum_or_call(*quotient->denominator);
  }
  if (const auto* power = expression.as<expr::IntegerPower>()) return expr_has_sum_or_call(*power->base);
  return false;
}

std::optional<std::string_view> expr_unweighable_part(const Expr& expression) {
  // Roots and Trig nodes count only when a name stands inside them, so √2 passes this test and √x
  // does not.
  const auto holds_letter = [](const Expr& part) { return !expr_symbol_names(part).empty(); };
  if (const auto* real = expression.as<expr::Real>()) {
    if (real->function == "ln" || real->function == "log" || real->function == "logb") return "logarithm";
    if (real->function == "exp") return "power";
    static constexpr std::string_view kTrigonometric[] = {"sen", "cos",   "tg",     "cotg",   "sec",
                                                          "cosec", "arcsen", "arccos", "arctg"};
    if (std::ranges::find(kTrigonometric, real->function) != std::end(kTrigonometric)) return "trigonometric";
    return "function";
  }
  if (const auto* power = expression.as<expr::Power>()) {
    // An exponent that contains a name evaluates to none and is refused like a fraction. One that
    // works out whole passes, and the search goes on into the base and exponent.
    const std::optional<BoundedRational> exponent = evaluate_constant_expr(*power->exponent);
    if (!exponent || !is_integer_rational(*exponent)) return "power";
  }
  if (const auto* root = expression.as<expr::Root>(); root != nullptr && holds_letter(*root->radicand)) return "root";
  if (expression.is<expr::NthRoot>()) return "root";
  if (const auto* trig = expression.as<expr::Trig>(); trig != nullptr && holds_letter(*trig->angle)) {
    return "trigonometric";
  }
  // The node itself was tested first, so an outer cause wins over an inner one: ln(√x) is a
  // logarithm. The inside of a derivative is not searched, because it has no children in this
  // list.
  for (const Expr* child : expr_children(expression)) {
    if (auto found = expr_unweighable_part(*child)) return found;
  }
  return std::nullopt;
}

// Judges the top node, not the value: Negate(-3) counts as negative, and the product -2·x does
// not.
bool expr_is_negative(const Expr& expression) {
  if (expression.is<expr::Negate>()) return true;
  const auto* number = expression.as<expr::Rational>();
  return number != nullptr && rational_is_negative(number->value);
}

bool is_integer_rational(const BoundedRational& value) { return value.denominator() == 1; }

std::optional<Expr> divide_monomial_by_unknown(const Expr& term, std::string_view unknown) {
  const auto monomial = expr_as_monomial(term, unknown);
  if (!monomial || monomial->power < 1 || monomial->coefficient == rational_zero()) return std::nullopt;
  // The power left may be 0, and the builder then returns the bare number: 6x gives 6, and 6x^2
  // gives 6x.
  return expr_from_monomial(monomial->coefficient, monomial->power - 1, unknown);
}

std::pair<std::vector<Expr>, std::vector<Expr>> partition_terms_by_symbol(std::span<const Expr> terms,
                                                                          std::string_view symbol) {
  // A term goes over whole: splitting 2x, 3, x·y by x gives [2x, x·y] and [3]. An empty symbol is
  // never mentioned, so all terms land in the second list.
  std::pair<std::vector<Expr>, std::vector<Expr>> parts;
  for (const Expr& term : terms) {
    (expr_mentions_symbol(term, symbol) ? parts.first : parts.second).push_back(term);
  }
  return parts;
}

}  // namespace kelvra::core
