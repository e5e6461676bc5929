#pragma once

// Small decisions of the solving engine: whether a reduced linear system
// shows a contradiction, whether polynomial answers are free of unknowns,
// the new side of a relation after an operation on both sides, and the
// domain the answers name.

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/algebra/item_evaluation.h"
#include "core/algebra/real_roots.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// The position of the first row of a reduced augmented matrix that reads
// 0 = c with c nonzero: its first `unknowns` entries zero and the entry after
// them not. Rows hold the coefficients in the solver's order of unknowns,
// then the constant term. A row too short to hold the constant term never
// qualifies.
std::optional<std::size_t> find_inconsistent_row(std::span<const std::vector<BoundedRational>> rows,
                                                 std::size_t unknowns);

// True when every variable of every polynomial is a surd pseudo-symbol (its
// name begins with "surd:"), so the polynomials hold numbers only. True for
// an empty list and for constants.
bool polynomials_only_surds(std::span<const Polynomial> polynomials);

// The operations on both sides of a relation.
inline constexpr std::string_view kAddBothSides = "add_both_sides";
inline constexpr std::string_view kMultiplyBothSides = "multiply_both_sides";
inline constexpr std::string_view kDivideBothSides = "divide_both_sides";

// One new side: side / term for "divide_both_sides", side + term for
// "add_both_sides", side · term for any other operation. Copies both inputs
// and simplifies nothing.
Expr build_both_sides_expression(std::string_view operation, const Expr& term, const Expr& side);

// The value of the expression when the letter takes the argument: the
// argument is read exactly from its shortest round-trip decimal text, put in,
// and the result approximated. None for an argument that is not finite or
// whose decimal text does not read as a bounded rational, and where the
// expression has no value.
std::optional<double> line_value_at_float(const Expr& expression, std::string_view letter, double argument,
                                          ComputationBudget& budget);

// For a polynomial of degree one in the letter: (the coefficient of the
// letter, the part free of it), so that polynomial = first · letter + second.
// Terms with any other power of the letter go into neither.
std::pair<Polynomial, Polynomial> split_linear_in_letter(const Polynomial& polynomial, std::string_view letter);

// The coefficients in the letter of the polynomial whose real roots are the
// admissible solutions of form = 0: the square-free part of the numerator
// with every factor it shares with a definedness condition divided out.
MathOutcome<CoefficientList> admissible_root_polynomial(std::string_view letter, const RationalForm& form,
                                                        ComputationBudget& budget);

// True when no name of the set equals the name byte for byte.
bool symbol_absent_from(std::string_view name, const std::set<std::string, std::less<>>& names);

// The fixed refusals that several solvers share.
MathError verification_failed_error();
MathError invalid_definedness_condition_error();
MathError invalid_case_condition_error();
MathError linear_system_required_error();

}  // namespace kelvra::core
