#pragma once

// The lines a student typically writes by mistake after a trigonometric
// equation or a solution line with an integer parameter: a family of
// solutions lost, the angle of the other special value taken, the period
// not divided by the coefficient of the unknown.

#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/expr.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// For fn(αx + βπ) = v at a special value: "solution-lost" (two families,
// the first kept), "angle-swapped" (v one of 1/2 and √3/2, or √3/3 and √3
// for tg) and "period-not-divided" (|α| ≠ 1), in that order. For a solution
// line or lines joined by "or", each αx = angle + period term (in degrees
// when no π is written): "period-not-divided". Every line is written with
// the line's own integer parameter, or the unknown's default one. A
// candidate whose wrong line equals its right line is not made; anything
// that cannot be read exactly, or a budget that runs out while the equation
// is matched, gives fewer or no candidates.
std::vector<LineSlipCandidate> check_periodic_line(const ScalarItem& item, std::string_view unknown,
                                                   ComputationBudget& budget);

}  // namespace kelvra::core
