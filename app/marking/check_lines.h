#pragma once

// Check lines: the student puts a value in place of a letter and works one
// side of an earlier equation out as a chain of equalities,
// x = (3) : 2·3 + 1 = 6 + 1 = 7. The line is judged against the first
// equation of the working that mentions the letter: every member of the
// chain must keep the value of the member before it, the first that of the
// equation's left side at the value, and the last one tells whether the
// value solves the equation.

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/reading/written_lines.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// Settles the current line, whose verdict (the last of the state's) is
// fresh: "ok" or "wrong" with its chain and whether the value solves the
// equation, or left "unjudged" with the code of the reason it was not.
// Fails only when a member of the chain cannot be saved or accepted.
Task<Result<void>> judge_check_line(JudgingState& state, const CheckLineReading& reading);

}  // namespace kelvra::app
