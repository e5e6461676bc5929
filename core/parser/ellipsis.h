#pragma once

// Completing a sum or product written by its first terms, an ellipsis and
// its last terms: 1 + 2 + … + 10, 2·4·…·20, 2x + 4x + … + 20x. The missing
// terms are filled in exactly from the pattern of the written ones, never
// beyond what they show.

#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// Terms a completed list may hold; a reading that would make more is refused.
inline constexpr std::size_t kEllipsisTermLimit = 10'000;
// Terms one reading may make before it is given up.
inline constexpr std::size_t kEllipsisMadeTermLimit = 10'001;
// Periods tried by the pattern reading: 1 + 2 + …, 1 − 2 + 3 − …, and a
// period of three.
inline constexpr std::size_t kEllipsisMaxPeriod = 3;

// One written term, or the ellipsis mark (no term) with the sign written
// before it. `negative` is set for a term written after a minus of the sum.
struct EllipsisEntry {
  bool negative = false;
  std::optional<Expr> term;

  bool is_mark() const { return !term.has_value(); }
};

// The complete list, with no mark left.
MathOutcome<std::vector<EllipsisEntry>> scalar_expand_ellipsis(const std::vector<EllipsisEntry>& entries);

// A copy of `term` with its k-th rational (in shape order) replaced by
// numbers[k]; `numbers` holds exactly as many rationals as the term.
Expr expr_fill_numbers(const Expr& term, const std::vector<BoundedRational>& numbers);

}  // namespace kelvra::core
