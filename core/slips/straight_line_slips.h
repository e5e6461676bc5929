#pragma once

// The typical slips on the equation of a straight line y = m·x + b: the
// intercept b taken as a crossing of the x axis, the slope turned upside
// down, and the slope's sign changed. The right and wrong lines are written
// the way drawn answers are, and read back under the student's own letters.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/rational.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// The id up to (not including) its last ":"; empty without one.
std::string_view letter_prefix(std::string_view id);

// The other side of a line with the letter y (an id ending in ":y") alone on
// one side, the left side tried first; none otherwise.
const Expr* side_beside_letter_y(const Expr& left, const Expr& right);

// The expression's exact value with the letter at k; none when it has none.
std::optional<BoundedRational> value_at_small_integer(std::string_view letter, const Expr& expression,
                                                      std::int64_t k);

// The line y = slope·x + intercept read with the letters' prefix; none when
// its text does not read.
std::optional<ScalarItem> line_item_from_slope_intercept(std::string_view prefix, const BoundedRational& slope,
                                                         const BoundedRational& intercept);

// What every finding of one line shares.
struct LineEquationSlipContext {
  std::string_view prefix;
  std::vector<LineSlipCandidate>& findings;
  const ScalarItem& right_line;
  std::string_view line_text;
};

// Pushes the finding whose wrong line is y = slope·x + intercept, with the
// slots, the line text as right text and the right line; nothing when the
// wrong line does not read.
void push_line_slip_finding(const LineEquationSlipContext& context, Slip code, const BoundedRational& slope,
                            const BoundedRational& intercept, std::vector<SlipSlot> slots);

// On y = e (or e = y) with e straight in the one letter x at 0, 1 and 2 and
// not horizontal: "intercept-on-x" when b is not zero, "slope-upside-down"
// unless 1/m is m, then "slope-sign", in this order, each with the slots
// "m", "b", "line" and "wrong". Never fails; any other line gives nothing.
std::vector<LineSlipCandidate> detect_line_equation_slips(const Expr& left, const Expr& right);

}  // namespace kelvra::core
