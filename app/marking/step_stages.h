#pragma once

// The step stages of the walk, for a line no earlier stage settled: which
// threads of working the line may continue, the search for the thread that
// takes it (with the cases of a product), and, when none does, the line
// opening a thread of its own ("given", or "unjudged" with its reason), the
// first line also compared with the exercise's answer.

#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/marking/formula_stages.h"
#include "app/marking/judging_state.h"
#include "app/run_time/run_time.h"

namespace kelvra::app {

// The codes of a comparison the exact arithmetic could not weigh (a value
// without an exact form, a root of something that is not a number): a line
// left unjudged with one of them says what could not be weighed.
bool is_unweighed_code(std::string_view code);

// For every line, whether an inequality follows it: a relation line is
// taken as the working's answer only when none does.
std::vector<bool> later_inequalities(const std::vector<WrittenLine>& lines, const core::Notation& notation);

// Sets the line's relation flag and the context's answer flag, and lists the
// candidate threads; the per-line codes and flags start clear.
void detect_line_relation(JudgingState& state);

// Tries the line as the next step of up to eight candidate threads; sets
// `judged` when one took it.
Task<Result<void>> continue_thread(JudgingState& state);

// A line no thread took opens a thread of its own.
Task<Result<void>> settle_new_statement(JudgingState& state);

// A line a formula decided opens a thread from the formula's step and is
// marked against the formula.
Task<Result<void>> settle_formula_line(JudgingState& state, FormulaFinding found);

// In order, as the walk runs them on a line: the relation detection, the
// thread search, the attempts on a line no thread took, and the line's
// outcome.
Task<Result<void>> run_step_stages(JudgingState& state);

}  // namespace kelvra::app
