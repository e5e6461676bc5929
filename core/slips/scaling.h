#pragma once

// Exact multiplication of expression trees by numbers, kept in the shape a
// student writes (2x rather than 2·x·1, x/3 rather than (1/3)·x), quadratic
// coefficients of a side, and the common denominator of a line. Nothing here
// rounds or reports an error: a result past the rational bound falls back to
// an unfolded product, or a reading gives none.

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::core {

// value ← value·factor. False, with the value left as it was, when the
// product leaves the rational bound.
[[nodiscard]] bool rational_scale(BoundedRational& value, const BoundedRational& factor);

// factor·expression. A monomial in the letter gets its new coefficient
// (3 times 2x is 6x); a product led by a number gets that number replaced;
// a quotient by a number that the factor divides loses its denominator
// (6 times (x+1)/3 is 2(x+1)); anything else gets the factor in front. A sum
// is never distributed over.
Expr scale_expr(const BoundedRational& factor, const Expr& expression, std::string_view letter);

// Every term of the sum scaled by scale_expr, joined again into one sum.
Expr scale_sum_terms(const Expr& expression, const BoundedRational& factor, std::string_view letter);

// a·b with a constant side folded into the other as a scale, two constants
// multiplied out; two non-constants are joined into one product.
Expr multiply_exprs_folding_constants(const Expr& a, const Expr& b, std::string_view letter);

// The coefficients of the letter's square, the letter and 1 when every term
// of the sum is a monomial of power 0, 1 or 2 (like terms added up); none
// otherwise or when a sum leaves the bound.
std::optional<QuadraticCoefficients> expr_quadratic_coefficients(const Expr& expression, std::string_view letter);

// Appends the magnitude of every constant denominator of the tree, depth
// first, looking through negations, sums, products, quotients' numerators
// and the bases of integer powers.
void collect_constant_divisors(const Expr& expression, std::vector<BoundedRational>& divisors);

// The least common multiple of the magnitudes of whole numbers (1 for none);
// none when a value is zero or not whole, or when the multiple leaves the
// rational bound.
std::optional<BoundedRational> lcm_of_denominators(std::span<const BoundedRational> values);

}  // namespace kelvra::core
