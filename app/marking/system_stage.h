#pragma once

// The lines of a working about a system of two equations, judged against
// the system as a whole. A line that restates one of its equations is
// given; a drawn straight line is checked as the graph of one equation; any
// other line is asked whether the system implies it. A wrong line is kept,
// so that a later line following correctly from it is accepted as carried
// on, and a line the system implies again is marked as returning.

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// Judges the current line (its fresh verdict already pushed, its expression
// text in `state.expression`) against `state.system_pair`, which must hold a
// pair. True when the line is settled; false when it goes on to the later
// stages, its verdict untouched. A step the full document cannot
// take leaves the line "too_long"; any other failed call ends the judging.
Task<Result<bool>> run_system_stage(JudgingState& state);

}  // namespace kelvra::app
