/*
 * Turns an expression tree into five exact rational coefficients and does the arithmetic on such
 * forms, along with reducing rationals modulo a period. angle_form_of walks the tree through
 * AngleFormReader, which builds a form for each leaf and combines them on the way up with the same
 * add, multiply, negate and divide helpers that work on finished forms. A step that can fail
 * returns none, and the reader passes that straight up, so a caller gets a whole form or nothing.
 * The helpers address coefficients by position, which makes the order set in coefficients_of a
 * shared rule. Nothing is kept between calls.
 */
#include "core/algebra/angle_forms.h"

#include <array>
#include <cstdlib>
#include <set>
#include <variant>

#include "core/latex.h"

namespace kelvra::core {
namespace {

using FormCoefficients = std::array<BoundedRational*, 5>;
using ConstFormCoefficients = std::array<const BoundedRational*, 5>;

// The order is fixed: 0 constant, 1 π, 2 unknown, 3 parameter, 4 parameter times π.
// angle_form_multiply relies on the positions 1 and 3. The pointers lead into `form`, so they are
// valid only while it lives.
FormCoefficients coefficients_of(LinearAngleForm& form) {
  return {&form.constantTerm, &form.piCoefficient, &form.unknownCoefficient, &form.parameterCoefficient,
          &form.parameterPiCoefficient};
}

// Must list the coefficients in the same order as the overload above, since add_forms pairs the
// two arrays by index.
ConstFormCoefficients coefficients_of(const LinearAngleForm& form) {
  return {&form.constantTerm, &form.piCoefficient, &form.unknownCoefficient, &form.parameterCoefficient,
          &form.parameterPiCoefficient};
}

// Only the coefficient at `index` may be nonzero, and it is.
bool has_only_coefficient(const LinearAngleForm& form, std::size_t index) {
  const ConstFormCoefficients parts = coefficients_of(form);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // Zero at `index` fails, and so does nonzero anywhere else. For 2 + 3π and index 1, the
    // constant 2 at position 0 already ends the check.
    if (rational_is_zero(*parts[i]) == (i == index)) return false;
  }
  return true;
}

// Each coefficient through one bounded operation; none at the first failure.
template <typename Operation>
std::optional<LinearAngleForm> map_coefficients(const LinearAngleForm& form, const Operation& operation) {
  // Works on a copy, so a failure halfway leaves the caller's form untouched.
  LinearAngleForm result = form;
  for (BoundedRational* part : coefficients_of(result)) {
    MathOutcome<BoundedRational> value = operation(*part);
    if (!value) return std::nullopt;
    *part = std::move(*value);
  }
  return result;
}

std::optional<LinearAngleForm> scale_form(const LinearAngleForm& form, const BoundedRational& factor) {
  return map_coefficients(form, [&](const BoundedRational& part) { return rational_multiply(part, factor); });
}

// Adds position by position; one sum past the rational bound makes the whole result none.
std::optional<LinearAngleForm> add_forms(const LinearAngleForm& a, const LinearAngleForm& b) {
  LinearAngleForm result = a;
  const ConstFormCoefficients addends = coefficients_of(b);
  const FormCoefficients parts = coefficients_of(result);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    MathOutcome<BoundedRational> total = rational_add(*parts[i], *addends[i]);
    if (!total) return std::nullopt;
    *parts[i] = std::move(*total);
  }
  return result;
}

// Holds views of the ids, not copies, so the strings must outlive the reader. angle_form_of makes
// one for a single call.
struct AngleFormReader {
  std::string_view unknown;
  std::optional<std::string_view> parameter;

  std::optional<LinearAngleForm> read(const Expr& node) const {
    // The node's type picks the overload of read_node. A plain overload wins over the template at
    // the end, which catches the remaining node types.
    return std::visit([this](const auto& value) { return read_node(value); }, node.variant());
  }

