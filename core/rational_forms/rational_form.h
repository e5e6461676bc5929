#pragma once

// The exact meaning of a scalar expression as a quotient of two polynomials
// in its free symbols, with the polynomials that must not vanish for the
// expression as written to be defined. Every form handed out is normalised,
// so equal rational functions in the same variables have equal numerators
// and denominators.

#include <optional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {

// Distinct definedness conditions of one expression. A line a student writes
// has a handful of denominators; 32 stops a runaway rewrite long before the
// condition list itself becomes the cost.
inline constexpr std::size_t kDefinednessConditionLimit = 32;
// Free variables of one normalised form, pseudo-symbols included.
inline constexpr std::size_t kRationalFormVariableLimit = 8;
// Rounds of clearing surds from a denominator, one surd each. Every round can
// double the numerator, so the cap bounds the growth; four surds is more than
// any school radical expression holds.
inline constexpr int kSurdClearingRounds = 4;

struct RationalForm {
  // Denominators and bases of nonpositive powers met in the expression as
  // written, in the order they were met: nonzero, non-constant, not made of
  // surds alone, no two equal.
  std::vector<Polynomial> conditions;
  Polynomial numerator;
  // Never zero.
  Polynomial denominator = polynomial_one();

  friend bool operator==(const RationalForm&, const RationalForm&) = default;
};

RationalForm rational_form_from_rational(const BoundedRational& value);

// True when the numerator, the denominator or a condition holds a square
// root of a number (a surd pseudo-symbol).
bool rational_form_mentions_surd(const RationalForm& form);

MathOutcome<RationalForm> rational_form_add(const RationalForm& a, const RationalForm& b, ComputationBudget& budget);
// The same, reusing a's storage: a sum of forms over 1 adds b's terms into
// a's numerator.
MathOutcome<RationalForm> rational_form_add(RationalForm&& a, const RationalForm& b, ComputationBudget& budget);
MathOutcome<RationalForm> rational_form_subtract(const RationalForm& a, const RationalForm& b,
                                                 ComputationBudget& budget);
MathOutcome<RationalForm> rational_form_multiply(const RationalForm& a, const RationalForm& b,
                                                 ComputationBudget& budget);
// b's numerator becomes a condition, so dividing by zero fails.
MathOutcome<RationalForm> rational_form_divide(const RationalForm& a, const RationalForm& b,
                                               ComputationBudget& budget);

// A zero polynomial fails; a constant or a polynomial in surds alone is not
// stored, nor is a repeat; a 33rd distinct condition fails.
MathOutcome<void> add_definedness_condition(std::vector<Polynomial>& conditions, const Polynomial& condition);
MathOutcome<void> add_definedness_conditions(std::vector<Polynomial>& conditions,
                                             const std::vector<Polynomial>& added);

// Records the denominator, clears surds from it, cancels common factors and
// makes the greatest monomial of the denominator have coefficient 1.
MathOutcome<RationalForm> normalize_rational_form(RationalForm form, ComputationBudget& budget);

// The value when numerator and denominator are both constant, none
// otherwise; the error is that of the division.
MathOutcome<std::optional<BoundedRational>> rational_form_constant_value(const RationalForm& form);

// Numerator over denominator (the numerator alone over 1); the conditions are
// not written.
Expr rational_form_to_expr(const RationalForm& form);
std::string rational_form_to_latex(const RationalForm& form);

}  // namespace kelvra::core
