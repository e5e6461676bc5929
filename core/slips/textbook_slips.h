#pragma once

// The textbook detector set of one node: brackets multiplied into one term,
// one term of a sum divided, a common term struck from a quotient, minus
// signs of negatives, differences reversed, the sign of a product of
// negatives, powers of products, quotients and negatives, coefficients taken
// into a power, unlike terms added, binomials multiplied by their ends, and
// the decimal point of a product of decimals.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/notation.h"
#include "core/rational.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// Appends to `out` the candidates of the textbook detectors for the node, in
// their fixed order; an integer power node ends the set after its own power
// detectors. `unknown` is the symbol id of the working's unknown (possibly
// empty); only the decimal mark of `notation` is used.
void detect_book_slips(const Expr& node, std::string_view unknown, const Notation& notation,
                       std::vector<SlipCandidate>& out);

// a·b as one monomial (ca·cb)·x^(pa+pb) when both read as monomials in the
// unknown and the product of the coefficients stays in the bound; otherwise
// the product that multiply_exprs_folding_constants makes.
Expr multiply_monomials(const Expr& a, const Expr& b, std::string_view unknown);

// a − b is negative; false when the subtraction leaves the bound.
bool rational_less_than(const BoundedRational& a, const BoundedRational& b);

// r is 0, 1 or −1.
bool rational_is_zero_or_unit(const BoundedRational& value);

// The tree has an exact value and it is 0.
bool expr_is_zero_value(const Expr& expression);

// The exact sum of the values of the trees, from 0; none when one has no
// value or a sum leaves the bound.
std::optional<BoundedRational> sum_of_values(std::span<const Expr> expressions);

// A negation, a negative literal, or a monomial in the unknown with a
// negative coefficient.
bool is_negative_term(std::string_view unknown, const Expr& expression);

// `expression` alone at index 0, else the two-term sum of the term before it
// and `expression`: a term shown with the sign that joins it to the sum.
Expr with_previous_term(std::size_t index, std::span<const Expr> terms, const Expr& expression);

// The literal of r followed by copies of the terms, joined as one sum.
Expr constant_then_terms_sum(const BoundedRational& value, std::span<const Expr> terms);

}  // namespace kelvra::core