  std::optional<LinearAngleForm> read_node(const expr::Rational& number) const {
    return LinearAngleForm{.constantTerm = number.value};
  }
  std::optional<LinearAngleForm> read_node(const expr::Symbol& symbol) const {
    // The unknown is tested first, so an id given both as unknown and as parameter reads as the
    // unknown.
    if (symbol.id == unknown) return LinearAngleForm{.unknownCoefficient = rational_one()};
    if (parameter && symbol.id == *parameter) return LinearAngleForm{.parameterCoefficient = rational_one()};
    return std::nullopt;
  }
  std::optional<LinearAngleForm> read_node(const expr::Constant& constant) const {
    if (constant.name != "pi") return std::nullopt;
    return LinearAngleForm{.piCoefficient = rational_one()};
  }
  std::optional<LinearAngleForm> read_node(const expr::Negate& negation) const {
    std::optional<LinearAngleForm> inner = read(*negation.value);
    if (!inner) return std::nullopt;
    return periodic_negate_form(*inner);
  }
  std::optional<LinearAngleForm> read_node(const expr::Add& sum) const {
    // Starts from the zero form, which is also the result of a sum without terms.
    LinearAngleForm total;
    for (const Expr& term : sum.terms) {
      std::optional<LinearAngleForm> part = read(term);
      if (!part) return std::nullopt;
      std::optional<LinearAngleForm> next = add_forms(total, *part);
      if (!next) return std::nullopt;
      total = std::move(*next);
    }
    return total;
  }
  std::optional<LinearAngleForm> read_node(const expr::Multiply& product) const {
    // Starts from 1, so the first factor is taken over unchanged. For 2·π·k the total goes from 1
    // to 2, then 2π, and last to a k·π coefficient of 2.
    std::optional<LinearAngleForm> total = LinearAngleForm{.constantTerm = rational_one()};
    for (const Expr& factor : product.factors) {
      std::optional<LinearAngleForm> part = read(factor);
      if (!part) return std::nullopt;
      // Factors are not expanded: π·(k + 1) gives none, because k + 1 has a constant besides its
      // parameter.
      total = angle_form_multiply(*total, *part);
      if (!total) return std::nullopt;
    }
    return total;
  }
  std::optional<LinearAngleForm> read_node(const expr::Divide& quotient) const {
    std::optional<LinearAngleForm> denominator = read(*quotient.denominator);
    // The divisor must be constant as a form, so x/x and π/π are none although they could be
    // cancelled. A divisor such as 2·3 is fine: (x + π)/(2·3) gives 1/6 for both x and π.
    if (!denominator || !angle_form_is_constant(*denominator)) return std::nullopt;
    std::optional<LinearAngleForm> numerator = read(*quotient.numerator);
    if (!numerator) return std::nullopt;
    // A constant of zero passes the test above and is turned down here by the division.
    return periodic_divide_form(*numerator, denominator->constantTerm);
  }
  template <typename Other>
  std::optional<LinearAngleForm> read_node(const Other&) const {
    return std::nullopt;
  }
};

}  // namespace

// The constant term is not looked at, so the zero form counts as constant too.
bool angle_form_is_constant(const LinearAngleForm& form) {
  return rational_is_zero(form.piCoefficient) && rational_is_zero(form.unknownCoefficient) &&
         rational_is_zero(form.parameterCoefficient) && rational_is_zero(form.parameterPiCoefficient);
}

std::optional<LinearAngleForm> angle_form_of(const Expr& expression, std::string_view unknown,
                                             std::optional<std::string_view> parameter) {
  return AngleFormReader{unknown, parameter}.read(expression);
}

std::optional<LinearAngleForm> angle_form_multiply(const LinearAngleForm& a, const LinearAngleForm& b) {
  // The constant cases come first and cover zero: 0·x becomes the zero form. Two constants also
  // end here, as the first scales the second.
  if (angle_form_is_constant(a)) return scale_form(b, a.constantTerm);
  if (angle_form_is_constant(b)) return scale_form(a, b.constantTerm);
  const LinearAngleForm* pi_part = nullptr;
  const LinearAngleForm* parameter_part = nullptr;
  // Past this point neither form is constant, and only π times the parameter still fits the five
  // coefficients, in either order: 2π·3k gives a k·π coefficient of 6. Products such as x·k or π·π
  // have no place in the form.
  if (has_only_coefficient(a, 1) && has_only_coefficient(b, 3)) {
    pi_part = &a;
    parameter_part = &b;
  } else if (has_only_coefficient(b, 1) && has_only_coefficient(a, 3)) {
    pi_part = &b;
    parameter_part = &a;
  } else {
    return std::nullopt;
  }
  MathOutcome<BoundedRational> product =
      rational_multiply(pi_part->piCoefficient, parameter_part->parameterCoefficient);
  if (!product) return std::nullopt;
  return LinearAngleForm{.parameterPiCoefficient = std::move(*product)};
}

