#pragma once

// The special values of sine, cosine and tangent, and the recognition of an
// equation fn(αx + βπ) = v whose value v is one of them. Angles are in
// half-turns (π radians = 180 degrees = 1).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// The symbol that stands for the trigonometric call while an equation is
// tried against the table.
inline constexpr std::string_view kTrigValueSymbol = "trig:value";

// fn(angle) = value; the value is a rational, a square root or a square root
// over a whole number, or the negation of one of them.
struct SpecialValue {
  Expr value;
  BoundedRational angle;
  friend bool operator==(const SpecialValue&, const SpecialValue&) = default;
};

// fn(αx + βπ) = value with value = fn(angle); α is never zero.
struct TrigEquationMatch {
  std::string function;
  BoundedRational alpha;
  BoundedRational beta;
  BoundedRational angle;
  Expr value;
  friend bool operator==(const TrigEquationMatch&, const TrigEquationMatch&) = default;
};

// The zero row, then each base row's negative followed by the row itself.
// "sen": (0, 0), (−1/2, −1/6), (1/2, 1/6), (−√2/2, −1/4), (√2/2, 1/4),
// (−√3/2, −1/3), (√3/2, 1/3), (−1, −1/2), (1, 1/2); "cos" negates a value at
// the angle 1 − angle, and its zero is at 1/2. Any other name has the zero
// row (0, 0) alone.
std::vector<SpecialValue> special_values_of(std::string_view function);

// The first row, in order, at which `difference` (where the trigonometric
// call was replaced by kTrigValueSymbol) vanishes: the rational form of the
// difference with the symbol replaced by the row's value has a zero
// numerator. A row whose form cannot be computed (a spent budget included)
// is skipped; none when no row vanishes. The rows are tried whatever their
// number: the budget bounds the work.
std::optional<SpecialValue> first_zeroing_special_value(std::span<const SpecialValue> rows, const Expr& difference,
                                                        ComputationBudget& budget);

// Every row of the table, in order, at which `difference` vanishes, read as
// first_zeroing_special_value reads one row.
std::vector<SpecialValue> zeroing_special_values(std::span<const SpecialValue> rows, const Expr& difference,
                                                 ComputationBudget& budget);

// left = right as fn(αx + βπ) = v₁ ∨ fn(αx + βπ) = v₂ ∨ …: every
// trigonometric call of the unknown has the same function and an argument of
// the same value, the argument has no rational constant, and the difference
// is a rational function of the call without definedness conditions whose
// values of the call are all rows of the table. Linear in the call, that is
// the one row at which it vanishes; of a higher degree (sen²x = 1/4), the
// numerator has rational coefficients and each of its real roots within the
// function's range ([−1, 1] for "sen" and "cos", every real for "tg") is a
// row, so that no solution is lost. The values come in the table's order.
// None otherwise, or when the budget runs out.
struct TrigEquationValues {
  std::string function;
  BoundedRational alpha;
  BoundedRational beta;
  std::vector<SpecialValue> values;
  friend bool operator==(const TrigEquationValues&, const TrigEquationValues&) = default;
};
std::optional<TrigEquationValues> match_trig_equation_values(const Expr& left, const Expr& right,
                                                             std::string_view unknown, ComputationBudget& budget);

// The equation above when it has exactly one value of the call; none for
// several (sen²x = 1/4 is sen x = −1/2 or sen x = 1/2, not one of them).
std::optional<TrigEquationMatch> match_trig_equation(const Expr& left, const Expr& right, std::string_view unknown,
                                                     ComputationBudget& budget);

}  // namespace kelvra::core
