#pragma once

// Two ways of deciding whether two expressions say the same, for the
// derivative checks, and the recording of a line of working as a definition
// that later lines may use.

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/expr.h"
#include "core/rewrite.h"

namespace kelvra::core {

// True only when the line comparison finds the two expressions equivalent;
// every other answer and every failure is false.
bool expressions_equivalent(const Expr& f, const Expr& g, ComputationBudget& budget);

// For expressions the line comparison cannot judge (differentials, letters
// without a definition): equivalent when f − g is identically zero;
// otherwise every letter is given the same value 1, 2, …, 6 in turn, and the
// first value at which both sides have a value and they differ is the
// witness; check_unavailable when none is found. Errors of the rational form
// and of the evaluations are returned.
MathOutcome<LineComparison> compare_expressions_exactly(const Expr& f, const Expr& g, ComputationBudget& budget);

// y = 2x + 1 defines y and f(x) = x² defines f (each replacing an earlier
// definition); a right side that is a number, mentions its own letter or
// holds a derivative defines nothing, nor does any other line.
void record_line_definition(ExprDefinitions& definitions, const ScalarItem& line);

}  // namespace kelvra::core
