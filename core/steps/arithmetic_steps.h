#pragma once

// The steps of plain arithmetic: in an expression without letters, the
// operation that comes next by the order of operations (brackets, then
// powers and roots, then products and quotients, then sums, each from the
// left), worked exactly, and the chain of such steps that leads from one
// side of a line to the next. Numbers are written as decimals in the
// caller's notation, so a quotient is worked only when its value ends
// within a few places.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/expr.h"
#include "core/notation.h"
#include "core/rational.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// Most small steps one chain of arithmetic may take.
inline constexpr std::size_t kArithmeticChainLinkLimit = 6;
// A decimal text has fewer places than this; a value that needs more is
// not written (and a quotient that gives it is not worked).
inline constexpr std::size_t kArithmeticDecimalPlacesLimit = 10;
// The widest denominator and numerator magnitude a decimal text is written
// from, in bits, and the widest digits the numerator is scaled into.
inline constexpr std::size_t kArithmeticDecimalDenominatorBits = 64;
inline constexpr std::size_t kArithmeticDecimalNumeratorBits = 128;

// One operation worked: the sub-expression as it stood, its exact value,
// the whole expression with it replaced, and the name of the step ("add",
// "subtract", "times", "divide", "power" or "root").
struct ArithmeticStep {
  Expr from;
  Expr to;
  Expr rewritten;
  std::string_view name;
  friend bool operator==(const ArithmeticStep&, const ArithmeticStep&) = default;
};

// The next operation of a letter-free expression, worked. None when there
// is nothing left to work or the next operation cannot be worked exactly: a
// quotient by zero or without a short decimal value, a negative exponent, a
// root of a negative number or of a non-square, a value past the rational
// bound, or any node other than numbers, sums, products, quotients, integer
// powers, square roots and negations on the way to it.
std::optional<ArithmeticStep> next_arithmetic_step(const Expr& expression);

// The chain (way and rule "priority") that works the old side, one
// operation a link, until its text is the new side's; none when either
// side holds a letter, the old side holds fewer than two operations, a step
// cannot be worked or written, or kArithmeticChainLinkLimit links do not
// reach the new side.
std::optional<StepChain> priority_steps(const Expr& old_side, const Expr& new_side, const SideContext& context);

// The value in decimals with the row's decimal mark: the digits of a whole
// number, else a value whose denominator has no prime factors but 2 and 5
// and needs fewer than kArithmeticDecimalPlacesLimit places. None for any
// other value and when the denominator, the numerator's magnitude or the
// scaled digits pass their widths.
std::optional<std::string> rational_decimal_text(const BoundedRational& value, const Notation& notation);

// The decimal text of an expression made only of numbers, sums, products,
// quotients, integer powers, square roots and negations, bracketed for the
// wanted precedence (0 top level, 1 term, 2 factor, 3 denominator, 4 base
// of a power). None for any other node, a negative exponent or a number
// without a decimal text.
std::optional<std::string> format_number_expr_text(const Expr& expression, std::int32_t wanted_precedence,
                                                   const Notation& notation);

// The rational node of the value when it is not negative, else the negation
// of the node of its magnitude.
Expr expr_from_signed_rational(const BoundedRational& value);

// Negations of numbers folded into signed numbers and double negations
// cancelled, looking through negations and the terms of sums only.
Expr fold_signed_numbers(const Expr& expression);

// Whether an integer power or a square root stands in the tree, looking
// through negations, factors and both sides of quotients (not into sums).
bool contains_power_or_root(const Expr& expression);

// A step worked inside the denominator of a quotient, put back as the whole
// quotient: the numerator over the step's rewritten expression.
ArithmeticStep quotient_with_new_denominator(ArithmeticStep step, const expr::Divide& quotient);

}  // namespace kelvra::core
