#pragma once

// A right answer the marker offers a student as a correction (the right
// line of a "root-lost", "solution-lost" or "rounding-wrong" slip) is the
// exercise's own solution, or none. It is taken from a line above: that
// line's values are the exercise's when every line on its road back to the
// problem was judged right; else only when the problem, the working's first
// line, holds exactly at the values offered and at no other.

#include <cstddef>
#include <string_view>
#include <vector>

#include "app/marking/marker_records.h"
#include "core/notation.h"

namespace kelvra::app {

// Whether the values of `offered` (an expression text, a list of values
// such as x = 4 ∨ x = −3), taken from the line `from`, are the problem's
// solutions. False when the first line is not the problem (unread, or a
// line other than the exercise's) and the road from it was not checked.
bool offered_answer_is_problems(const std::vector<LineVerdict>& marks, const std::vector<WrittenLine>& lines,
                                std::size_t from, std::string_view offered, const core::Notation& notation);

// True for the slips whose right line is an answer rather than a step:
// "root-lost" and "solution-lost".
bool slip_offers_answer(std::string_view kind);

}  // namespace kelvra::app
