#pragma once

// A line that gives the result of a division of whole numbers with its
// remainder: the division written on the same line (17 : 5 = 3, resto 2),
// quotient and remainder alone under a division written earlier in the
// thread (3, resto 2), or the dividend written back as a product
// (17 = 3 × 5 + 2). The result is checked exactly and its four numbers are
// kept in the line's verdict; a wrong one is described by the slip it shows.
// A line that is no such result may still be the proof of the line before.

#include <cstddef>
#include <optional>
#include <vector>

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/marking/marker_records.h"
#include "app/run_time/run_time.h"
#include "core/json/json_box.h"
#include "core/notation.h"
#include "core/rational.h"

namespace kelvra::app {

// The dividend and divisor of a line that states a division of two numbers.
struct DivisionStatement {
  core::BoundedRational dividend;
  core::BoundedRational divisor;
  friend bool operator==(const DivisionStatement&, const DivisionStatement&) = default;
};

// The slip behind a wrong division of whole numbers, as a verdict carries
// it: "quotient-zero" when the quotient lost a zero digit, "remainder-dropped"
// when the quotient is right and the remainder was written as 0; each with
// its "values" and its "right" answer. None for any other mistake, a zero
// divisor or a number that is not whole. It only describes: no verdict
// depends on it.
std::optional<core::JsonBox> long_division_slip(const core::BoundedRational& dividend,
                                                const core::BoundedRational& divisor,
                                                const core::BoundedRational& quotient,
                                                const core::BoundedRational& remainder);

// Line `line_index` read as a division of two numbers (17 ÷ 5); none for
// any other operation, an equation or anything else.
std::optional<DivisionStatement> read_division_statement_line(const std::vector<WrittenLine>& lines,
                                                              std::size_t line_index, const core::Notation& notation);

// The division stage of the walk for the current line. Answers whether it
// settled the line; the first line of a working is never settled here.
// Fails only with the failure of a step it records or an item it accepts.
Task<Result<bool>> judge_division_line(JudgingState& state);

}  // namespace kelvra::app
