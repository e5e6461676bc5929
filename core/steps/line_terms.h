#pragma once

// Operations on single terms and term lists of the lines of working, whose
// only unknown is x (the symbol "s:x"), and the written and exact views of
// a line that the engines compare lines by.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"
#include "core/working/expression_steps.h"

namespace kelvra::core {

// One line of working: an equation whose sides are lists of terms in
// written order. An empty side stands for 0.
struct WorkingLine {
  std::vector<Expr> left;
  std::vector<Expr> right;
  friend bool operator==(const WorkingLine&, const WorkingLine&) = default;
};

// Whether the term is written with a minus in front: a negative number or a
// negation, looking into the first factor of a product and the numerator of a
// quotient.
bool leads_with_minus(const Expr& term);

// The term without its leading minus: (-1)·x is x, (-3)·x is 3·x, (-x)/4 is
// x/4. A term that does not lead with a minus comes back unchanged.
Expr strip_leading_minus(const Expr& term);

// The form every term of a line is held in: a term that leads with a minus
// becomes the negation of its magnitude (-3 is -(3), (-2)·x is -(2·x)).
Expr term_sign_normal_form(const Expr& term);

// The terms, or the one term 0 when there are none.
std::vector<Expr> terms_or_zero(std::vector<Expr> terms);

// The term multiplied by an exact factor, keeping its shape (x/2 by 2 is x,
// (x+1)/3 by 6 is 2·(x+1)). None when the term is not a monomial in x or a
// constant, or when the arithmetic leaves the rational bound.
std::optional<Expr> scale_term(const Expr& term, const BoundedRational& factor);

// One bracketed term written out: -(x-1) is [-x, 1], 3·(x+2) is [3x, 6].
// None when the term is no negation or product, has no bracket, or its
// bracket is multiplied by something that is not constant.
std::optional<std::vector<Expr>> expand_bracket_term(const Expr& term);

// Like terms collected by their power of x, highest power first, zero
// coefficients dropped (all dropped: [0]). None when a term is not a
// monomial in x or a coefficient leaves the rational bound.
std::optional<std::vector<Expr>> collect_like_terms_in_x(const std::vector<Expr>& terms);

// Whether some term of `before` appears in `after` with its sign changed:
// the sign of a term that went to the other side of the equation.
bool has_crossed_term(const std::vector<Expr>& before, const std::vector<Expr>& after);

// Whether the term holds a sum in brackets, looking through negations,
// products and the bases of integer powers but never into a quotient.
bool term_has_bracket(const Expr& term);

// The exact value of a side made of one constant term; none otherwise.
std::optional<BoundedRational> side_constant_value(const std::vector<Expr>& terms);

// The term with its sign changed: a term that leads with a minus loses it,
// any other term is negated.
Expr negate_term(const Expr& term);

// p − q under a budget of its own; none on any failure.
std::optional<Polynomial> subtract_polynomials(const Polynomial& p, const Polynomial& q);

// Whether every coefficient is negative (true for the zero polynomial): an
// amount taken away rather than added.
bool every_coefficient_negative(const Polynomial& polynomial);

// Whether at least one coefficient is negative.
bool some_coefficient_negative(const Polynomial& polynomial);

// Every x replaced by a copy of the replacement, looking only through
// negations, sums, products, quotients and the bases of integer powers; any
// other node is copied as it is, its inside untouched.
Expr substitute_unknown_x(const Expr& expression, const Expr& replacement);

// The exact value of the expression as a polynomial in its letters, under a
// budget of its own: its rational form's numerator over a constant
// denominator. None when it has no rational form, keeps a square root, or
// has a denominator that is not a constant.
std::optional<Polynomial> evaluate_expr_value(const Expr& expression);

// The sum of the terms with x at the value; none when it has no exact value
// there or another letter remains.
std::optional<BoundedRational> evaluate_terms_at(const std::vector<Expr>& terms, const BoundedRational& x);

// The terms joined into one sum (no term is 0) and written as plain text.
std::string format_side_text(const std::vector<Expr>& terms);

// left "=" right, without blanks: the identity of a line wherever lines are
// compared.
std::string format_terms_equation_text(const WorkingLine& line);

// Drops every equation whose plain text is that of `equation`, keeping the
// order of the rest.
void remove_equations_with_text(std::vector<WorkingLine>& equations, const WorkingLine& equation);

// The line text read as an equation in x, each side's terms in sign normal
// form. None for a text that does not read, is not an equation, or names a
// letter other than x.
std::optional<WorkingLine> read_working_line(std::string_view text);

// An exact number in LaTeX: 3, -3, -\frac{1}{2}.
std::string format_rational_text(const BoundedRational& value);

// The LaTeX of the expression, every number that differs from the number at
// the same place of the previous expression wrapped as
// \htmlClass{lv-mudou}{...}. The previous expression is followed only while
// its nodes have the same kinds (and sums and products the same number of
// parts); without one nothing is marked. `level` is the binding the place
// asks for: 0 at the top, 1 first term, 2 later term or negated, 3 factor, 5
// base of a power; a node that binds more loosely is bracketed.
std::string format_marked_latex(const Expr& expression, const Expr* previous, std::uint8_t level);

// A side in LaTeX, its changed numbers marked against the previous side.
std::string format_side_latex(const std::vector<Expr>& terms, const std::vector<Expr>* previous);

// "left = right" in LaTeX, each side marked against the previous line's.
std::string format_line_latex(const WorkingLine& line, const WorkingLine* previous);

// The plain and LaTeX texts of the amount a move works with.
struct MoveAmountTexts {
  std::string text;
  std::string latex;
  friend bool operator==(const MoveAmountTexts&, const MoveAmountTexts&) = default;
};
MoveAmountTexts move_amount_texts(const Expr& amount);

// The exact polynomials of the two sides; none when a side has none.
std::optional<std::pair<Polynomial, Polynomial>> line_polynomials(const WorkingLine& line);

// Every coefficient multiplied by the factor under a budget of its own;
// none on any failure.
std::optional<Polynomial> polynomial_scale_checked(const Polynomial& polynomial, const BoundedRational& factor);

// The polynomial written back as one expression in x, highest degree first;
// every monomial becomes a power of x of its degree, whatever it named.
Expr polynomial_to_x_expr(const Polynomial& polynomial);

// How many terms of the line, on both sides, hold a bracket.
std::size_t count_bracket_terms(const WorkingLine& line);

}  // namespace kelvra::core
