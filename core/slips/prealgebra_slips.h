#pragma once

// The prealgebra slips on one node of an expression line: exponents divided,
// added or raised wrongly, a zero power taken as zero and a negative power
// as a negative number, a square root of a sum taken term by term or a
// square factor left unrooted, a fraction simplified in one part only, a
// product of fractions keeping the common denominator, a divisor fraction
// not inverted, a division by a decimal below one done as a product, a
// percentage taken as a whole number, and mdc and mmc confused. The detector
// sees only the node; the walk over the line lifts what it finds into whole
// lines.

#include <cstdint>
#include <vector>

#include "core/expr.h"
#include "core/notation.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// The numbers these rules work on by hand: whole numbers from 1 to this one.
// Larger ones are refused before any loop over their factors runs.
inline constexpr std::int64_t kPrealgebraWholeLimit = 1'000'000;

// Decimal texts of these rules stop at this many places.
inline constexpr int kPrealgebraDecimalPlaces = 6;

// Appends the prealgebra slips found on `node`; decimal texts use the
// notation row's decimal mark. Never fails.
void detect_prealgebra_slips(const Expr& node, const Notation& notation, std::vector<SlipCandidate>& findings);

}  // namespace kelvra::core
