/*
 * Implements the text, number and tree helpers the step generators share. The writing helpers go
 * from a factor to a product and from a side to a whole line, with format_expr_text doing the
 * inner trees. The reading helpers check form and range before converting, so a value that does
 * not fit gives none instead of a cut number. The measuring helpers walk the tree by its node type
 * and decide for each type whether to go deeper.
 */
#include "core/steps/step_texts.h"

#include <gmpxx.h>

#include <type_traits>

#include "core/expression/expression_builders.h"
#include "core/expression/plain_text.h"
#include "core/steps/step_values.h"

namespace kelvra::core {
namespace {

// GMP converts to and from long, which has 32 bits on 64-bit Windows; there the build stops here,
// since larger values would be cut.
static_assert(sizeof(long) == sizeof(std::int64_t) && sizeof(unsigned long) == sizeof(std::uint64_t),
              "GMP's long conversions are used for the 64-bit integers of step texts");

constexpr std::string_view kStepTextMiddleDot = "\u00B7";

// The decimal value of a non-empty run of digits, none when it is not one or
// passes 64 unsigned bits.
std::optional<std::uint64_t> step_text_digits_value(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, because unsigned overflow would wrap silently. For the last digit
    // of 18446744073709551615 the bound is (max - 5) / 10 = 1844674407370955161, which the value
    // just meets; a last digit of 6 lowers the bound by one and is refused.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// A fraction can be a Divide node or a single Rational such as 1/2. Both are written with a slash,
// so both need brackets inside a product.
bool step_text_is_quotient(const Expr& expression) {
  if (expression.is<expr::Divide>()) return true;
  const auto* number = expression.as<expr::Rational>();
  return number != nullptr && !is_integer_rational(number->value);
}

std::string step_product_factor_text(const Expr& factor) {
  std::string text = format_expr_text(factor, 0);
  // A negative number may be a Rational without a Negate node around it, hence the separate sign
  // test: -2 gives "(-2)".
  if (factor.is<expr::Negate>() || factor.is<expr::Add>() || step_text_is_quotient(factor) ||
      expr_is_negative(factor)) {
    return "(" + text + ")";
  }
  return text;
}

}  // namespace

std::string format_text_relation(const SideContext& context, std::string_view side_text) {
  if (!context.relation || !context.other) return std::string(side_text);
  const std::string other = format_expr_text(*context.other, 0);
  const std::string_view symbol = relation_symbol(*context.relation);
  std::string line;
  // The order matters for inequalities: the symbol is never turned round, so a changed right side
  // must stay on the right, as in x+1≤2x.
  if (context.index == 1) {
    line = other;
    line += symbol;
    line += side_text;
  } else {
    line = side_text;
    line += symbol;
    line += other;
  }
  return line;
}

std::string join_term_texts(std::span<const std::string> texts) {
  std::string joined;
  bool first = true;
  for (const std::string& text : texts) {
    // Looks at the text alone. An empty text is still a term and gets its "+", so "-x", "", "-1"
    // join to "-x+-1".
    if (!first && !text.starts_with('-')) joined += '+';
    joined += text;
    first = false;
  }
  return joined;
}

StepLink make_step_link(std::string_view does, std::vector<std::pair<std::string, std::string>> values,
                        std::vector<StepPart> parts, std::optional<std::string> line) {
  StepLink link;
  link.does = does;
  // `values` was taken by value, so its strings can be moved out; assigning instead of inserting
  // lets a later text replace an earlier one.
  for (auto& [slot, text] : values) link.values.insert_or_assign(std::move(slot), std::move(text));
  link.parts = std::move(parts);
  link.line = std::move(line);
  return link;
}

std::optional<std::string> perfect_square_root_text(std::string_view text) {
  // Takes off one sign at most; a second "+" is then met as a non-digit and gives none.
  if (text.starts_with('+')) text.remove_prefix(1);
  const std::optional<std::uint64_t> value = step_text_digits_value(text);
  if (!value) return std::nullopt;
  // The root is taken in whole numbers, since a double cannot hold every 64-bit value exactly.
  // sqrt cuts off any remainder, but the perfect-square test has already shown that there is none.
  const mpz_class square(static_cast<unsigned long>(*value));
  if (mpz_perfect_square_p(square.get_mpz_t()) == 0) return std::nullopt;
  return mpz_class(sqrt(square)).get_str();
}

std::optional<std::int64_t> rational_to_small_integer(const BoundedRational& value) {
  // The range test must precede get_si, which would return just the low bits of a larger number.
  if (!is_integer_rational(value) || !value.numerator().fits_slong_p()) return std::nullopt;
  return static_cast<std::int64_t>(value.numerator().get_si());
}

std::optional<BoundedRational> signed_rational_of_expr(const Expr& expression) {
  if (const auto* number = expression.as<expr::Rational>()) return number->value;
  if (const auto* negation = expression.as<expr::Negate>()) {
    // Looks through one negation only. A quotient node of two numbers gives none, although the
    // same fraction as a Rational gives its value.
    if (const auto* number = negation->value->as<expr::Rational>()) return rational_negate(number->value);
  }
  return std::nullopt;
}

Expr integer_times_expr(std::int64_t n, const Expr& expression) {
  // The magnitude goes through the rational so that the least 64-bit value
  // keeps its size.
  Expr product = flatten_product_factors({make_rational(rational_abs(rational_from_integer(n))), expression});
  // The sign goes around the product, and the factors are not multiplied out: -2 times 2x becomes
  // -(2·2·x).
  return n < 0 ? negate_expr(std::move(product)) : product;
}

Expr letter_term(std::int64_t n, std::string_view letter) {
  return expr_from_monomial(rational_from_integer(n), 1, letter);
}

std::optional<Expr> single_term_polynomial_expr(const Polynomial& polynomial, std::string_view letter) {
  // Zero must be answered first, as it has no term for the single-term reading below to take.
  if (polynomial.is_zero()) return make_integer(0);
  if (polynomial.size() != 1) return std::nullopt;
  const auto& [monomial, coefficient] = *polynomial.terms().begin();
  if (monomial.empty()) return expr_from_rational(coefficient);
  // In the letter alone a fraction is allowed: -1/2 times x^2 is written -x^2/2. A term in another
  // letter goes on to the test for whole coefficients.
  if (monomial.size() == 1 && monomial.front().name == letter) {
    return expr_from_monomial(coefficient, monomial.front().exponent, letter);
  }
  if (!is_integer_rational(coefficient)) return std::nullopt;
  // The term is built from the size of the coefficient and the sign is put outside, so -1 times
  // x·y becomes -x·y.
  Expr term = polynomial_term_to_expr(monomial, rational_abs(coefficient));
  return rational_is_negative(coefficient) ? negate_expr(std::move(term)) : term;
}

// Adds up over the tree: (x+1)/(2x) has one quotient, one sum and one product, so 3.
std::uint64_t count_operations(const Expr& expression) {
  return std::visit(
      [](const auto& node) -> std::uint64_t {
        using V = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<V, expr::Add> || std::is_same_v<V, expr::Multiply>) {
          // The written-out return type keeps this a reference; with a deduced one the vector of
          // parts would be copied at each level.
          const std::vector<Expr>& parts = [&]() -> const std::vector<Expr>& {
            if constexpr (std::is_same_v<V, expr::Add>) {
              return node.terms;
            } else {
              return node.factors;
            }
          }();
          // Guards the unsigned subtraction, which would wrap to a huge count for an empty list.
          std::uint64_t count = parts.empty() ? 0 : parts.size() - 1;
          for (const Expr& part : parts) count += count_operations(part);
          return count;
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          return 1 + count_operations(*node.numerator) + count_operations(*node.denominator);
        } else if constexpr (std::is_same_v<V, expr::IntegerPower>) {
          return 1 + count_operations(*node.base);
        } else if constexpr (std::is_same_v<V, expr::Root>) {
          return 1 + count_operations(*node.radicand);
        } else if constexpr (std::is_same_v<V, expr::Negate>) {
          return count_operations(*node.value);
        } else {
          // Node types not named above count as 0, and their insides are not entered.
          return 0;
        }
      },
      expression.variant());
}

bool contains_sum(const Expr& expression) {
  return std::visit(
      [](const auto& node) -> bool {
        using V = std::decay_t<decltype(node)>;
        if constexpr (std::is_same_v<V, expr::Add>) {
          return true;
        } else if constexpr (std::is_same_v<V, expr::Negate>) {
          return contains_sum(*node.value);
        } else if constexpr (std::is_same_v<V, expr::IntegerPower> || std::is_same_v<V, expr::Power>) {
          // The base alone is searched; a sum in an exponent does not count.
          return contains_sum(*node.base);
        } else if constexpr (std::is_same_v<V, expr::Root> || std::is_same_v<V, expr::NthRoot>) {
          return contains_sum(*node.radicand);
        } else if constexpr (std::is_same_v<V, expr::Multiply>) {
          for (const Expr& factor : node.factors) {
            if (contains_sum(factor)) return true;
          }
          return false;
        } else if constexpr (std::is_same_v<V, expr::Divide>) {
          return contains_sum(*node.numerator) || contains_sum(*node.denominator);
        } else {
          // Other nodes end the search even when they hold a sum, as |x+1| does.
          return false;
        }
      },
      expression.variant());
}

namespace steps {

std::string format_product_text(const Expr& a, const Expr& b) {
  std::string text = step_product_factor_text(a);
  text += kStepTextMiddleDot;
  text += step_product_factor_text(b);
  return text;
}

}  // namespace steps

}  // namespace kelvra::core
