#pragma once

// The proof of the line before: the line before states an operation on two
// numbers with its result (12 + 5 = 17, 17 : 5 = 3, resto 2) and the current
// line undoes it on the result (17 − 5 = 12, 3 × 5 + 2 = 17). The proof is
// checked exactly and kept in the current line's verdict; a proof that does
// not give back the expected number shows that a line before taken as given
// was wrong. A proof written without "=" is accepted as a new item and opens
// a thread of its own.

#include <cstddef>
#include <optional>

#include "app/errors.h"
#include "app/marking/judging_state.h"
#include "app/run_time/run_time.h"
#include "core/undoing/undoing.h"

namespace kelvra::app {

// Line `line_before` is a plain number in a thread whose opening line states
// an operation (17 ÷ 5, then 3.4): that operation with the number as its
// result; none otherwise.
std::optional<core::NumberFact> statement_from_thread_opening(const JudgingState& state, std::size_t line_before);

// The current line (index 1 or more) read as the proof of the line before.
// Answers whether it settled the line; fails only when accepting a bare
// proof fails.
Task<Result<bool>> judge_proof_of_line_before(JudgingState& state);

}  // namespace kelvra::app