// Unlike scaling or dividing, a change of sign has no failure to report, so the result is not
// optional.
LinearAngleForm periodic_negate_form(const LinearAngleForm& form) {
  LinearAngleForm result = form;
  for (BoundedRational* part : coefficients_of(result)) *part = rational_negate(*part);
  return result;
}

std::optional<LinearAngleForm> periodic_divide_form(const LinearAngleForm& form, const BoundedRational& divisor) {
  return map_coefficients(form, [&](const BoundedRational& part) { return rational_divide(part, divisor); });
}

std::optional<std::string> find_integer_parameter(const ScalarItem& item) {
  // The set sorts the ids, and that order alone decides: a lower id shown as n is chosen before a
  // higher one shown as k.
  std::set<std::string> symbols;
  for (const Expr* expression : scalar_item_expressions(item)) collect_expr_symbols(*expression, symbols);
  for (const std::string& id : symbols) {
    const std::string_view name = symbol_display_name(id);
    if (name == "k" || name == "n" || name == "m") return id;
  }
  return std::nullopt;
}

std::string default_parameter_id(std::string_view unknown) {
  // Cuts at the last colon, so a:b:x gives a:b:k.
  const std::size_t colon = unknown.rfind(':');
  if (colon == std::string_view::npos) return "k";
  return std::string(unknown.substr(0, colon)) + ":k";
}

MathOutcome<BoundedRational> rational_mod(const BoundedRational& p, const BoundedRational& q) {
  // Lets the division produce its own error for a zero divisor, and keeps GMP from dividing by
  // zero below.
  if (rational_is_zero(q)) return rational_divide(p, q);
  // ⌊p/q⌋ from p/q = (a·d)/(b·c) for p = a/b, q = c/d; the intermediate
  // values stay in GMP and only the remainder has to fit the bound.
  const mpz_class top = p.numerator() * q.denominator();
  const mpz_class bottom = p.denominator() * q.numerator();
  mpz_class floor_quotient;
  // Rounds toward minus infinity, where truncation would leave a negative remainder for a negative
  // p. For p = −1/6 and q = 2, top is −1 and bottom 12, the floor is −1, and the remainder is −1/6
  // + 2 = 11/6.
  mpz_fdiv_q(floor_quotient.get_mpz_t(), top.get_mpz_t(), bottom.get_mpz_t());
  mpq_class remainder = p.as_mpq() - mpq_class(floor_quotient) * q.as_mpq();
  return rational_check_bound(std::move(remainder));
}

std::optional<std::pair<BoundedRational, BoundedRational>> rational_mod_abs(const BoundedRational& value,
                                                                            const BoundedRational& period) {
  // The sign of the period is dropped first, because a negative divisor would give remainders at
  // or below zero. The value 7/3 with period −2 gives (1/3, 2).
  BoundedRational magnitude = rational_abs(period);
  // A zero period must return here, as rational_mod would answer with a division error.
  if (rational_is_zero(magnitude)) return std::pair{value, std::move(magnitude)};
  MathOutcome<BoundedRational> reduced = rational_mod(value, magnitude);
  if (!reduced) return std::nullopt;
  return std::pair{std::move(*reduced), std::move(magnitude)};
}

BoundedRational rational_fraction(std::int64_t numerator, std::int64_t denominator) {
  MathOutcome<BoundedRational> value =
      rational_divide(rational_from_integer(numerator), rational_from_integer(denominator));
  // Only called with fixed nonzero constants: a failure is a broken caller.
  if (!value) std::abort();
  return std::move(*value);
}

std::optional<BoundedRational> filter_rational_not_one(const std::optional<BoundedRational>& value) {
  if (!value || rational_is_one(*value)) return std::nullopt;
  return value;
}

}  // namespace kelvra::core
