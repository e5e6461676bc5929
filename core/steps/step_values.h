#pragma once

// Helpers of the step generators that read trees by their exact value or
// build the rewrites of a small step: comparing two trees as polynomials,
// the symbol of a relation code, parts and their filtering, terms that
// cancel in pairs, polynomials written back in the letter, square roots of
// monomials and square texts. Every reading that does not apply gives none;
// the exact ones run under a budget of their own, so a long reading fails
// alone. The value of a tree as a polynomial is evaluate_expr_value
// (core/steps/line_terms.h); the symbol of a relation code is the plain-text
// writers' relation_symbol (core/expression/plain_text.h), which every line of a
// step is written with.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/rational_forms/polynomial.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// Whether both trees have an exact polynomial value and the two are equal;
// false when either has none.
bool exprs_equal_in_value(const Expr& a, const Expr& b);

// The rewrite from the given text to the tree, which the part keeps.
StepPart part_from_text(std::string from, const Expr& expression);

// Removes the parts whose from and to texts are the same bytes, keeping the
// order of the others.
void drop_unchanged_parts(std::vector<StepPart>& parts);

// The terms of the flattened tree with their signs moved outward, leaving
// out every term whose constant value is zero.
std::vector<Expr> signed_term_list(const Expr& expression);

// When the terms of `first` are those of `second` plus pairs of opposite
// terms, one part per pair (its two terms to "0"), in the order found; an
// empty list when nothing is left over. None when a term of `second` is
// missing from `first` or a leftover term has no opposite.
std::optional<std::vector<StepPart>> cancelled_pairs(const Expr& first, const Expr& second);

// The polynomial as a sum in the letter, highest power first and the
// constant last; a polynomial in other letters too keeps its own term order.
// None when such a term cannot be written (a fractional coefficient on a
// term of several letters).
std::optional<Expr> polynomial_to_letter_expr(const Polynomial& polynomial, std::string_view letter);

// The terms of polynomial_to_letter_expr when there are at most three.
std::optional<std::vector<Expr>> short_polynomial_terms(const Polynomial& polynomial, std::string_view letter);

// The tree written as the base of a power, followed by "^2".
std::string square_text(const Expr& expression);

namespace steps {

// The square root of c·letter^k for an even k and a c whose numerator and
// denominator are perfect squares within 64 bits: √c·letter^(k/2). None
// otherwise, a negative c included.
std::optional<Expr> monomial_square_root(const Expr& expression, std::string_view letter);

}  // namespace steps

}  // namespace kelvra::core
