#pragma once

// Small passes that turn term lists back into expression trees for the line
// checks and the item reader: signed polynomial terms, terms in x, and terms
// read with a minus in front. Each keeps the order its caller hands in and
// cannot fail.
//
// They stand beneath the parser (the item reader builds a sum with one of
// them), so this file includes only values, polynomials and the tree
// builders.

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/expr.h"
#include "core/expression/expression_builders.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {

// The unknown of every line of working: the letter x read under the prefix "s".
inline constexpr std::string_view kWorkingUnknownId = "s:x";

// One term of a polynomial, pointing into it: callers sort these before the
// terms are written.
using PolynomialTermRef = std::pair<const Monomial*, const BoundedRational*>;

// A term read with a minus written in front of it, or without one.
struct FlaggedTerm {
  bool minus = false;
  Expr term;
};

// One expression per term: the magnitude of the coefficient (left out when
// it is 1 and the term has a variable), then each variable in stored order
// (an exponent other than 1 as an integer power), one factor alone or several
// as a product; a negative coefficient is carried by a negation around it.
std::vector<Expr> polynomial_terms_to_signed_exprs(std::span<const PolynomialTermRef> terms);

// Each term as expr_from_monomial writes it in x, the terms with a zero
// coefficient left out.
std::vector<Expr> nonzero_x_terms_to_exprs(std::vector<LetterMonomial> terms);

// Each term as expr_from_monomial writes it in x; a zero coefficient is kept
// (0·x²).
std::vector<Expr> x_terms_to_exprs(std::vector<LetterMonomial> terms);

// Each term, inside a negation when its minus is set.
std::vector<Expr> negate_flagged_terms(std::vector<FlaggedTerm> terms);

}  // namespace kelvra::core
