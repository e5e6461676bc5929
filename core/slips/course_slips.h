#pragma once

// The course slips on one node of an expression line: a common factor left
// inside one term or a negative factor taken out with the signs inside kept
// (a sum), a power of a two-term sum raised by its ends only (an integer
// power), and the remainder of a quadratic over a linear divisor dropped (a
// quotient). The detector sees only the node; the walk over the line lifts
// what it finds into whole lines.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// Exponents from 3 to this one have a power-by-its-ends slip: beyond it the
// expansion passes the polynomial degree limit anyway.
inline constexpr std::int32_t kPowerByEndsExponentLimit = 12;

// Appends the course slips found on `node`; `letter` is the symbol id of the
// unknown, possibly empty. Never fails.
void detect_course_expression_slips(const Expr& node, std::string_view letter, std::vector<SlipCandidate>& findings);

}  // namespace kelvra::core
