#pragma once

// An answer after steps the checker could not weigh, to a working whose
// first line reduces exactly to an equation whose solutions are known: a
// square root of the letter on one side (√P = Q to P = Q² where Q ≥ 0), or
// logarithms or powers of one base (ln(x²) = ln 25 to x² = 25 where
// x² > 0). The answer is held to those solutions wherever it stands in the
// working, as it is when it comes straight after the first line. Putting
// its values into the first line says only that they solve it, not that no
// other value does, so a root lost on the way would go unseen.

#include <optional>

#include "app/marking/marker_records.h"
#include "core/expr.h"

namespace kelvra::app {

struct ReducedAnswer {
  bool holds = false;
  // Where it does not hold: a value the answer gives that the equation
  // lacks, or a solution of the equation the answer lacks.
  std::optional<WitnessReport> witness;
};

// The answer's item judged against the working's first line, `equation`,
// once its values were put in and solve it (a value that fails it is shown
// by the substitution, which names that value); none when that line does
// not reduce so, or the reduced equation cannot be charted, and the answer
// then stands as the substitution left it.
std::optional<ReducedAnswer> judge_answer_by_reduction(const core::ScalarItem& equation,
                                                       const core::ScalarItem& answer);

}  // namespace kelvra::app
