#pragma once

// Where a student's line leaves a named chain of small steps: the first
// small step whose results the student's line lacks, which of its parts the
// student kept, and what was written in place of the one part lost.

#include "core/expr.h"
#include "core/steps/step_chain.h"

namespace kelvra::core {

// Marks `chain` (the steps from the previous line to `conclusion`) against
// the student's line: cuts it after the failed small step, sets `failed`,
// the `kept` of that step's parts and, when exactly one part was lost, its
// `wrote`. False, with the chain untouched, when the lines do not split into
// the same number of sides or the student's line has every result.
bool locate_student_departure(StepChain& chain, const ScalarItem& conclusion, const ScalarItem& student);

}  // namespace kelvra::core
