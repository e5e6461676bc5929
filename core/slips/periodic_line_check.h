#pragma once

// The lines a student typically writes by mistake after a trigonometric
// equation or a solution line with an integer parameter: a family of
// solutions lost, the angle of the other special value taken, the period
// not divided by the coefficient of the unknown.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/expr.h"
#include "core/notation.h"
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

// The value the equation's function takes at the one angle a line gives,
// when it is not the equation's value: after cos x = 1/2 the line x = π/4
// gives {"cos(π/4)", "√2/2", "1/2"}, and x = 45 (in degrees, no π written)
// gives {"cos(45°)", "√2/2", "1/2"}. The function is named as the notation
// row names it and the argument αa + βπ is written in the line's unit. None
// when the first line is not fn(αx + βπ) = v at a special value, the second
// gives anything but one value of the unknown, the function has no exact
// value there, or that value is the equation's.
struct TrigValueAtAngle {
  std::string call;
  std::string value;
  std::string wanted;
  friend bool operator==(const TrigValueAtAngle&, const TrigValueAtAngle&) = default;
};
std::optional<TrigValueAtAngle> trig_value_at_answer(const ScalarItem& equation, const ScalarItem& answer,
                                                     const Notation& notation, ComputationBudget& budget);

}  // namespace kelvra::core
