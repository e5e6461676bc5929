#pragma once

// The typical mistakes made on one whole side of a line when squaring,
// completing the square or factorising a quadratic in the unknown, and when
// copying a sum with its minus signs; and the collection of like terms in the
// unknown that the textbook detectors share.

#include <span>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// Most minus-lost candidates proposed for one side.
inline constexpr std::size_t kMinusLostLimit = 6;

// In this order: difference-as-square, square-not-offset, factor-signs (only
// with `factoring_allowed`: a bare expression line, or a side whose other
// side is exactly 0), square-by-its-ends, then minus-lost for each negative
// term (at most kMinusLostLimit). `unknown` is the symbol id of the working's
// unknown, possibly empty. A step that cannot be done exactly drops only its
// own candidate.
std::vector<SlipCandidate> detect_quadratic_side_slips(const Expr& side, bool factoring_allowed,
                                                       std::string_view unknown);

// The terms read as monomials c·x^p in the unknown with the coefficients of
// equal powers added, written from the highest power down without the powers
// that cancel (0 when all do). When a term is not such a monomial, or a sum
// leaves the rational bound, the terms joined as they stand.
Expr combine_like_monomials(std::span<const Expr> terms, std::string_view unknown);

}  // namespace kelvra::core
