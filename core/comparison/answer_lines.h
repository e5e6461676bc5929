#pragma once

// Whether the engine can work out exactly the answer a student wrote, before
// the page marking checks it against the expected form: a number, an
// equation in one unknown solved exactly, an inequality in one unknown whose
// critical points are all found exactly, or a pair of equations in two
// unknowns with exactly one common solution.

#include "core/budget.h"
#include "core/expr.h"

namespace kelvra::core {

// Never fails: every failure inside, a spent budget included, answers false.
// The check runs under a fresh budget of its own that shares the caller's
// cancel flag, so a canceled marking stops at the next check.
bool answer_line_is_solvable(const ScalarItem& item, CancelFlag cancel_flag);

}  // namespace kelvra::core
