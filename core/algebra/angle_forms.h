#pragma once

// Angles of the trigonometric lines as exact linear forms. Every angle and
// period here is a number of half-turns: π radians = 180 degrees = 1, so
// π/6 and 30° are both 1/6 and the period 2π (or 360°) is 2.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/errors.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// c0 + c1·π + c2·x + c3·k + c4·k·π, x the unknown and k the integer
// parameter of a family of solutions.
struct LinearAngleForm {
  BoundedRational constantTerm{};
  BoundedRational piCoefficient{};
  BoundedRational unknownCoefficient{};
  BoundedRational parameterCoefficient{};
  BoundedRational parameterPiCoefficient{};
  friend bool operator==(const LinearAngleForm&, const LinearAngleForm&) = default;
};

// c1 to c4 all zero.
bool angle_form_is_constant(const LinearAngleForm& form);

// The form of a tree built from numbers, π, the unknown and the parameter by
// sums, negations, products and quotients by nonzero constants; none for
// any other node, another letter, a product of two non-constant forms
// (except π times the parameter), a zero divisor or a coefficient past the
// rational bound. Without a parameter id the letter k is just another
// letter.
std::optional<LinearAngleForm> angle_form_of(const Expr& expression, std::string_view unknown,
                                             std::optional<std::string_view> parameter);

// A constant form scales the other; a form with only a π coefficient times
// one with only a parameter coefficient gives only the k·π coefficient;
// every other product (and a coefficient past the bound) is none.
std::optional<LinearAngleForm> angle_form_multiply(const LinearAngleForm& a, const LinearAngleForm& b);
LinearAngleForm periodic_negate_form(const LinearAngleForm& form);
// None for a zero divisor or a quotient past the bound.
std::optional<LinearAngleForm> periodic_divide_form(const LinearAngleForm& form, const BoundedRational& divisor);

// The first id, in byte order, among the item's symbols whose display name
// is the single letter k, n or m.
std::optional<std::string> find_integer_parameter(const ScalarItem& item);

// The parameter id a line without one gets: the unknown's prefix with ":k"
// (s:x gives s:k), or "k" when the unknown's id has no prefix.
std::string default_parameter_id(std::string_view unknown);

// p − ⌊p/q⌋·q, in [0, q) for q > 0; the bound error when a step leaves
// the bound, a division error for q = 0.
MathOutcome<BoundedRational> rational_mod(const BoundedRational& p, const BoundedRational& q);

// (value reduced into [0, |period|), |period|); a zero period leaves the
// value as it is. None when the reduction leaves the bound.
std::optional<std::pair<BoundedRational, BoundedRational>> rational_mod_abs(const BoundedRational& value,
                                                                            const BoundedRational& period);

// a/b for small constants of the module; b must not be zero.
BoundedRational rational_fraction(std::int64_t numerator, std::int64_t denominator);

// None for an absent value or one equal to 1; the value otherwise.
std::optional<BoundedRational> filter_rational_not_one(const std::optional<BoundedRational>& value);

}  // namespace kelvra::core
